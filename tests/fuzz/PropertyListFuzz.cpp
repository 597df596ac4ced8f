// Property lists come from files anyone could have edited (settings, models): any bytes must
// give a value or an error, and a value must convert back to XML.
#include "common/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto value = moorline::parsePropertyList(bytes)) {
        if (value->is_object() || value->is_array())
            moorline::toXmlPropertyList(*value);
    }
    return 0;
}
