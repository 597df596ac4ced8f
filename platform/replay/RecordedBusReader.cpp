/*
 * Turns recording text into a RecordedBus, or into nullopt and one message. readFile loads the
 * text and hands it to read, which parses the JSON, checks the version and runs readDevice on the
 * entries of the devices array in turn. The helpers return false on failure, and the first message
 * lands in a Context that read copies out at the end. One bad device rejects the whole bus, so a
 * caller gets a complete result or none. Members with names not looked up here are ignored.
 */
#include "platform/replay/RecordedBusReader.h"

#include "common/Json.h"
#include "common/Nesting.h"
#include "platform/replay/RecordedFormat.h"

#include <fstream>
#include <limits>
#include <sstream>

namespace moorline {

namespace {

using recordedformat::parseHexBytes;
using recordedformat::parseNumber;

// Collects the first error; every parse step below stops at the first failure.
struct Context {
    std::string error;
    bool fail(std::string message) {
        if (error.empty())
            error = std::move(message);
        return false;
    }
};

// Takes an unsigned JSON number or a string that parseNumber accepts, so 18 and "0x12" give the
// same result. Negative numbers, fractions and other JSON types are refused. out may already hold
// an oversized number when this returns false, so use it only after true.
bool readNumber(const Json& value, std::uint64_t maximum, std::uint64_t& out) {
    if (value.is_number_unsigned()) {
        out = value.get<std::uint64_t>();
        return out <= maximum;
    }
    if (value.is_string()) {
        auto parsed = parseNumber(value.get_ref<const std::string&>(), maximum);
        if (!parsed)
            return false;
        out = *parsed;
        return true;
    }
    return false;
}

bool readStatus(const Json& value, IOReturn& status) {
    std::uint64_t number = 0;
    if (!readNumber(value, std::numeric_limits<IOReturn>::max(), number))
        return false;
    status = static_cast<IOReturn>(number);
    return true;
}

// A number, or {"status": code} for a query that failed.
template <class T>
bool readValue(const Json& device, const char* key, RecordedValue<T>& out, Context& context,
               const std::string& where, bool required) {
    auto found = device.find(key);
    if (found == device.end()) {
        if (required)
            return context.fail(where + ": missing \"" + key + "\"");
        // An optional query left out of the file reads as one that failed, not as a real value of
        // zero.
        out.status = kIOReturnNotResponding;
        return true;
    }
    if (found->is_object()) {
        // A success code is refused here because the object form carries no value to go with it.
        auto status = found->find("status");
        if (status == found->end() || !readStatus(*status, out.status) ||
            out.status == kIOReturnSuccess)
            return context.fail(where + ": \"" + key + "\" needs a failure \"status\"");
        return true;
    }
    std::uint64_t number = 0;
    // The limit comes from the field's type, so 256 for a std::uint8_t is an error and the cast
    // below cannot turn it into 0.
    if (!readNumber(*found, std::numeric_limits<T>::max(), number))
        return context.fail(where + ": \"" + key + "\" is not a number in range");
    out.status = kIOReturnSuccess;
    out.value = static_cast<T>(number);
    return true;
}

// "hex bytes", or {"data": "hex bytes", "status": code}.
bool readAnswer(const Json& value, RecordedAnswer& answer, Context& context,
                const std::string& where) {
    // Points at the value itself for the short form and moves to its "data" member for the object
    // form, so both share the hex parsing below.
    const Json* data = &value;
    if (value.is_object()) {
        auto status = value.find("status");
        if (status != value.end() && !readStatus(*status, answer.status))
            return context.fail(where + ": bad \"status\"");
        auto found = value.find("data");
        // An object with no "data" is accepted as an answer of zero bytes; without "status"
        // either, it keeps the success default.
        if (found == value.end()) {
            answer.data.clear();
            return true;
        }
        data = &*found;
    }
    if (!data->is_string())
        return context.fail(where + ": data must be a string of hex bytes");
    auto bytes = parseHexBytes(data->get_ref<const std::string&>());
    if (!bytes)
        return context.fail(where + ": data is not hex bytes");
    answer.data = std::move(*bytes);
    return true;
}

// A missing field leaves the success default in place, which matches the writer: it puts these
// fields out only for failures.
bool readStatusField(const Json& device, const char* key, IOReturn& status, Context& context,
                     const std::string& where) {
    auto found = device.find(key);
    if (found == device.end())
        return true;
    if (!readStatus(*found, status))
        return context.fail(where + ": bad \"" + key + "\"");
    return true;
}

bool readDevice(const Json& json, RecordedDevice& device, Context& context,
                const std::string& where) {
    if (!json.is_object())
        return context.fail(where + ": not an object");
    if (auto name = json.find("name"); name != json.end()) {
        if (!name->is_string())
            return context.fail(where + ": \"name\" must be a string");
        device.name = name->get<std::string>();
    }
    // The chain stops at the first failure. Of these five, only currentConfiguration may be
    // absent.
    if (!readValue(json, "locationID", device.locationID, context, where, true) ||
        !readValue(json, "speed", device.speed, context, where, true) ||
        !readValue(json, "address", device.address, context, where, true) ||
        !readValue(json, "portInfo", device.portInfo, context, where, true) ||
        !readValue(json, "currentConfiguration", device.currentConfiguration, context, where,
                   false))
        return false;

    if (auto configs = json.find("configurationDescriptors"); configs != json.end()) {
        if (!configs->is_array())
            return context.fail(where + ": \"configurationDescriptors\" must be an array");
        // The position in the array is the configuration index, so a failed descriptor needs its
        // own entry with a status to keep later ones in place.
        for (std::size_t i = 0; i < configs->size(); ++i) {
            RecordedAnswer answer;
            if (!readAnswer((*configs)[i], answer, context,
                            where + " configuration " + std::to_string(i)))
                return false;
            device.configurationDescriptors.push_back(std::move(answer));
        }
    }
    // An explicit count is taken as it stands and is not compared with the array, so the two can
    // differ.
    if (json.contains("numberOfConfigurations")) {
        if (!readValue(json, "numberOfConfigurations", device.numberOfConfigurations, context,
                       where, true))
            return false;
    } else {
        auto count = device.configurationDescriptors.size();
        // The count must fit std::uint8_t: 256 descriptors would be cast to 0.
        if (count > 255)
            return context.fail(where + ": too many configuration descriptors");
        device.numberOfConfigurations.value = static_cast<std::uint8_t>(count);
    }

    if (auto requests = json.find("requests"); requests != json.end()) {
        if (!requests->is_object())
            return context.fail(where + ": \"requests\" must be an object");
        for (const auto& [text, value] : requests->items()) {
            auto key = RecordedRequestKey::fromText(text);
            if (!key)
                return context.fail(where + ": \"" + text + "\" is not a request key");
            RecordedAnswer answer;
            if (!readAnswer(value, answer, context, where + " request \"" + text + "\""))
                return false;
            // Keys compare by their parsed fields, so two spellings that differ just in hex case
            // are one entry and the one visited later wins.
            device.requests[*key] = std::move(answer);
        }
    }
    return readStatusField(json, "open", device.openStatus, context, where) &&
           readStatusField(json, "suspend", device.suspendStatus, context, where) &&
           readStatusField(json, "close", device.closeStatus, context, where);
}

} // namespace

std::optional<RecordedBus> RecordedBusReader::read(const std::string& text, std::string* error) {
    Context context;
    // The lambda gives every early return one common exit, where the message is copied to error if
    // the caller passed a pointer. On success *error is left untouched.
    auto result = [&]() -> std::optional<RecordedBus> {
        Json json = Nesting::parseJson(text);
        if (json.is_discarded()) {
            context.fail("not valid JSON");
            return std::nullopt;
        }
        if (!json.is_object()) {
            context.fail("the recording must be a JSON object");
            return std::nullopt;
        }
        RecordedBus bus;
        auto version = json.find("version");
        std::uint64_t number = 0;
        // The wide limit lets a small unknown version through to the next check: 2 is reported as
        // unsupported, 2000000 as bad.
        if (version == json.end() || !readNumber(*version, 1000000, number)) {
            context.fail("missing or bad \"version\"");
            return std::nullopt;
        }
        if (number != RecordedBus::kVersion) {
            context.fail("unsupported recording version " + std::to_string(number));
            return std::nullopt;
        }
        bus.version = static_cast<int>(number);
        auto devices = json.find("devices");
        if (devices == json.end() || !devices->is_array()) {
            context.fail("missing \"devices\" array");
            return std::nullopt;
        }
        for (std::size_t i = 0; i < devices->size(); ++i) {
            RecordedDevice device;
            if (!readDevice((*devices)[i], device, context, "device " + std::to_string(i)))
                return std::nullopt;
            bus.devices.push_back(std::move(device));
        }
        return bus;
    }();
    if (!result && error)
        *error = context.error;
    return result;
}

std::optional<RecordedBus> RecordedBusReader::readFile(const std::string& path,
                                                       std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        if (error)
            *error = "cannot read " + path;
        return std::nullopt;
    }
    // read gets a local string even when error is null, and its message is prefixed with the path.
    std::string detail;
    auto bus = read(text.str(), &detail);
    if (!bus && error)
        *error = path + ": " + detail;
    return bus;
}

} // namespace moorline
