/*
 * Builds a panel of controls from a table of items. One pass makes each control and adds it to a
 * box layout in table order, with spacings and stretches going straight to the layout; a second
 * pass ties labels to their buddies by name. The panel is the parent handed to each control's
 * maker.
 */
#include "platform/ui/Strip.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <vector>

namespace platform::ui {

namespace {

QWidget* makeControl(QWidget* parent, const StripItem& item, const SlotMaker& makeSlot) {
    switch (item.kind) {
        case StripItem::Label: {
            auto* label = new QLabel(parent);
            label->setObjectName(item.name);
            label->setTextFormat(Qt::PlainText);
            label->setText(QString::fromUtf8(item.text));
            return label;
        }
        case StripItem::LineEdit: {
            auto* edit = new QLineEdit(parent);
            edit->setObjectName(item.name);
            // The table's strings are dereferenced without a null check: "" means not set, and a
            // null pointer must not be used.
            if (*item.mask)
                edit->setInputMask(item.mask);
            edit->setFixedWidth(item.width);
            if (item.maxLength > 0)
                edit->setMaxLength(item.maxLength);
            return edit;
        }
        // Radio buttons with the same parent exclude each other, so those of one strip form a
        // single group; if two items are checked, the later one wins.
        case StripItem::RadioButton: {
            auto* button = new QRadioButton(QString::fromUtf8(item.text), parent);
            button->setObjectName(item.name);
            button->setChecked(item.checked);
            return button;
        }
        case StripItem::Button:
            return new SpeedButton(parent, item.name, QString::fromUtf8(item.text),
                                   QString::fromUtf8(item.hint));
        case StripItem::Swatch: {
            auto* swatch = new Panel(parent, item.name);
            swatch->setFixedSize(12, 12);
            // A plain child widget does not paint its Window colour unless it fills its
            // background.
            swatch->setAutoFillBackground(true);
            QPalette palette = swatch->palette();
            // This QColor constructor ignores the alpha byte, so 0xFF0000 gives an opaque red.
            palette.setColor(QPalette::Window, QColor(QRgb(item.rgb)));
            swatch->setPalette(palette);
            return swatch;
        }
        case StripItem::Slot:
            if (!makeSlot)
                throw std::logic_error(std::string("No maker for the strip's control ") + item.name);
            return makeSlot(parent, item);
        case StripItem::Spacing:
        case StripItem::Stretch:
            return nullptr;
    }
    return nullptr;
}

}  // namespace

Panel* makeStrip(QWidget* parent, const char* name, std::span<const StripItem> items, const StripLook& look,
                 const SlotMaker& makeSlot) {
    auto* panel = new Panel(parent, name);
    auto* layout = new QBoxLayout(
        look.orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, panel);
    layout->setContentsMargins(look.margins);
    // Zero is a real setting, with no room between controls; only a negative value keeps the
    // style's spacing.
    if (look.spacing >= 0)
        layout->setSpacing(look.spacing);
    std::vector<std::pair<QLabel*, const char*>> buddies;
    for (const StripItem& item : items) {
        if (item.kind == StripItem::Spacing) {
            // The width runs along the strip's direction, so in a vertical strip it is a height.
            layout->addSpacing(item.width);
            continue;
        }
        if (item.kind == StripItem::Stretch) {
            layout->addStretch(item.stretch);
            continue;
        }
        QWidget* control = makeControl(panel, item, makeSlot);
        layout->addWidget(control, item.stretch);
        if (item.kind == StripItem::Label && *item.buddy)
            buddies.emplace_back(static_cast<QLabel*>(control), item.buddy);
    }
    // Buddies wait until all controls exist, since a label may name a control that comes after it
    // in the table.
    for (const auto& [label, buddy] : buddies)
        label->setBuddy(&child<QWidget>(*panel, buddy));
    return panel;
}

}  // namespace platform::ui
