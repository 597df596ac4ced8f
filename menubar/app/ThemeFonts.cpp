#include "menubar/app/ThemeFonts.h"

#include <QStringList>

namespace moorline {

QFont ThemeFonts::themeFont() {
    return themeFontSize(14);
}

QFont ThemeFonts::themeFontSize(qreal pointSize) {
    QFont font;
    font.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    // The design's sizes are in points of one logical pixel each, so a 256-point alert holds
    // the same text on every screen whatever its dots per inch.
    font.setPixelSize(qMax(1, qRound(pointSize)));
    return font;
}

QFont ThemeFonts::themeBoldFontSize(qreal pointSize) {
    return themeFontTrait(QFont::Bold, pointSize);
}

QFont ThemeFonts::themeFontTrait(QFont::Weight weight, qreal pointSize) {
    QFont font = themeFontSize(pointSize);
    font.setWeight(weight);
    return font;
}

} // namespace moorline
