#pragma once

#include <QGridLayout>
#include <QMargins>

#include <array>
#include <span>
#include <string_view>

namespace platform::ui {

// One control of a window's label-and-control grid, as its layout table describes it. A Row item
// starts a row with its label in the first column; Beside items follow it on that row, left to
// right; an Alone item has a row of its own in the controls' column, without a label.
struct GridItem {
    enum Place { Row, Beside, Alone };
    // The data-aware controls (DBText, DBEdit, DBComboBox, DBCheckBox), a plain label, a button.
    enum Kind { Text, Edit, ComboBox, CheckBox, Label, Button };
    Place place;
    Kind kind;
    const char* name;
    const char* label = "";                        // a Row item's label: its name
    const char* caption = "";                      // and its text
    const char* text = "";                         // a check box's, label's or button's caption
    int width = 0;                                 // a fixed width, when set
    std::array<const char*, 2> values = {"", ""};  // a check box's field values, checked and not
};

// The grid's margins and the room between its columns, its rows and the controls of a row.
struct GridLook {
    QMargins margins;
    int columnSpacing = 0;
    int rowSpacing = 0;
    int controlSpacing = 0;
};

// Whether a table makes a grid: rows start with a labelled item, Beside items follow one on a
// labelled row, and check boxes say what they store. Tables assert it when they compile.
constexpr bool isGrid(std::span<const GridItem> items) {
    GridItem::Place previous = GridItem::Alone;
    for (const GridItem& item : items) {
        if (item.place == GridItem::Row && std::string_view(item.label).empty())
            return false;
        if (item.place == GridItem::Beside && previous == GridItem::Alone)
            return false;
        if (item.kind == GridItem::CheckBox &&
            (std::string_view(item.values[0]).empty() || std::string_view(item.values[1]).empty()))
            return false;
        previous = item.place;
    }
    return true;
}

// A grid on parent with the table's labels and controls, made in the table's order. The last row
// and the controls' column take the room left over.
QGridLayout* makeGrid(QWidget* parent, std::span<const GridItem> items, const GridLook& look);

}  // namespace platform::ui
