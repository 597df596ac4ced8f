#pragma once

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace moorline {

// A button made from a plain view: it tracks the pointer, runs its action block when released
// inside while its window is key, and then ignores further clicks for half a second. With user
// interaction off it ignores the mouse entirely and keeps its look.
class MLButton : public QWidget {
public:
    using Action = std::function<void(MLButton&)>;
    // Runs a task after a delay on the main event loop.
    using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    static constexpr std::chrono::milliseconds kReArmDelay{500};

    explicit MLButton(QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    void setSelected(bool selected);
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool mouseIn() const { return mouseIn_; }
    void setMouseIn(bool mouseIn);
    bool mouseDown() const { return mouseDown_; }
    bool userInteractiveEnabled() const { return userInteractiveEnabled_; }
    void setUserInteractiveEnabled(bool enabled) { userInteractiveEnabled_ = enabled; }
    bool actionTooSoon() const { return actionTooSoon_; }

    std::int64_t tagInteger() const { return tagInteger_; }
    void setTagInteger(std::int64_t tag) { tagInteger_ = tag; }
    const std::string& tagString() const { return tagString_; }
    void setTagString(std::string tag) { tagString_ = std::move(tag); }

    const std::string& localizedKey() const { return localizedKey_; }
    // Stores the key and retitles the button.
    void setLocalizedKey(const std::string& key);
    void setAction(Action action) { action_ = std::move(action); }
    // Where the re-arm after a click runs (the main event loop unless replaced).
    void setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }

protected:
    // Brings the view up to date with its state; called whenever it is drawn.
    virtual void updateLayout() {}
    virtual void mouseInChanged() {}

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_ = false;
    bool highlighted_ = false;
    bool mouseIn_ = false;
    bool mouseDown_ = false;
    bool userInteractiveEnabled_ = true;
    bool actionTooSoon_ = false;
    std::int64_t tagInteger_ = 0;
    std::string tagString_;
    std::string localizedKey_;
    Action action_;
    Scheduler scheduler_;
};

} // namespace moorline
