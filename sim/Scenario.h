#pragma once

#include "common/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace moorline {

// A simulator scenario: the machine's starting state and what happens at which tick. The file
// format is described in docs/simulator.md.
struct Scenario {
    struct Link {
        std::string device;
        std::string port;
        std::string address;
    };
    // One happening, before the tick it names. Its fields beyond "tick" and "event" stay in
    // the JSON form in which they came; the simulator reads the ones its kind uses.
    struct Event {
        int tick = 0;
        std::string kind;
        Json fields;
    };

    std::string description;
    int ticks = 0;
    Json settings = Json::object(); // written before the monitor starts
    Link wifi{"en0", "Wi-Fi", "a4:83:e7:11:22:33"};
    Link adapter{"en7", "USB 10/100/1000 LAN", "00:e0:4c:68:00:01"};
    std::optional<std::string> bus;    // recording of the dock; none: the sample dock
    std::optional<std::string> models; // model database installed at start; none: the sample
    std::vector<Event> events;         // by tick, in file order within a tick

    // None, with the reason in error, when the text is not a valid scenario.
    static std::optional<Scenario> fromText(const std::string& text, std::string* error);
    static std::optional<Scenario> fromFile(const std::string& path, std::string* error);

    // The kinds of event the simulator knows.
    static bool isKnownKind(const std::string& kind);
};

} // namespace moorline
