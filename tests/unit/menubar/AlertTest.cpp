// The themed alert: its buttons, what its block learns, and its application-modal run.
#include "menubar/app/MLAlertButton.h"
#include "menubar/app/MLAlertViewController.h"
#include "menubar/app/MLTextField.h"
#include "menubar/app/MLWindow.h"
#include "menubar/app/ThemeColors.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace moorline {
namespace {

struct Seen {
    bool modal = false;
    std::string title, message, button1, button2;
    bool secondShown = false;
};

// Shows an alert through fn; once it is up, notes what it shows and clicks one of its buttons.
template <typename Show>
std::unique_ptr<MLAlertViewController> answer(Show show, bool clickFirst, Seen& seen) {
    QTimer::singleShot(0, [&seen, clickFirst] {
        auto* window = dynamic_cast<MLWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(window) << "an application-modal alert window is up";
        seen.modal = window->windowModality() == Qt::ApplicationModal;
        const auto fields = test::widgetsOf<MLTextField>(*window);
        const auto buttons = test::widgetsOf<MLAlertButton>(*window);
        if (fields.size() != 2 || buttons.size() != 2) {
            ADD_FAILURE() << "an alert has a title, a message and two buttons";
            QCoreApplication::exit(1); // ends the modal run
            return;
        }
        seen.title = fields[0]->text().toStdString();
        seen.message = fields[1]->text().toStdString();
        seen.button1 = buttons[0]->textField().text().toStdString();
        seen.button2 = buttons[1]->textField().text().toStdString();
        seen.secondShown = !buttons[1]->isHidden();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::mouseClick(clickFirst ? buttons[0] : buttons[1], Qt::LeftButton);
    });
    return show();
}

TEST(MLAlertViewController, OneButtonAlertsSayOKWhateverKeyIsGiven) {
    Seen seen;
    std::optional<bool> value;
    const auto alert = answer(
        [&] {
            return MLAlertViewController::showAlertTitle(
                "Title", "Message", "ML035", [&](MLAlertViewController&, bool v) { value = v; });
        },
        true, seen);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.title, "Title");
    EXPECT_EQ(seen.message, "Message");
    EXPECT_EQ(seen.button1, "OK");
    EXPECT_FALSE(seen.secondShown);
    EXPECT_EQ(value, true);
    EXPECT_FALSE(alert->isShown()) << "returned after the alert closed";
    EXPECT_FALSE(alert->window().isVisible());
    EXPECT_EQ(alert->button1Title(), "ML035");
}

TEST(MLAlertViewController, TheBlockLearnsWhichButtonEndedIt) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<MLAlertViewController>(MLAlertViewController::Block)> show;
        bool clickFirst;
        const char *button1, *button2;
        bool secondShown;
        bool value;
    } cases[] = {
        {"two keys, button 1",
         [](auto block) {
             return MLAlertViewController::showAlertTitle("T", "M", "ML029", "ML035", block);
         },
         true, "Update", "Cancel", true, true},
        {"two keys, button 2",
         [](auto block) {
             return MLAlertViewController::showAlertTitle("T", "M", "ML029", "ML035", block);
         },
         false, "Update", "Cancel", true, false},
        {"yes/no, No",
         [](auto block) {
             return MLAlertViewController::showWithYesNoButtonAlertTitle("T", "M", block);
         },
         true, "No", "Yes", true, false},
        {"yes/no, Yes",
         [](auto block) {
             return MLAlertViewController::showWithYesNoButtonAlertTitle("T", "M", block);
         },
         false, "No", "Yes", true, true},
        {"OK",
         [](auto block) {
             return MLAlertViewController::showWithOKButtonAlertTitle("T", "M", block);
         },
         true, "OK", "", false, true},
    };
    for (const auto& c : cases) {
        Seen seen;
        std::optional<bool> value;
        MLAlertViewController* reported = nullptr;
        const auto alert = answer(
            [&] {
                return c.show([&](MLAlertViewController& a, bool v) {
                    reported = &a;
                    value = v;
                });
            },
            c.clickFirst, seen);
        EXPECT_EQ(seen.button1, c.button1) << c.name;
        if (c.secondShown) {
            EXPECT_EQ(seen.button2, c.button2) << c.name;
        }
        EXPECT_EQ(seen.secondShown, c.secondShown) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(reported, alert.get()) << c.name;
    }
}

TEST(MLAlertViewController, ANilBlockIsAllowed) {
    Seen seen;
    const auto alert =
        answer([] { return MLAlertViewController::showWithOKButtonAlertTitle("T", "M", nullptr); },
               true, seen);
    EXPECT_FALSE(alert->isShown());
}

TEST(MLAlertViewController, IsABorderlessWindow256Wide) {
    MLAlertViewController alert("A title", "A message long enough to wrap over two lines or more",
                                "ML038", "ML037", true, nullptr);
    EXPECT_TRUE(alert.window().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(alert.window().width(), MLAlertViewController::kWidth);
    EXPECT_TRUE(alert.textField().wordWrap());
    EXPECT_EQ(alert.textField().palette().color(QPalette::WindowText),
              ThemeColors::themeTextBlackColor());
    EXPECT_EQ(alert.titleTextField().palette().color(QPalette::WindowText),
              ThemeColors::themeTextGrayColor());
}

TEST(MLAlertViewController, ShowWhileShownIsIgnored) {
    MLAlertViewController alert("T", "M", "ML036", "", false, nullptr);
    int runs = 0;
    QTimer::singleShot(0, [&] {
        ++runs;
        alert.show(); // returns at once: no second modal run
        ++runs;
        alert.dismiss();
    });
    alert.show();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(alert.isShown());
}

} // namespace
} // namespace moorline
