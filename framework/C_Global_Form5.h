#pragma once

#include <QVBoxLayout>

#include <span>
#include <utility>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Strip.h"

namespace platform::db {
class Query;
}

// The white tool strip every window of the module has at its head.
struct ToolStrip {
    explicit ToolStrip(QWidget* parent);
    void add(QWidget* control);  // buttons and separators, left to right
    platform::ui::Panel* addSeparator(const char* name, int width);
    // Puts the listed controls first, at these left positions: each is as wide as the gap to the
    // next one; the last keeps its width and the other controls follow it.
    void placeAt(const std::vector<std::pair<QWidget*, int>>& lefts);
    // A window's tool strip table: a Spacing is a separator of its width, a Button a new button and
    // a Slot the window's control of that name.
    void add(std::span<const platform::ui::StripItem> items, const QObject& window);
    // The same, by the controls' names.
    void placeAt(std::span<const std::pair<const char*, int>> lefts, const QObject& window);

    platform::ui::Panel* Panel_ToolBar;
    platform::ui::Panel* Panel_TopToolBar;
    platform::ui::Panel* ToolBar1;
    platform::ui::Bevel* Bevel_Panel;
};

// The bare layout base: the tool strip, and the client area under it for the derived window.
class TF_Global_Form5 : public platform::ui::Form {
  public:
    TF_Global_Form5();

  protected:
    QWidget* clientArea() const { return clientArea_; }

    ToolStrip toolStrip_;
    platform::ui::Panel* Panel_Separator_1;

  private:
    QWidget* clientArea_;
};

// The Enter rule of the module's windows: in a classic data grid Enter moves the selected column one
// to the right (from the last back to the first) and passes on; controls that take Enter themselves
// keep it; anywhere else Enter is consumed and the focus moves to the next control.
void enterKeyRule(platform::ui::Form& window, char& key, bool memoKeepsEnter, bool tableViewKeepsEnter);

// Title-click sort: replaces everything from the last ORDER BY marker line (the first line never
// counts) with the marker and "ORDER BY <field>[ <direction>]", the field in double quotes. The WHERE
// marker line goes before them when the text has none (whereWhenMissing) or when no ORDER BY
// marker was found (otherwise). Reopens the query, with the hourglass meanwhile.
void sortByColumn(platform::db::Query& query, const std::string& fieldName, const std::string& direction,
                  bool whereWhenMissing);
