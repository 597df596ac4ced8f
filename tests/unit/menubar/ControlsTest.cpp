// The theme, the custom buttons and the wrapping text field.
#include "menubar/app/MLAlertButton.h"
#include "menubar/app/MLHyperlinkButton.h"
#include "menubar/app/MLRoundButton.h"
#include "menubar/app/MLTextField.h"
#include "menubar/app/MLWindow.h"
#include "menubar/app/ThemeColors.h"
#include "menubar/app/ThemeFonts.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace moorline {
namespace {

TEST(Theme, Colours) {
    struct Case {
        QColor color;
        int red, green, blue;
    } cases[] = {
        {ThemeColors::themeBackgroundColor(), 241, 241, 242},
        {ThemeColors::themeBackgroundGrayColor(), 230, 231, 232},
        {ThemeColors::themeTextBlackColor(), 64, 64, 65},
        {ThemeColors::themeTextGrayColor(), 113, 112, 115},
        {ThemeColors::themeWindowBorderColor(), 64, 64, 65},
        {ThemeColors::themeBorderColor(), 208, 210, 211},
        {ThemeColors::themeBlueColor(), 0, 120, 174},
        {ThemeColors::themeBlueHighlightedColor(), 143, 229, 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.color, QColor(c.red, c.green, c.blue, 255)) << c.red << "," << c.green;
    EXPECT_EQ(ThemeColors::colorWithRed255(1, 2, 3, 4), QColor(1, 2, 3, 4));
}

TEST(Theme, FontsAreArialOrItsMetricCompatibleSubstitute) {
    const QFont font = ThemeFonts::themeFont();
    EXPECT_EQ(font.families().value(0), "Arial");
    EXPECT_EQ(font.pixelSize(), 14);
    EXPECT_EQ(ThemeFonts::themeFontSize(11).pixelSize(), 11);
    const QFont bold = ThemeFonts::themeBoldFontSize(13);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_EQ(bold.pixelSize(), 13);
    EXPECT_EQ(ThemeFonts::themeFontTrait(QFont::Light, 12).weight(), QFont::Light);
    // What the font system really gives (fonts-liberation2 is installed by scripts/setup).
    const QString family = QFontInfo(font).family();
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans" || family == "Arimo")
        << family.toStdString();
}

// A button in a shown, active window, with its clicks counted and its re-arm held by the test.
class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 100);
        button->setGeometry(10, 10, 100, 32);
        button->setAction([this](MLButton&) { ++clicks; });
        button->setScheduler([this](std::chrono::milliseconds delay, std::function<void()> task) {
            EXPECT_EQ(delay, MLButton::kReArmDelay);
            reArm.push_back(std::move(task));
        });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The pointer may still rest where an earlier test left it, over the button.
        QCoreApplication::processEvents();
        button->setMouseIn(false);
    }

    void click(QPoint at = {50, 16}) { QTest::mouseClick(button, Qt::LeftButton, {}, at); }

    MLWindow window;
    MLRoundButton* button = new MLRoundButton(&window); // owned by the window
    int clicks = 0;
    std::vector<std::function<void()>> reArm;
};

TEST_F(Buttons, FiresOnceUntilReArmedHalfASecondLater) {
    click();
    click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->actionTooSoon());
    ASSERT_EQ(reArm.size(), 1u);
    reArm.front()();
    EXPECT_FALSE(button->actionTooSoon());
    click();
    EXPECT_EQ(clicks, 2);
}

TEST_F(Buttons, ReleaseOutsideOrInAnInactiveWindowRunsNothing) {
    QTest::mousePress(button, Qt::LeftButton, {}, {50, 16});
    EXPECT_TRUE(button->mouseDown());
    EXPECT_TRUE(button->highlighted());
    QTest::mouseMove(button, {150, 16});
    QTest::mouseRelease(button, Qt::LeftButton, {}, {150, 16});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->mouseDown());
    EXPECT_FALSE(button->mouseIn());

    MLWindow other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    click();
    EXPECT_EQ(clicks, 0);
}

TEST_F(Buttons, WithInteractionOffTheMouseIsIgnoredAndTheLookKept) {
    button->setUserInteractiveEnabled(false);
    QEnterEvent enter({50, 16}, {50, 16}, {50, 16});
    QApplication::sendEvent(button, &enter);
    click();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->mouseIn());
    EXPECT_FALSE(button->highlighted());
    EXPECT_EQ(button->borderColor(), ThemeColors::themeBorderColor());

    button->setUserInteractiveEnabled(true);
    click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, BorderShowsTheState) {
    EXPECT_EQ(button->borderColor(), ThemeColors::themeBorderColor());
    button->setMouseIn(true);
    EXPECT_EQ(button->borderColor(), ThemeColors::themeBlueHighlightedColor()) << "hovered";
    QTest::mousePress(button, Qt::LeftButton, {}, {50, 16});
    EXPECT_EQ(button->borderColor(), ThemeColors::themeBlueColor()) << "pressed inside";
    QTest::mouseMove(button, {150, 16});
    EXPECT_EQ(button->borderColor(), ThemeColors::themeBlueHighlightedColor()) << "pressed outside";
    QTest::mouseRelease(button, Qt::LeftButton, {}, {150, 16});
    button->setMouseIn(false);
    button->setSelected(true);
    EXPECT_EQ(button->borderColor(), ThemeColors::themeBlueColor()) << "selected";
}

TEST_F(Buttons, TitleComesFromTheLocalizationKey) {
    button->setLocalizedKey("ML029");
    EXPECT_EQ(button->textField().text(), "Update");
    button->setLocalizedKey("ML035");
    EXPECT_EQ(button->textField().text(), "Cancel");
    EXPECT_EQ(button->textField().font().families().value(0), "Arial");
    EXPECT_EQ(button->textField().palette().color(QPalette::WindowText),
              ThemeColors::themeTextGrayColor());
}

TEST_F(Buttons, HidingClearsThePointerState) {
    button->setMouseIn(true);
    button->setHighlighted(true);
    button->hide();
    EXPECT_FALSE(button->mouseIn());
    EXPECT_FALSE(button->highlighted());
}

TEST_F(Buttons, AnAlertButtonStopsTheWindowFromBeingDraggedWhileHovered) {
    auto* alertButton = new MLAlertButton(&window);
    EXPECT_TRUE(window.isMovable());
    alertButton->setMouseIn(true);
    EXPECT_FALSE(window.isMovable());
    alertButton->setMouseIn(false);
    EXPECT_TRUE(window.isMovable());
}

TEST(HyperlinkButton, ShowsAPointingHand) {
    MLHyperlinkButton link;
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.textField().alignment() & Qt::AlignLeft, Qt::AlignLeft);
}

TEST(MLTextField, WrappingFieldIs196Wide) {
    MLTextField field;
    field.setText("short");
    const QSize single = field.sizeHint();
    field.setWordWrap(true);
    EXPECT_EQ(field.sizeHint().width(), MLTextField::kWrappingWidth);
    const int oneLine = field.sizeHint().height();
    field.setText(QString("a long text that cannot fit on one line of 196 points ").repeated(3));
    EXPECT_EQ(field.sizeHint().width(), MLTextField::kWrappingWidth);
    EXPECT_GT(field.sizeHint().height(), 2 * oneLine);
    field.setWordWrap(false);
    EXPECT_GT(field.sizeHint().width(), single.width());
}

} // namespace
} // namespace moorline
