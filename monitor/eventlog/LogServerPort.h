#pragma once

#include "common/Json.h"

#include <cstdint>
#include <optional>

namespace moorline {

// The port of the "LogServerPort" setting: a number or a numeric text, taken as 16 bits (the
// way the upload client has always read it); 0 when the setting is missing or not a number.
std::uint16_t logServerPort(const std::optional<Json>& value);

} // namespace moorline
