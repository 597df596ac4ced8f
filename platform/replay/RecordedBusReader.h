#pragma once

#include "platform/replay/RecordedDevice.h"

#include <optional>
#include <string>

namespace moorline {

// Decodes the recorded-bus JSON format (docs/recorded-bus.md). Input is untrusted: any
// malformed input gives nullopt and one line of explanation in *error.
class RecordedBusReader {
public:
    static std::optional<RecordedBus> read(const std::string& text, std::string* error);
    static std::optional<RecordedBus> readFile(const std::string& path, std::string* error);
};

} // namespace moorline
