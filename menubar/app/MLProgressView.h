#pragma once

#include <QWidget>

namespace moorline {

// The download's bar: a light-gray rounded field that fills from the left, in the theme blue,
// by progress (0 to 1). Nothing is filled while progress is not above 0.
class MLProgressView : public QWidget {
public:
    explicit MLProgressView(QWidget* parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double progress);
    // The filled rectangle inside bounds for a progress (empty when there is nothing to fill).
    static QRectF filledRect(const QRectF& bounds, double progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_ = 0;
};

} // namespace moorline
