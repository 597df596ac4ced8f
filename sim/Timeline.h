#pragma once

#include "common/Json.h"
#include "sim/Scenario.h"
#include "sim/SimNetwork.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace moorline {

class MLConfigurationManager;
class MLPaths;
class RecordingNetworkTools;

// The readable account of a simulation: one line per scenario event and one per thing the
// monitor did (session start and end, polling on and off, Wi-Fi down and up, address cloned and
// restored, each event record written, the dock flag, "config.json" rewritten). It learns what the
// monitor did by comparing the machine's state after every step with the state before, so it
// reports outcomes rather than intentions. Every observed state is also kept for "simulation.json".
//
// Event records are learnt from the recorder as it writes them, so that a record the upload
// client sends and removes within the same tick is shown too, and an observation costs the
// same however many records wait in the log.
class Timeline {
public:
    Timeline(std::ostream& out, MLConfigurationManager& settings, MLPaths& paths,
             RecordingNetworkTools& tools, SimNetwork& network, Scenario::Link wifi,
             Scenario::Link adapter);
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    void event(int tick, const std::string& text);
    // Reports what changed since the last observation and keeps the state of this tick.
    // polling: whether the monitor's polling gate is open (the next tick does dock work).
    void observe(int tick, const char* phase, bool polling);

    // The observed states, one per observation: tick, phase ("event": right after a scenario
    // event, "tick": after the monitor's tick), Wi-Fi, adapter address, dock flag, session
    // name, config.json, number of records, polling gate.
    const Json& states() const { return states_; }

private:
    void line(int tick, const std::string& text);
    std::string describeChange(const std::string& change) const;

    std::ostream& out_;
    MLConfigurationManager& settings_;
    MLPaths& paths_;
    RecordingNetworkTools& tools_;
    SimNetwork& network_;
    Scenario::Link wifi_;
    Scenario::Link adapter_;

    std::size_t changesSeen_ = 0;
    std::string session_;
    bool dockExists_ = false;
    bool polling_ = true; // the monitor polls on its first tick
    Json config_;
    Json recordsWritten_ = Json::array(); // since the last observation
    Json states_ = Json::array();
};

} // namespace moorline
