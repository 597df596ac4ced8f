#pragma once

#include <QLabel>

namespace moorline {

// A label that, when it wraps, wants to be 196 points wide and as high as its text needs at
// that width; otherwise it sizes like any label.
class MLTextField : public QLabel {
public:
    static constexpr int kWrappingWidth = 196;

    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace moorline
