#include "sim/Timeline.h"

#include "common/MLConfigurationManager.h"
#include "common/MLMacAddress.h"
#include "common/MLPaths.h"
#include "common/Nesting.h"
#include "common/SettingsKeys.h"
#include "monitor/dock/MLVarnholtDockStation.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "monitor/eventlog/MLLogItem.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "sim/RecordingNetworkTools.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace moorline {

namespace {

std::string sanitized(const std::string& address) {
    std::string out;
    for (char c : address) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

Json readJsonFile(const std::optional<std::string>& path) {
    if (!path)
        return nullptr;
    std::ifstream in(*path);
    if (!in)
        return nullptr;
    std::stringstream text;
    text << in.rdbuf();
    return Nesting::parseJson(text.str());
}

// The fields worth a glance, in the order a reader wants them.
std::string describeRecord(const Json& record) {
    std::string text;
    for (const char* key : {"Type", "Connected", "Description", "Device_Info", "VID", "PID",
                            "Distinct_ID", "Unique_Dock_Name"}) {
        const auto it = record.find(key);
        if (it != record.end() && it->is_string())
            text += std::string(text.empty() ? "" : ", ") + key + "=" + it->get<std::string>();
    }
    return text;
}

} // namespace

Timeline::Timeline(std::ostream& out, MLConfigurationManager& settings, MLPaths& paths,
                   RecordingNetworkTools& tools, SimNetwork& network, Scenario::Link wifi,
                   Scenario::Link adapter)
    : out_(out), settings_(settings), paths_(paths), tools_(tools), network_(network),
      wifi_(std::move(wifi)), adapter_(std::move(adapter)) {
    MLLogRecorder::sharedInstance().setWriteObserver([this](const Json& records) {
        recordsWritten_.insert(recordsWritten_.end(), records.begin(), records.end());
    });
}

Timeline::~Timeline() {
    MLLogRecorder::sharedInstance().setWriteObserver(nullptr);
}

void Timeline::line(int tick, const std::string& text) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "[tick %3d] ", tick);
    out_ << prefix << text << "\n";
    out_.flush();
}

void Timeline::event(int tick, const std::string& text) {
    line(tick, "> " + text);
}

std::string Timeline::describeChange(const std::string& change) const {
    const auto space = change.find(' ');
    const std::string device = change.substr(0, space);
    const std::string rest = change.substr(space + 1);
    const bool isWifi = device == wifi_.device;
    if (rest.rfind("up", 0) == 0 || rest.rfind("down", 0) == 0) {
        const std::string what = rest.rfind("up", 0) == 0 ? "up" : "down";
        return std::string(isWifi ? "Wi-Fi " : "interface ") + what + " (" + device + ")" +
               rest.substr(what.size());
    }
    if (rest.rfind("ether ", 0) == 0) {
        const std::string address = rest.substr(6, rest.find(' ', 6) - 6);
        const std::string tail = rest.substr(6 + address.size());
        if (device == adapter_.device && sanitized(address) == sanitized(adapter_.address))
            return "address restored: " + device + " carries its own " + address + tail;
        return "address cloned: " + device + " carries " + address + tail;
    }
    return change;
}

void Timeline::observe(int tick, const char* phase, bool polling) {
    const auto& changes = tools_.changes();
    for (; changesSeen_ < changes.size(); ++changesSeen_)
        line(tick, describeChange(changes[changesSeen_]));

    const auto station = MLLogRecorder::sharedInstance().dockStation();
    const std::string session = station ? station->uniqueDockStation().value_or("(unnamed)") : "";
    if (session != session_) {
        if (!session_.empty())
            line(tick, "session end: " + session_);
        if (!session.empty())
            line(tick, "session start: " + session);
        session_ = session;
    }

    if (polling != polling_) {
        line(tick, polling ? "polling on" : "polling off");
        polling_ = polling;
    }

    const bool dockExists = settings_.boolForKey(kUserDefaultsKeyIsDockExists);
    if (dockExists != dockExists_) {
        line(tick, std::string(kUserDefaultsKeyIsDockExists) + (dockExists ? " true" : " false"));
        dockExists_ = dockExists;
    }

    const Json config = readJsonFile(paths_.configFile());
    if (config != config_) {
        line(tick,
             "config.json written: " + (config.is_discarded() ? "(unreadable)" : config.dump()));
        config_ = config;
    }

    for (const Json& record : recordsWritten_)
        line(tick, "event record " + std::to_string(MLLogItem::pkOfDictionary(record)) +
                       " written: " + describeRecord(record));
    recordsWritten_ = Json::array();
    const std::size_t recordCount = MLEventLogFile::sharedInstance().recordCount().value_or(0);

    const SimNetwork::State state = network_.state();
    states_.push_back(
        {{"tick", tick},
         {"phase", phase},
         {"wifiUp", state.wifiUp},
         {"adapterAddress", state.adapterAddress ? Json(*state.adapterAddress) : Json(nullptr)},
         {"dockExists", dockExists},
         {"session", session},
         {"config", config.is_discarded() ? Json(nullptr) : config},
         {"records", recordCount},
         {"polling", polling}});
}

} // namespace moorline
