#include "common/PropertyList.h"

#include "common/PropertyListDocument.h"

namespace moorline {

std::optional<Json> parsePropertyList(std::string_view bytes, std::string* error) {
    auto document = PropertyListDocument::parse(bytes, error);
    if (!document)
        return std::nullopt;
    return document->value();
}

std::optional<std::string> toXmlPropertyList(const Json& value, std::string* error) {
    return PropertyListDocument().toXml(value, error);
}

} // namespace moorline
