#pragma once

#include <nlohmann/json.hpp>

namespace moorline {
// Property-list and JSON dictionaries and arrays are held as JSON values throughout.
using Json = nlohmann::json;
} // namespace moorline
