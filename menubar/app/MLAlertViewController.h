#pragma once

#include <functional>
#include <memory>
#include <string>

class QEventLoop;
class QWidget;

namespace moorline {

class MLAlertButton;
class MLTextField;
class MLWindow;

// The application's alert: a borderless, rounded window 256 points wide with a title, a
// message and one or two buttons titled by localization keys, run application-modally. The
// class methods show an alert and return its controller once it has closed; the block learns
// which button ended it.
class MLAlertViewController {
public:
    using Block = std::function<void(MLAlertViewController& alert, bool value)>;
    static constexpr int kWidth = 256;

    // Two buttons titled by the keys; the block gets true for button 1, false for button 2.
    static std::unique_ptr<MLAlertViewController>
    showAlertTitle(const std::string& title, const std::string& message, const std::string& button1,
                   const std::string& button2, Block block);
    // One button, always titled "ML036" (OK); the block gets true.
    static std::unique_ptr<MLAlertViewController> showAlertTitle(const std::string& title,
                                                                 const std::string& message,
                                                                 const std::string& button,
                                                                 Block block);
    // "ML038" (No) and "ML037" (Yes); the block gets true for Yes.
    static std::unique_ptr<MLAlertViewController>
    showWithYesNoButtonAlertTitle(const std::string& title, const std::string& message,
                                  Block block);
    // One button "ML036"; the block gets true.
    static std::unique_ptr<MLAlertViewController>
    showWithOKButtonAlertTitle(const std::string& title, const std::string& message, Block block);

    // titleText and text are shown as given; button1Title and button2Title are keys.
    MLAlertViewController(std::string titleText, std::string text, std::string button1Title,
                          std::string button2Title, bool showSecondButton, Block action);
    ~MLAlertViewController();
    MLAlertViewController(const MLAlertViewController&) = delete;
    MLAlertViewController& operator=(const MLAlertViewController&) = delete;

    // Runs the alert application-modally until it is dismissed; ignored while it is shown.
    void show();
    void dismiss();

    bool isShown() const { return isShown_; }
    bool showSecondButton() const { return showSecondButton_; }
    const std::string& titleText() const { return titleText_; }
    const std::string& text() const { return text_; }
    const std::string& button1Title() const { return button1Title_; }
    const std::string& button2Title() const { return button2Title_; }

    MLWindow& window() const { return *window_; }
    MLTextField& titleTextField() const { return *titleTextField_; }
    MLTextField& textField() const { return *textField_; }
    MLAlertButton& button1() const { return *button1_; }
    MLAlertButton& button2() const { return *button2_; }

private:
    void viewDidLoad();
    void buttonClicked(bool first);

    std::string titleText_;
    std::string text_;
    std::string button1Title_;
    std::string button2Title_;
    bool showSecondButton_;
    Block action_;
    bool isShown_ = false;
    QEventLoop* modalRun_ = nullptr; // the modal run in progress (a local of show())

    std::unique_ptr<MLWindow> window_;
    // Widgets owned by the window.
    MLTextField* titleTextField_ = nullptr;
    MLTextField* textField_ = nullptr;
    MLAlertButton* button1_ = nullptr;
    MLAlertButton* button2_ = nullptr;
};

} // namespace moorline
