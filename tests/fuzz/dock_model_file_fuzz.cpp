// A model file of the dock database as arbitrary property-list bytes: parsed, turned into
// hardware-list entries and matched against a small dock-shaped bus.
#include "common/PropertyList.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/dock/MLVarnholtDockStation.h"

#include <cstdint>
#include <string_view>

using namespace moorline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once, on the first input, and const, so no input can change the bus the next one
    // meets. A location gains one hex digit per level: 0x02411000 lies below 0x02410000, which
    // lies below 0x02400000.
    static const MLBusDeviceList bus = [] {
        MLBusDeviceList devices;
        for (auto [vid, pid, location] : {std::tuple{0x045eu, 0x0900u, 0x02400000u},
                                          {0x045eu, 0x0902u, 0x02410000u},
                                          {0x045eu, 0x090cu, 0x02411000u},
                                          {0x045eu, 0x07c6u, 0x02420000u},
                                          {0x045eu, 0x0901u, 0x01400000u},
                                          {0x045eu, 0x0905u, 0x01440000u},
                                          {0x8086u, 0x15efu, 0x03000000u}})
            devices.push_back(std::make_shared<MLBusDevice>(vid, pid, location));
        return devices;
    }();
    const auto model =
        parsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
    // Bytes that are no property list end the run here, which is an ordinary outcome.
    if (!model)
        return 0;
    // A list that parsed may still yield no entries, and then nothing is matched. The result is
    // dropped: only a crash counts.
    if (const auto entries = MLVarnholtDockManager::reconstructHardwareList(*model))
        MLVarnholtDockManager::dockContainsInDevices(bus, *entries);
    return 0;
}
