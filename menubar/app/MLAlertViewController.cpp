/*
 * Shows a modal message window and reports which button ended it. The static methods create a
 * controller, whose constructor builds the widgets, and block in show(), which runs a nested event
 * loop. A click reaches buttonClicked(), which has dismiss() end that loop and then calls the
 * block, so the block runs before the static method returns. isShown_ and modalRun_ link these
 * steps: dismiss() acts only while the alert is shown and quits the loop modalRun_ points to.
 */
#include "menubar/app/MLAlertViewController.h"

#include "common/RVLog.h"
#include "menubar/app/MLAlertButton.h"
#include "menubar/app/MLTextField.h"
#include "menubar/app/MLWindow.h"
#include "menubar/app/ScreenPlacement.h"
#include "menubar/app/ThemeColors.h"
#include "menubar/app/ThemeFonts.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace moorline {

namespace {

constexpr const char* kOKKey = "ML036";
constexpr const char* kYesKey = "ML037";
constexpr const char* kNoKey = "ML038";

// The field belongs to parent. It takes no mouse or keyboard interaction until a caller turns that
// on, as viewDidLoad() does for the message.
MLTextField* wrappingField(QWidget* parent, const std::string& text, const QColor& color) {
    auto* field = new MLTextField(QString::fromStdString(text), parent);
    field->setWordWrap(true);
    field->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    field->setFont(ThemeFonts::themeFont());
    field->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = field->palette();
    palette.setColor(QPalette::WindowText, color);
    field->setPalette(palette);
    return field;
}

// Owns the controller for the whole modal run, so it is still alive when its block is called. A
// caller that ignores the result destroys it after the alert has closed.
std::unique_ptr<MLAlertViewController> run(std::unique_ptr<MLAlertViewController> alert) {
    alert->show();
    return alert;
}

} // namespace

std::unique_ptr<MLAlertViewController>
MLAlertViewController::showAlertTitle(const std::string& title, const std::string& message,
                                      const std::string& button1, const std::string& button2,
                                      Block block) {
    return run(std::make_unique<MLAlertViewController>(title, message, button1, button2, true,
                                                       std::move(block)));
}

std::unique_ptr<MLAlertViewController>
MLAlertViewController::showAlertTitle(const std::string& title, const std::string& message,
                                      const std::string& button, Block block) {
    return run(std::make_unique<MLAlertViewController>(title, message, button, "", false,
                                                       std::move(block)));
}

std::unique_ptr<MLAlertViewController>
MLAlertViewController::showWithYesNoButtonAlertTitle(const std::string& title,
                                                     const std::string& message, Block block) {
    // Button 1 is No and button 2 Yes: the caller learns whether Yes was chosen.
    return showAlertTitle(title, message, kNoKey, kYesKey,
                          [block](MLAlertViewController& alert, bool firstButton) {
                              // The wrapper itself is never empty, so the test of action_ in
                              // buttonClicked() cannot catch a missing block; it has to be tested
                              // here. A click on Yes arrives as firstButton false and is passed on
                              // as true.
                              if (block)
                                  block(alert, !firstButton);
                          });
}

std::unique_ptr<MLAlertViewController>
MLAlertViewController::showWithOKButtonAlertTitle(const std::string& title,
                                                  const std::string& message, Block block) {
    return showAlertTitle(title, message, kOKKey, std::move(block));
}

MLAlertViewController::MLAlertViewController(std::string titleText, std::string text,
                                             std::string button1Title, std::string button2Title,
                                             bool showSecondButton, Block action)
    : titleText_(std::move(titleText)), text_(std::move(text)),
      button1Title_(std::move(button1Title)), button2Title_(std::move(button2Title)),
      showSecondButton_(showSecondButton), action_(std::move(action)),
      window_(std::make_unique<MLWindow>()) {
    viewDidLoad();
}

MLAlertViewController::~MLAlertViewController() {
    dismiss();
}

void MLAlertViewController::viewDidLoad() {
    window_->setBackgroundColor(ThemeColors::themeBackgroundColor());

    titleTextField_ = wrappingField(window_.get(), titleText_, ThemeColors::themeTextGrayColor());
    textField_ = wrappingField(window_.get(), text_, ThemeColors::themeTextBlackColor());
    // A message may carry a command to pass on to an administrator.
    textField_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    button1_ = new MLAlertButton(window_.get());
    // Made for one-button alerts too, so that button2() has a widget to refer to.
    button2_ = new MLAlertButton(window_.get());
    button1_->setLocalizedKey(showSecondButton_ ? button1Title_ : kOKKey);
    button2_->setLocalizedKey(button2Title_);
    button1_->setAction([this](MLButton&) { buttonClicked(true); });
    button2_->setAction([this](MLButton&) { buttonClicked(false); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    if (showSecondButton_) {
        buttons->addWidget(button1_);
        buttons->addWidget(button2_);
    } else {
        // One button, alone and centred.
        button2_->hide();
        buttons->addStretch();
        buttons->addWidget(button1_);
        buttons->addStretch();
    }

    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(30, 22, 30, 20);
    layout->setSpacing(10);
    layout->addWidget(titleTextField_);
    layout->addWidget(textField_);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The width is fixed; the height is what the wrapped texts need at that width.
    window_->setFixedSize(kWidth, layout->hasHeightForWidth() ? layout->heightForWidth(kWidth)
                                                              : layout->sizeHint().height());
}

// dismiss() only asks the loop to stop, so the block still runs inside it and with the window
// still on screen; show() hides the window afterwards. As isShown_ is already false, a dismiss()
// from within the block does nothing.
void MLAlertViewController::buttonClicked(bool first) {
    dismiss();
    RVLogDebug(first ? "button1 click" : "button2 click");
    if (action_)
        action_(*this, first);
}

void MLAlertViewController::show() {
    if (isShown_)
        return;
    isShown_ = true;
    // A guarded pointer, because the window that was active may be destroyed during the modal run;
    // it gets the focus back only if it still exists.
    QPointer<QWidget> previous = QApplication::activeWindow();

    window_->setWindowModality(Qt::ApplicationModal);
    window_->setMovable(true);
    centerOnPrimaryScreen(*window_);
    window_->show();
    window_->raise();
    window_->activateWindow();

    QEventLoop modalRun;
    // Set before the test below, so that a dismissal from here on finds the loop. quit() has no
    // effect on a loop that has not started, so an earlier dismissal must be caught by isShown_,
    // or exec() would wait with nothing left to end it.
    modalRun_ = &modalRun;
    if (isShown_) // the window may have been dismissed while it came up
        modalRun.exec(QEventLoop::DialogExec);
    // The loop is a local variable; a pointer left behind would dangle once this method returns.
    modalRun_ = nullptr;

    window_->hide();
    if (previous)
        previous->activateWindow();
}

// Leaves hiding the window to show(), which continues when the loop ends. A second call, or one on
// an alert that was never shown, returns at once, which lets the destructor call it
// unconditionally.
void MLAlertViewController::dismiss() {
    if (!isShown_)
        return;
    if (modalRun_)
        modalRun_->quit();
    isShown_ = false;
}

} // namespace moorline
