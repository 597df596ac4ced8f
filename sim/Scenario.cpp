#include "sim/Scenario.h"

#include "common/Nesting.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

namespace moorline {

namespace {

constexpr std::array kKinds = {
    std::string_view("dock-plug"),      std::string_view("dock-unplug"),
    std::string_view("link-up"),        std::string_view("link-down"),
    std::string_view("usb-plug"),       std::string_view("usb-unplug"),
    std::string_view("display-plug"),   std::string_view("display-unplug"),
    std::string_view("setting"),        std::string_view("notify"),
    std::string_view("app-launch"),     std::string_view("app-quit"),
    std::string_view("sleep"),          std::string_view("wake"),
    std::string_view("terminate"),      std::string_view("patch"),
    std::string_view("crash"),          std::string_view("adapter-plug"),
    std::string_view("adapter-replug"), std::string_view("wifi-external-up"),
    std::string_view("nm-restart"),     std::string_view("nm-reconnect"),
};

bool fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

bool readLink(const Json& scenario, const char* key, Scenario::Link& link, std::string* error) {
    const auto it = scenario.find(key);
    if (it == scenario.end())
        return true;
    if (!it->is_object())
        return fail(error, std::string("\"") + key + "\" must be an object");
    for (auto [field, target] : {std::pair{"device", &link.device}, std::pair{"port", &link.port},
                                 std::pair{"address", &link.address}}) {
        const auto value = it->find(field);
        if (value == it->end())
            continue;
        if (!value->is_string() || value->get<std::string>().empty())
            return fail(error, std::string("\"") + key + "." + field + "\" must be a text");
        *target = value->get<std::string>();
    }
    return true;
}

} // namespace

bool Scenario::isKnownKind(const std::string& kind) {
    return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

std::optional<Scenario> Scenario::fromText(const std::string& text, std::string* error) {
    const Json json = Nesting::parseJson(text);
    if (json.is_discarded() || !json.is_object()) {
        fail(error, "a scenario is a JSON object");
        return std::nullopt;
    }
    Scenario scenario;
    if (const auto it = json.find("description"); it != json.end() && it->is_string())
        scenario.description = it->get<std::string>();
    if (const auto it = json.find("settings"); it != json.end()) {
        if (!it->is_object()) {
            fail(error, "\"settings\" must be an object");
            return std::nullopt;
        }
        scenario.settings = *it;
    }
    for (auto [key, target] :
         {std::pair{"bus", &scenario.bus}, std::pair{"models", &scenario.models}}) {
        const auto it = json.find(key);
        if (it == json.end())
            continue;
        if (!it->is_string()) {
            fail(error, std::string("\"") + key + "\" must be a file name");
            return std::nullopt;
        }
        *target = it->get<std::string>();
    }
    if (!readLink(json, "wifi", scenario.wifi, error) ||
        !readLink(json, "adapter", scenario.adapter, error))
        return std::nullopt;

    const auto events = json.find("events");
    if (events == json.end() || !events->is_array()) {
        fail(error, "\"events\" must be an array");
        return std::nullopt;
    }
    int lastTick = 0;
    for (const Json& entry : *events) {
        const auto tick = entry.is_object() ? entry.find("tick") : entry.end();
        const auto kind = entry.is_object() ? entry.find("event") : entry.end();
        if (tick == entry.end() || !tick->is_number_integer() || tick->get<long long>() < 1 ||
            tick->get<long long>() > 1000000) {
            fail(error, "every event needs a \"tick\" from 1 to 1000000: " + entry.dump());
            return std::nullopt;
        }
        if (kind == entry.end() || !kind->is_string() || !isKnownKind(kind->get<std::string>())) {
            fail(error, "unknown or missing \"event\": " + entry.dump());
            return std::nullopt;
        }
        scenario.events.push_back({tick->get<int>(), kind->get<std::string>(), entry});
        lastTick = std::max(lastTick, tick->get<int>());
    }
    std::stable_sort(scenario.events.begin(), scenario.events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });

    scenario.ticks = lastTick;
    if (const auto it = json.find("ticks"); it != json.end()) {
        if (!it->is_number_integer() || it->get<long long>() < lastTick ||
            it->get<long long>() > 1000000) {
            fail(error, "\"ticks\" must be a whole number, at least the last event's tick");
            return std::nullopt;
        }
        scenario.ticks = it->get<int>();
    }
    return scenario;
}

std::optional<Scenario> Scenario::fromFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, "cannot read " + path);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return fromText(text.str(), error);
}

} // namespace moorline
