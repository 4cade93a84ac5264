/*
 * Builds fonts by family name; designFont registers the substitutions on its first call, before it
 * creates a font, and not again on later calls.
 */
#include "platform/ui/Fonts.h"

namespace platform::ui {

void installFontStandIns() {
    QFont::insertSubstitution("Verdana", "DejaVu Sans");
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
}

QFont designFont(const char* family, int pointSize, QFont::Weight weight) {
    static const bool kInstalled = [] {
        installFontStandIns();
        return true;
    }();
    (void)kInstalled;
    return QFont(family, pointSize, weight);
}

}  // namespace platform::ui
