#pragma once

#include "common/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace moorline {

// What the dock monitor is doing, as one value: the monitor fills it, a publisher shows it to
// other programs (moorlinectl), which read it back. Texts are empty where a thing is unknown or
// absent; the JSON form writes null there.
struct MonitorStatus {
    struct Device {
        std::uint32_t vendor = 0;
        std::uint32_t product = 0;
        std::uint32_t location = 0;
        std::string name;
        bool operator==(const Device&) const = default;
    };

    // Why no dock is recognised (noDockReason).
    static constexpr const char* kGateOff = "gate-off";       // the application is not running
    static constexpr const char* kNoDatabase = "no-database"; // no dock model loaded
    static constexpr const char* kNoMatch = "no-match";       // the bus shows no known dock
    static constexpr const char* kNoAdapter = "no-adapter";   // a dock, but its adapter is missing

    // The log upload (upload).
    static constexpr const char* kUploadOff = "off";        // "AutoUploadLog" is off
    static constexpr const char* kUploadNoHost = "no-host"; // on, but "LogHost" is empty
    static constexpr const char* kUploadIdle = "idle";      // on; connects while docked
    static constexpr const char* kUploadConnecting = "connecting";
    static constexpr const char* kUploadConnected = "connected";
    static constexpr const char* kUploadUnreachable = "unreachable";

    std::string version;
    std::string installRoot;
    bool appLaunched = false; // the gate, "kUserDefaultsKeyIsAppLaunched"
    bool polling = false;     // whether the next tick does the dock work

    // The dock of the current session.
    std::string dockModel;
    std::string dockName; // its unique name
    std::vector<Device> dockDevices;
    std::string noDockReason; // empty while docked

    std::string wifiInterface;
    std::string wifiAddress;
    bool wifiDown = false; // taken down by the configuration last applied

    // The dock's Ethernet adapter, once listed.
    std::string dockInterface;
    std::string dockInterfaceAddress;          // its own hardware address
    bool linkActive = false;                   // the last observation found a link
    std::uint32_t observationsWithoutLink = 0; // consecutive, counted up to 5
    bool linkLive = false;                     // counts as linked (fewer than 5 without)
    bool addressCloned = false; // carries the Wi-Fi address by the configuration last applied

    std::string appliedConfiguration; // "config.json" as last applied (JSON text)

    std::string upload = kUploadOff;
    std::string uploadHost;
    std::uint16_t uploadPort = 0;
    std::string uploadUnreachableSince; // time stamp of the first failed attempt in a row
    std::string uploadError;            // why the last attempt failed or the connection ended
    std::uint32_t recordsWaiting = 0;   // in the event log file and queued for it

    std::string modelDatabaseDate;
    std::uint32_t models = 0; // model variants loaded

    std::string lastFault;     // the last line logged at warning priority or above
    std::string lastFaultTime; // its time stamp

    bool operator==(const MonitorStatus&) const = default;

    // The form moorlinectl prints for scripts.
    Json toJson() const;
};

} // namespace moorline
