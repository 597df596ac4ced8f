#pragma once

#include "common/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace moorline {

// Property lists (XML or binary) to and from JSON values (see PropertyListDocument, which also
// carries the original nodes through a rewrite). Dates become their ISO 8601 text,
// data becomes base64 text; everything else maps one to one. Input is untrusted: any bytes give
// a value or an error, never a crash.
std::optional<Json> parsePropertyList(std::string_view bytes, std::string* error = nullptr);
// XML property list of a JSON value (null values are left out of dictionaries and arrays).
std::optional<std::string> toXmlPropertyList(const Json& value, std::string* error = nullptr);

} // namespace moorline
