// GoogleTest main of the test programs: the shared paths get a temporary layout first.
#include "tests/support/SharedLayout.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    moorline::test::shareTemporaryLayout();
    return RUN_ALL_TESTS();
}
