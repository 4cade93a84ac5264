#include "platform/ui/Fonts.h"

#include <QFont>

namespace platform::ui {

void installFontStandIns() {
    QFont::insertSubstitution("Verdana", "DejaVu Sans");
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
}

}  // namespace platform::ui
