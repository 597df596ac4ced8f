#include "monitor/dock/GenericDevices.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <utility>

namespace moorline {

namespace {

// Chip makers whose IDs stay on the chip in every product built with it: a dock maker's
// product string on such a chip (Realtek hubs reading "Dell dock") does not make it the
// dock's own.
constexpr std::array kChipMakers = {
    0x1D6Bu, // Linux Foundation: root hubs
    0x2109u, // VIA Labs: VL81x/VL82x hubs, billboards
    0x0BDAu, // Realtek: RTS54xx hubs, RTL815x Ethernet, audio codecs
    0x05E3u, // Genesys Logic: GL850G, GL3523 hubs
    0x1A40u, // Terminus Technology: hubs
    0x1D5Cu, // Fresco Logic: hubs
    0x8087u, // Intel: Thunderbolt 4 hubs
    0x0B95u, // ASIX: AX88179 Ethernet
    0x0451u, // Texas Instruments: USB-PD controllers
    0x0424u, // Microchip (SMSC): hubs
    0x17E9u, // DisplayLink: video controllers
};

// Devices with a dock maker's vendor ID that are found outside its docks.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 2> kNotDocks = {{
    {0x17EF, 0x609B}, // Lenovo keyboard and mouse receiver
    {0x17EF, 0x1005}, // Lenovo hub inside keyboards
}};

std::span<const MLHardwareRecord> lookedFor(const MLHardwareEntry& entry) {
    const size_t start = entry.isThunderbolt ? 1 : 0;
    if (entry.records.size() <= start)
        return {};
    return std::span(entry.records).subspan(start);
}

} // namespace

bool GenericDevices::isGeneric(std::uint32_t vendor, std::uint32_t product) {
    return std::find(kChipMakers.begin(), kChipMakers.end(), vendor) != kChipMakers.end() ||
           std::find(kNotDocks.begin(), kNotDocks.end(), std::pair{vendor, product}) !=
               kNotDocks.end();
}

bool GenericDevices::holdsOnlyGenericDevices(const MLHardwareEntry& entry) {
    const auto records = lookedFor(entry);
    return !records.empty() && std::all_of(records.begin(), records.end(), [](const auto& r) {
        return isGeneric(r.vendor, r.product);
    });
}

std::string GenericDevices::devicesText(const MLHardwareEntry& entry) {
    constexpr size_t kShown = 6;
    const auto records = lookedFor(entry);
    std::string text;
    for (size_t i = 0; i < records.size() && i < kShown; ++i) {
        char id[24];
        std::snprintf(id, sizeof id, "%s%04x:%04x", i ? ", " : "", records[i].vendor & 0xFFFFu,
                      records[i].product & 0xFFFFu);
        text += id;
    }
    if (records.size() > kShown)
        text += ", ...";
    return text;
}

} // namespace moorline
