#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

#include <optional>

namespace moorline {

// A borderless window with rounded corners and a thin dark border, without a shadow, that can
// be moved by dragging its background. The corners are transparent where a compositor shows
// that; without one (DesktopCompositor) the window is shaped by a mask of its rounded outline.
class MLWindow : public QWidget {
public:
    static constexpr int kCornerRadius = 10;

    explicit MLWindow(QWidget* parent = nullptr);

    bool isMovable() const { return movable_; }
    void setMovable(bool movable);
    // The colour inside the border (the content view's background).
    void setBackgroundColor(const QColor& color);
    // Shaped by a mask rather than by transparency; decided at construction.
    bool cornersMasked() const { return cornersMasked_; }
    void setCornersMasked(bool masked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateMask();

    bool movable_ = true;
    bool cornersMasked_ = false;
    QColor backgroundColor_;
    std::optional<QPoint> dragOffset_;
};

} // namespace moorline
