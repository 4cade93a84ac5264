#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>
#include <span>

#include "platform/ui/Controls.h"

namespace platform::ui {

// One control of a strip, as a window's layout table describes it. Labels show plain text (strips
// quote keys and values); a swatch is a small square of a legend's colour; a Slot is a control the
// window makes itself, in its place.
struct StripItem {
    enum Kind { Label, LineEdit, RadioButton, Button, Swatch, Slot, Spacing, Stretch };
    Kind kind;
    const char* name = "";
    const char* text = "";   // a label's, radio button's or button's caption
    const char* hint = "";   // a button's
    const char* buddy = "";  // the control a label's shortcut focuses
    const char* mask = "";   // a line edit's input mask
    int width = 0;           // a line edit's fixed width; a spacing's size
    int maxLength = 0;       // a line edit's, when bounded
    int stretch = 0;         // a label's or stretch's share of the room left over
    bool checked = false;    // a radio button's
    unsigned rgb = 0;        // a swatch's colour, 0xRRGGBB
};

// How a strip sets its controls: side by side or one under another, its margins and the room
// between them (-1: the style's).
struct StripLook {
    QMargins margins;
    int spacing = -1;
    Qt::Orientation orientation = Qt::Horizontal;
};

// Makes a Slot's control on its parent, under the item's name.
using SlotMaker = std::function<QWidget*(QWidget* parent, const StripItem& item)>;

// A panel named `name` on parent with the table's controls, made in the table's order, which is
// the tab order.
Panel* makeStrip(QWidget* parent, const char* name, std::span<const StripItem> items, const StripLook& look,
                 const SlotMaker& makeSlot = {});

}  // namespace platform::ui
