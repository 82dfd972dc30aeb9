// Dialog fonts: the font a dialog template names, as the desktop's sans-serif (or fixed-pitch)
// font at the template's size, and the dialog base units measured on it, so that templates in
// dialog units fit the text the widgets draw.
#include <QFontDatabase>
#include <QFontMetrics>
#include <cmath>
#include <strings.h>

#include "platform/win32/qt/qt_state.h"

namespace {

// Faces of fixed-pitch fonts a template may name.
bool FixedPitch(const std::string& face) {
    for (const char* name : {"Courier", "Courier New", "Fixedsys", "Terminal", "Lucida Console"})
        if (strcasecmp(face.c_str(), name) == 0) return true;
    return false;
}

} // namespace

QFont QtDialogFont(const std::string& face, int points) {
    QFont font = QFontDatabase::systemFont(FixedPitch(face) ? QFontDatabase::FixedFont
                                                            : QFontDatabase::GeneralFont);
    // Template sizes are points at the platform's 96 pixels per inch.
    font.setPixelSize(std::max(6, (int)std::lround((points > 0 ? points : 8) * 96.0 / 72.0)));
    return font;
}

void QtDialogBaseUnits(LPCSTR face, int points, int* baseX, int* baseY) {
    QFontMetrics metrics(QtDialogFont(face ? face : "", points));
    static const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The average width of the letters, rounded as the platform rounds it.
    *baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    *baseY = metrics.height();
}
