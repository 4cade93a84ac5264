#pragma once

#include <array>

#include "platform/grid/QueryModel.h"

namespace platform::ui {

// One column of a grid as a window's column table describes it: its name, its captions in the three
// languages (none for a check box or a hidden column), its field and designed width.
struct ColumnSpec {
    const char* name;
    std::array<const char*, 3> captions;
    const char* field;
    int width;
    CellKind kind = CellKind::Text;
    bool visible = true;
};

// The grid's column, its caption in Portuguese; the window adds its look and handlers.
inline GridColumn gridColumn(const ColumnSpec& spec) {
    GridColumn column{spec.name, spec.field,
                      spec.captions[0] ? QString::fromUtf8(spec.captions[0]) : QString(), spec.width};
    column.kind = spec.kind;
    column.visible = spec.visible;
    return column;
}

}  // namespace platform::ui
