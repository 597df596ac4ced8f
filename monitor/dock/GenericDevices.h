#pragma once

#include "monitor/dock/MLHardwareEntry.h"

#include <cstdint>
#include <string>

namespace moorline {

// Tells the chips that hubs, dongles and docks of every make carry from devices that only one
// dock maker's docks carry. A model whose tree holds nothing but generic chips names a dock
// wherever an ordinary hub with the same chips is plugged in: a model needs at least one device
// of its own (the dock maker's vendor ID on a dock's product), and generic chips belong in it
// only beside such a device.
class GenericDevices {
public:
    // The chip makers' IDs (hubs, Ethernet, audio, billboard, power and video controllers,
    // whatever the product string says) and the few devices of dock makers that are not docks.
    static bool isGeneric(std::uint32_t vendor, std::uint32_t product);

    // Whether every device of the variant that is looked for on the bus is generic. The first
    // node of a Thunderbolt variant stands for the controller and is not counted.
    static bool holdsOnlyGenericDevices(const MLHardwareEntry& entry);

    // The variant's devices as "vvvv:pppp" texts, comma-separated, the first few of them.
    static std::string devicesText(const MLHardwareEntry& entry);
};

} // namespace moorline
