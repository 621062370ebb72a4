#include "ui/Fonts.h"

namespace ui {

QFont designFont(const QString& family, int pixelSize) {
    Q_UNUSED(family); // every design family maps to the one installed CJK font
    QFont f(QString::fromUtf8(CjkFontFamily));
    f.setPixelSize(pixelSize);
    return f;
}

} // namespace ui
