// GoogleTest main for the tray application's widget tests: one QApplication on the offscreen
// platform, with English texts whatever the machine's locale.
#include "tests/support/SharedLayout.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::unsetenv("LANGUAGE");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    moorline::test::shareTemporaryLayout();
    return RUN_ALL_TESTS();
}
