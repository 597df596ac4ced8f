// The recorded-bus reader over arbitrary text; what it accepts must write back and read back
// equal.
#include "platform/replay/RecordedBusReader.h"
#include "platform/replay/RecordedBusWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace moorline;
    std::string error;
    auto bus =
        RecordedBusReader::read(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!bus)
        return 0;
    auto again = RecordedBusReader::read(RecordedBusWriter::write(*bus), &error);
    if (!again || !(*again == *bus))
        std::abort();
    return 0;
}
