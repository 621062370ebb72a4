#pragma once

#include <QFont>
#include <QString>

namespace ui {

// The CJK font installed with the program; the fonts the windows were laid out with
// ("宋体", "MS Sans Serif") are not available here.
inline constexpr const char* CjkFontFamily = "WenQuanYi Micro Hei";

// The font a window was designed with, mapped to the installed CJK font at the same
// pixel size, so the layout keeps its proportions.
QFont designFont(const QString& family, int pixelSize);

} // namespace ui
