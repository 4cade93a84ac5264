#pragma once

#include <array>

#include "platform/grid/QueryModel.h"

namespace platform::ui {

// One column of a grid as a window's column table describes it: its name, its captions in the three
// languages (none for a check box or a hidden column), its field and designed width.
struct ColumnEntry {
    const char* name;
    std::array<const char*, 3> captions;
    const char* field;
    int width;
    CellKind kind = CellKind::Text;
    bool visible = true;
};

// The grid's column, its caption in Portuguese; the window adds its look and handlers.
inline GridColumn gridColumn(const ColumnEntry& entry) {
    GridColumn column{entry.name, entry.field,
                      entry.captions[0] ? QString::fromUtf8(entry.captions[0]) : QString(), entry.width};
    column.kind = entry.kind;
    column.visible = entry.visible;
    return column;
}

}  // namespace platform::ui
