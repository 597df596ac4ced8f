#pragma once

#include <string>
#include <string_view>

namespace moorline {

// The text with every byte that does not start a valid UTF-8 sequence replaced by U+FFFD, so
// that texts from devices, displays and peers can always be written as JSON or stored as text.
std::string validUtf8(std::string_view text);

} // namespace moorline
