// Property lists come from files anyone could have edited (settings, models): any bytes must
// give a value or an error, and a value must convert back to XML, also when a rewrite keeps
// the nodes it read (unchanged) or mixes them with changed values.
#include "common/PropertyList.h"
#include "common/PropertyListDocument.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto value = moorline::parsePropertyList(bytes)) {
        if (value->is_object() || value->is_array())
            moorline::toXmlPropertyList(*value);
    }
    if (const auto document = moorline::PropertyListDocument::parse(bytes)) {
        moorline::Json changed = document->value();
        if (changed.is_object())
            changed["EnableAutoSwitch"] = false;
        else if (changed.is_array())
            changed.push_back("\x01\xff");
        document->toXml(document->value());
        document->toXml(changed);
    }
    return 0;
}
