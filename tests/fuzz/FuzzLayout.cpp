// Every fuzz target's set-up: code that reaches the shared paths finds a temporary layout, never
// the machine's own. libFuzzer calls this before the first input; the corpus replay does too.
#include "tests/support/SharedLayout.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    moorline::test::shareTemporaryLayout();
    return 0;
}
