/*
 * Builds the JSON tree for a recorded bus and prints it. write calls toJson for the bus, which
 * calls toJson for each device. The small helpers choose between the two forms the reader accepts:
 * a bare value for success, an object with a status for failure.
 */
#include "platform/replay/RecordedBusWriter.h"

#include "platform/replay/RecordedFormat.h"

namespace moorline {

namespace {

using recordedformat::hexBytes;
using recordedformat::hexNumber;

Json statusJson(IOReturn status) {
    return hexNumber(status, 8);
}

// hexDigits of 0 gives a plain JSON number; otherwise it is the least width of a hex string, so
// with 4 the value 0x103 becomes "0x0103" and 0x12345 stays whole. A failed entry loses its value,
// so it reads back equal only if that value was zero, as RecordingUsbDevice leaves it.
template <class T> Json valueJson(const RecordedValue<T>& value, int hexDigits) {
    if (value.status != kIOReturnSuccess)
        return Json{{"status", statusJson(value.status)}};
    if (hexDigits > 0)
        return hexNumber(value.value, hexDigits);
    return value.value;
}

// A failed answer keeps its bytes, since a request can fail after delivering data.
Json answerJson(const RecordedAnswer& answer) {
    if (answer.status == kIOReturnSuccess)
        return hexBytes(answer.data);
    return Json{{"data", hexBytes(answer.data)}, {"status", statusJson(answer.status)}};
}

} // namespace

Json RecordedBusWriter::toJson(const RecordedDevice& device) {
    Json configs = Json::array();
    for (const auto& config : device.configurationDescriptors)
        configs.push_back(answerJson(config));
    Json requests = Json::object();
    for (const auto& [key, answer] : device.requests)
        requests[key.text()] = answerJson(answer);
    Json json = {{"name", device.name},
                 {"locationID", valueJson(device.locationID, 8)},
                 {"speed", valueJson(device.speed, 0)},
                 {"address", valueJson(device.address, 0)},
                 {"portInfo", valueJson(device.portInfo, 4)},
                 {"numberOfConfigurations", valueJson(device.numberOfConfigurations, 0)},
                 {"currentConfiguration", valueJson(device.currentConfiguration, 0)},
                 {"configurationDescriptors", std::move(configs)},
                 {"requests", std::move(requests)}};
    // Left out on success, because the reader takes a missing field as success.
    if (device.openStatus != kIOReturnSuccess)
        json["open"] = statusJson(device.openStatus);
    if (device.suspendStatus != kIOReturnSuccess)
        json["suspend"] = statusJson(device.suspendStatus);
    if (device.closeStatus != kIOReturnSuccess)
        json["close"] = statusJson(device.closeStatus);
    return json;
}

Json RecordedBusWriter::toJson(const RecordedBus& bus) {
    Json devices = Json::array();
    for (const auto& device : bus.devices)
        devices.push_back(toJson(device));
    return Json{{"version", bus.version}, {"devices", std::move(devices)}};
}

std::string RecordedBusWriter::write(const RecordedBus& bus) {
    // Device names come from devices: invalid UTF-8 is replaced rather than refused.
    return toJson(bus).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace moorline
