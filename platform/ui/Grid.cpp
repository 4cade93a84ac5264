/*
 * Lays out a table of items as a two-column grid of labels and controls. makeGrid walks the table
 * once, holding the current row number and the open row's control layout, and gets each widget
 * from makeControl. The order of the table therefore decides which row a Beside item joins.
 */
#include "platform/ui/Grid.h"

#include <QHBoxLayout>
#include <QLabel>

#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"

namespace platform::ui {

namespace {

QWidget* makeControl(QWidget* parent, const GridItem& item) {
    switch (item.kind) {
        case GridItem::Text:
            return new DBText(parent, item.name);
        case GridItem::Edit:
            return new DBEdit(parent, item.name);
        case GridItem::ComboBox:
            return new DBComboBox(parent, item.name);
        case GridItem::CheckBox:
            return new DBCheckBox(parent, item.name, QString::fromUtf8(item.text),
                                  db::Variant(item.values[0]), db::Variant(item.values[1]));
        case GridItem::Label: {
            auto* label = new QLabel(QString::fromUtf8(item.text), parent);
            label->setObjectName(item.name);
            return label;
        }
        case GridItem::Button:
            return new SpeedButton(parent, item.name, QString::fromUtf8(item.text));
    }
    return nullptr;
}

}  // namespace

QGridLayout* makeGrid(QWidget* parent, std::span<const GridItem> items, const GridLook& look) {
    auto* grid = new QGridLayout(parent);
    grid->setContentsMargins(look.margins);
    grid->setHorizontalSpacing(look.columnSpacing);
    grid->setVerticalSpacing(look.rowSpacing);
    // The first Row or Alone item raises it to 0.
    int row = -1;
    QHBoxLayout* controls = nullptr;
    for (const GridItem& item : items) {
        // A finished row gets its stretch when the next one begins, which keeps its controls
        // packed to the left; the last row gets it after the loop.
        if (item.place != GridItem::Beside && controls)
            controls->addStretch();
        if (item.place == GridItem::Row) {
            auto* label = new QLabel(QString::fromUtf8(item.caption), parent);
            label->setObjectName(item.label);
            grid->addWidget(label, ++row, 0, Qt::AlignRight | Qt::AlignVCenter);
        }
        QWidget* control = makeControl(parent, item);
        if (item.width > 0)
            control->setFixedWidth(item.width);
        if (item.place == GridItem::Alone) {
            // No row is open after an Alone item, so the row before it does not get a second
            // stretch.
            controls = nullptr;
            grid->addWidget(control, ++row, 1);
            continue;
        }
        if (item.place == GridItem::Row) {
            controls = new QHBoxLayout;
            controls->setSpacing(look.controlSpacing);
            grid->addLayout(controls, row, 1);
        }
        // A Beside item needs an open row here; isGrid rejects tables that break this.
        controls->addWidget(control);
    }
    if (controls)
        controls->addStretch();
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

}  // namespace platform::ui
