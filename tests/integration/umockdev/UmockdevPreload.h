#pragma once

namespace moorline::testing {

// Programs that build umockdev testbeds in their own process need umockdev's preloaded
// library. Run outside the mock environment, this starts the program again through
// umockdev-wrapper and does not return; inside it, it returns at once. ctest, gtest's test
// listing and a plain run from the shell all work that way.
void runWithUmockdevPreload(int argc, char** argv);

} // namespace moorline::testing
