#pragma once

#include <QFont>

namespace platform::ui {

// The module's windows name the workstation fonts Verdana and MS Sans Serif; on Linux they are
// drawn with the free fonts closest in width (DejaVu Sans, Liberation Sans), so that captions and
// columns keep the sizes the layouts were made for.
void installFontStandIns();

// A font as a window's layout names it, drawn with its stand-in.
QFont designFont(const char* family, int pointSize, QFont::Weight weight = QFont::Normal);

}  // namespace platform::ui
