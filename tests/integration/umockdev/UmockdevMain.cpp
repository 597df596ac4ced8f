// main of the tests that need umockdev's preloaded library.
#include "tests/integration/umockdev/UmockdevPreload.h"
#include "tests/support/SharedLayout.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    moorline::testing::runWithUmockdevPreload(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    moorline::test::shareTemporaryLayout();
    return RUN_ALL_TESTS();
}
