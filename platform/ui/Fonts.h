#pragma once

namespace platform::ui {

// The module's windows name the workstation fonts Verdana and MS Sans Serif; on Linux they are
// drawn with the free fonts closest in width (DejaVu Sans, Liberation Sans), so that captions and
// columns keep the sizes the layouts were made for.
void installFontStandIns();

}  // namespace platform::ui
