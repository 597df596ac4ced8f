#include "menubar/app/MLTextField.h"

namespace moorline {

QSize MLTextField::sizeHint() const {
    if (!wordWrap())
        return QLabel::sizeHint();
    return {kWrappingWidth, heightForWidth(kWrappingWidth)};
}

QSize MLTextField::minimumSizeHint() const {
    return wordWrap() ? sizeHint() : QLabel::minimumSizeHint();
}

} // namespace moorline
