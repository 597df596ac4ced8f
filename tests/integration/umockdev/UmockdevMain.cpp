// main of the tests that need umockdev's preloaded library.
#include "tests/integration/umockdev/UmockdevPreload.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    moorline::testing::runWithUmockdevPreload(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
