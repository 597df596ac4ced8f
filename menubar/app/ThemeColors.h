#pragma once

#include <QColor>

namespace moorline {

// The application's palette. Opaque colours given as 0-255 components.
class ThemeColors {
public:
    static QColor colorWithRed255(int red, int green, int blue, int alpha = 255);

    static QColor themeBackgroundColor();      // alert background
    static QColor themeBackgroundGrayColor();  // progress window background
    static QColor themeTextBlackColor();       // alert message
    static QColor themeTextGrayColor();        // alert title, round button titles
    static QColor themeWindowBorderColor();    // border of the alert and progress windows
    static QColor themeBorderColor();          // round button border at rest
    static QColor themeBlueColor();            // pressed or selected border, progress, links
    static QColor themeBlueHighlightedColor(); // hovered border
};

} // namespace moorline
