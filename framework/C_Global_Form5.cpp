/*
 * Lays out the white tool strip and the bare window that carries it, and supplies the Enter-key
 * and title-click sort routines that work on the form or query passed in. The strip's constructor
 * sets up a row ending in a stretch, and the add and placeAt overloads rely on that layout.
 * Overloads taking names resolve them to widgets and hand these to the widget versions, so order
 * and styling are decided in one place. Sorting keeps no state of its own: it finds its earlier
 * clause by marker comments in the SQL text.
 */
#include "framework/C_Global_Form5.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/db/Query.h"
#include "platform/grid/Grids.h"
#include "platform/grid/MasterDetailGrid.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

namespace {

// Auto-fill is needed for the white to be painted, since a child widget otherwise shows its
// parent's background. A height of 0 leaves the height to the layout.
Panel* whitePanel(QWidget* parent, const char* name, int height) {
    auto* panel = new Panel(parent, name);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    if (height)
        panel->setFixedHeight(height);
    return panel;
}

// A tool-bar separator: an etched vertical line in the middle of its gap, so that the flat buttons on
// either side read as buttons.
class Separator : public Panel {
  public:
    Separator(QWidget* parent, const char* name) : Panel(parent, name) {}

  protected:
    void paintEvent(QPaintEvent* event) override {
        Panel::paintEvent(event);
        QPainter painter(this);
        // With a width of 8, x is 3: grey at 3 and white at 4 give the etched look. The lines stop
        // 3 pixels short of top and bottom.
        const int x = width() / 2 - 1;
        painter.setPen(QColor(160, 160, 160));
        painter.drawLine(x, 3, x, height() - 4);
        painter.setPen(Qt::white);
        painter.drawLine(x + 1, 3, x + 1, height() - 4);
    }
};

}  // namespace

ToolStrip::ToolStrip(QWidget* parent) {
    Panel_ToolBar = whitePanel(parent, "Panel_ToolBar", 37);
    auto* strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    Panel_TopToolBar = whitePanel(Panel_ToolBar, "Panel_TopToolBar", 5);
    ToolBar1 = whitePanel(Panel_ToolBar, "ToolBar1", 0);
    auto* buttons = new QHBoxLayout(ToolBar1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addStretch();
    Bevel_Panel = new Bevel(Panel_ToolBar, "Bevel_Panel");
    strip->addWidget(Panel_TopToolBar);
    strip->addWidget(ToolBar1, 1);
    strip->addWidget(Bevel_Panel);
}

void ToolStrip::add(QWidget* control) {
    auto* layout = static_cast<QHBoxLayout*>(ToolBar1->layout());
    // The constructor's stretch must stay last to keep the row packed to the left: with two
    // controls the count is 3, so the new one goes in at index 2.
    layout->insertWidget(layout->count() - 1, control);
    if (auto* button = qobject_cast<QToolButton*>(control)) {
        button->setMinimumSize(65, 26);
        button->setFont(designFont("MS Sans Serif", 8, QFont::Bold));
        // Navy while enabled; a disabled button keeps the style's grey so that it looks disabled.
        QPalette palette = button->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::ButtonText, QColor(0, 0, 128));
        button->setPalette(palette);
    }
}

Panel* ToolStrip::addSeparator(const char* name, int width) {
    auto* separator = new Separator(ToolBar1, name);
    separator->setFixedWidth(width);
    add(separator);
    return separator;
}

void ToolStrip::placeAt(const std::vector<std::pair<QWidget*, int>>& lefts) {
    auto* layout = static_cast<QHBoxLayout*>(ToolBar1->layout());
    // All listed controls leave the layout first, so that index i is the right slot for the i-th
    // one. Lefts of 0, 70 and 150 then give widths of 70 and 80, and the third keeps its own.
    for (const auto& [control, left] : lefts)
        layout->removeWidget(control);
    for (size_t i = 0; i < lefts.size(); ++i) {
        QWidget* control = lefts[i].first;
        if (i + 1 < lefts.size())
            control->setFixedWidth(lefts[i + 1].second - lefts[i].second);
        layout->insertWidget(static_cast<int>(i), control);
    }
}

// Slot controls are looked up in the window, so they must exist before this runs. Buttons made
// here are given no click handler.
void ToolStrip::add(std::span<const StripItem> items, const QObject& window) {
    for (const StripItem& item : items) {
        if (item.kind == StripItem::Spacing)
            addSeparator(item.name, item.width);
        else if (item.kind == StripItem::Button)
            add(new SpeedButton(ToolBar1, item.name, QString::fromUtf8(item.text),
                                QString::fromUtf8(item.hint)));
        else
            add(&child<QWidget>(window, item.name));
    }
}

void ToolStrip::placeAt(std::span<const std::pair<const char*, int>> lefts, const QObject& window) {
    std::vector<std::pair<QWidget*, int>> controls;
    for (const auto& [name, left] : lefts)
        controls.emplace_back(&child<QWidget>(window, name), left);
    placeAt(controls);
}

TF_Global_Form5::TF_Global_Form5() : toolStrip_(this) {
    setWindowTitle("<Inserir um Título>");
    setFont(designFont("MS Sans Serif", 8));
    setCentredOnScreen(true);
    resize(398, 210);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolStrip_.Panel_ToolBar);
    Panel_Separator_1 = whitePanel(toolStrip_.ToolBar1, "Panel_Separator_1", 0);
    Panel_Separator_1->setFixedWidth(1);
    toolStrip_.add(Panel_Separator_1);
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("ClientArea");
    layout->addWidget(clientArea_, 1);
}

void enterKeyRule(Form& window, char& key, bool memoKeepsEnter, bool tableViewKeepsEnter) {
    if (key != '\r')
        return;
    QWidget* focused = window.activeControl();
    // The focus may sit on a child inside a grid or editor, so its ancestors are tested too, up to
    // but not including the window.
    for (QWidget* w = focused; w && w != &window; w = w->parentWidget()) {
        if (auto* grid = dynamic_cast<DataGrid*>(w)) {
            // With 5 columns, index 4 wraps to 0; the test below avoids a modulo by zero in a grid
            // without columns. The key is left unchanged, so Enter passes on.
            const int columns = static_cast<int>(grid->columns().size());
            if (columns)
                grid->setSelectedIndex((grid->selectedIndex() + 1) % columns);
            return;
        }
        if (memoKeepsEnter && (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)))
            return;
        if (tableViewKeepsEnter && (dynamic_cast<GridTableView*>(w) || dynamic_cast<MasterDetailGrid*>(w)))
            return;
    }
    key = 0;
    window.selectNext();
}

void sortByColumn(platform::db::Query& query, const std::string& fieldName, const std::string& direction,
                  bool whereWhenMissing) {
    BusyCursor busy;
    const bool hasWhere = query.sql().text().find("/* Clausula WHERE */") != std::string::npos;
    int marker = -1;
    for (int i = 1; i < query.sql().count(); ++i)
        if (query.sql()[i].find("/* Clausula ORDER BY */") != std::string::npos)
            marker = i;

    std::vector<std::string> lines = query.sql().lines();
    if (marker >= 0)
        lines.resize(static_cast<size_t>(marker));
    const bool addWhere = whereWhenMissing ? !hasWhere : marker < 0;
    if (addWhere)
        lines.push_back("/* Clausula WHERE */");
    std::string quotedName;
    // Doubling an embedded quote keeps the name a single SQL identifier: a"b becomes "a""b".
    for (char c : fieldName)
        quotedName += c == '"' ? std::string("\"\"") : std::string(1, c);
    lines.push_back("/* Clausula ORDER BY */");
    lines.push_back("ORDER BY \"" + quotedName + "\"" + (direction.empty() ? "" : " " + direction));
    query.sql().assign(lines);
    query.open();
}
