#pragma once

#include <QFont>

namespace moorline {

// The application's one font family, Arial. Where Arial is not installed, fontconfig's
// metric-compatible substitutes (Liberation Sans, Arimo) take its place with the same widths.
class ThemeFonts {
public:
    static QFont themeFont(); // 14 points (logical pixels)
    static QFont themeFontSize(qreal pointSize);
    static QFont themeBoldFontSize(qreal pointSize);
    static QFont themeFontTrait(QFont::Weight weight, qreal pointSize);
};

} // namespace moorline
