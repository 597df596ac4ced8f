#pragma once

#include "common/Json.h"
#include "platform/replay/RecordedDevice.h"

#include <string>

namespace moorline {

// Encodes a recorded bus in the recorded-bus JSON format (docs/recorded-bus.md); what it
// writes reads back equal through RecordedBusReader.
class RecordedBusWriter {
public:
    static Json toJson(const RecordedBus& bus);
    static Json toJson(const RecordedDevice& device);
    // Pretty-printed, with a final newline.
    static std::string write(const RecordedBus& bus);
};

} // namespace moorline
