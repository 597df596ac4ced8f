// GoogleTest main for the tray application's widget tests: one QApplication on the offscreen
// platform, with English texts whatever the machine's locale.
#include "tests/support/AboutWindowDriver.h"
#include "tests/support/SharedLayout.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    moorline::test::useOffscreenEnglishSession();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    moorline::test::shareTemporaryLayout();
    return RUN_ALL_TESTS();
}
