#include "menubar/app/ThemeColors.h"

namespace moorline {

QColor ThemeColors::colorWithRed255(int red, int green, int blue, int alpha) {
    return QColor(red, green, blue, alpha);
}

QColor ThemeColors::themeBackgroundColor() {
    return colorWithRed255(241, 241, 242);
}

QColor ThemeColors::themeBackgroundGrayColor() {
    return colorWithRed255(230, 231, 232);
}

QColor ThemeColors::themeTextBlackColor() {
    return colorWithRed255(64, 64, 65);
}

QColor ThemeColors::themeTextGrayColor() {
    return colorWithRed255(113, 112, 115);
}

QColor ThemeColors::themeWindowBorderColor() {
    return colorWithRed255(64, 64, 65);
}

QColor ThemeColors::themeBorderColor() {
    return colorWithRed255(208, 210, 211);
}

QColor ThemeColors::themeBlueColor() {
    return colorWithRed255(0, 120, 174);
}

QColor ThemeColors::themeBlueHighlightedColor() {
    return colorWithRed255(143, 229, 255);
}

} // namespace moorline
