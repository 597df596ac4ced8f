#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace moorline {

class MLProgressView;
class MLRoundButton;

// The progress window's content: the title "ML029", the percentage, the bar and a cancel
// button ("ML035") whose click runs the cancel block.
class MLProgressViewController : public QWidget {
public:
    explicit MLProgressViewController(QWidget* parent = nullptr);

    void setProgress(double progress);
    void setCancelAction(std::function<void()> cancel) { cancel_ = std::move(cancel); }

    QLabel& titleTextField() const { return *titleTextField_; }
    QLabel& progressTextField() const { return *progressTextField_; }
    MLProgressView& progressView() const { return *progressView_; }
    MLRoundButton& cancelButton() const { return *cancelButton_; }

private:
    // Child widgets, owned by this view.
    QLabel* titleTextField_;
    QLabel* progressTextField_;
    MLProgressView* progressView_;
    MLRoundButton* cancelButton_;
    std::function<void()> cancel_;
};

} // namespace moorline
