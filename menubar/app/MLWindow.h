#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

#include <optional>

namespace moorline {

// A borderless window with rounded corners and a thin dark border, without a shadow, that can
// be moved by dragging its background.
class MLWindow : public QWidget {
public:
    static constexpr int kCornerRadius = 10;

    explicit MLWindow(QWidget* parent = nullptr);

    bool isMovable() const { return movable_; }
    void setMovable(bool movable);
    // The colour inside the border (the content view's background).
    void setBackgroundColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool movable_ = true;
    QColor backgroundColor_;
    std::optional<QPoint> dragOffset_;
};

} // namespace moorline
