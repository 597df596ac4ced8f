// Arbitrary bytes as a display's EDID.
#include "platform/linux/Edid.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto info = moorline::decodeEdid({data, size});
    // Storing to a volatile keeps the decoded sizes in use, so the compiler cannot discard them.
    volatile size_t sink = info.monitorName.size() + info.serialText.size();
    (void)sink;
    return 0;
}
