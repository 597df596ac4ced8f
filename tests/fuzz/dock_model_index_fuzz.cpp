// The index file of the dock model database as arbitrary bytes: split into its lines, with the
// checks that explain an index that loads nothing.
#include "monitor/dock/MLModelIndex.h"

#include <cstdint>
#include <string>

using namespace moorline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MLModelIndex index(std::string(reinterpret_cast<const char*>(data), size));
    static_cast<void>(index.hasDate());
    static_cast<void>(index.hasBareCarriageReturns());
    for (const auto& line : index.modelLines()) {
        // Numbering starts after the date line, and no "\r" survives in a name.
        if (line.number < 2 || line.text.find('\r') != std::string::npos)
            __builtin_trap();
        static_cast<void>(MLModelIndex::isModelBaseName(line.text));
    }
    return 0;
}
