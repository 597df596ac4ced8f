/*
 * Turns a MonitorStatus into the text people read and into the JSON subset about the dock. The
 * helpers at the top each word one part of the status (application, upload, adapter, devices), and
 * statusText() and dockText() put these parts together, sharing reasonText() for the case that no
 * dock is recognised. An empty text in the status means that there is nothing to show for that
 * part, so it is tested before the part is worded. Nothing is kept between calls.
 */
#include "tools/ctl/StatusReport.h"

#include "common/Nesting.h"
#include "common/SettingsKeys.h"

#include <cstdio>
#include <sstream>

namespace moorline {

namespace {

// digits is a minimum width: 0x5ac with 4 digits gives "05ac", while a longer value is printed in
// full. A 32-bit value needs at most 8 digits, so the buffer is large enough for the widths 4 and
// 8 used here.
std::string hex(std::uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*x", digits, value);
    return buffer;
}

// Only 1 takes the singular: "0 records", "1 record", "2 records".
std::string plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Values line up in column 15: "Dock:" gets ten spaces and "Dock adapter:" two. A label of 15
// characters or more would run straight into its value, so labels have to stay shorter.
void row(std::ostringstream& text, const char* label, const std::string& value) {
    text << label;
    for (std::size_t width = std::string(label).size(); width < 15; ++width)
        text << ' ';
    text << value << '\n';
}

// The polling part is worded separately from the application part, as the status holds them as two
// independent flags.
std::string gateText(const MonitorStatus& status) {
    std::string text = status.appLaunched ? "running" : "not running";
    text += std::string(" (") + kUserDefaultsKeyIsAppLaunched +
            (status.appLaunched ? " true)" : " false)");
    text += status.polling ? ", polling the bus" : ", not polling";
    return text;
}

// One sentence for each upload state, each ending with the number of records still waiting, so
// that a backlog shows even while uploading is off.
std::string uploadText(const MonitorStatus& status) {
    const std::string target = status.uploadHost + ":" + std::to_string(status.uploadPort);
    const std::string waiting = plural(status.recordsWaiting, "record", "records") + " waiting";
    const std::string& state = status.upload;
    if (state == MonitorStatus::kUploadOff)
        return std::string("off (") + kAutoUploadLog + " false), " + waiting;
    if (state == MonitorStatus::kUploadNoHost)
        return std::string("on, but no ") + kLogHost + " is set; " + waiting;
    if (state == MonitorStatus::kUploadConnecting)
        return "connecting to " + target + "; " + waiting;
    if (state == MonitorStatus::kUploadConnected)
        return "connected to " + target + "; " + waiting;
    if (state == MonitorStatus::kUploadUnreachable) {
        std::string text = target + " unreachable since " + status.uploadUnreachableSince;
        // The error is optional; without it the line goes straight from the time to the number of
        // waiting records.
        if (!status.uploadError.empty())
            text += " (" + status.uploadError + ")";
        return text + "; " + waiting;
    }
    // Reached by every state not compared above, so a newly added state is worded like this until
    // it gets a branch of its own.
    return "on, to " + target + " while a dock is present; " + waiting;
}

// Expects a listed adapter: both callers test dockInterface first, since an empty one would give a
// line that starts with blanks.
std::string adapterText(const MonitorStatus& status) {
    std::string text = status.dockInterface + " " + status.dockInterfaceAddress + ", ";
    if (status.linkActive)
        text += "link active";
    else
        text += "no link for " +
                plural(status.observationsWithoutLink, "observation", "observations") +
                (status.linkLive ? " (still counted as linked)" : "");
    if (status.addressCloned)
        text += ", carries the Wi-Fi address";
    return text;
}

// A device at location 0x100000 with vendor 0xab and product 1 is shown as "0x00100000
// 00ab:0001", followed by its name if it has one.
void deviceRows(std::ostringstream& text, const MonitorStatus& status) {
    for (const auto& device : status.dockDevices) {
        text << "  0x" << hex(device.location, 8) << "  " << hex(device.vendor, 4) << ':'
             << hex(device.product, 4);
        if (!device.name.empty())
            text << "  " << device.name;
        text << '\n';
    }
}

} // namespace

// The results are parts of a sentence without a full stop, because statusText() puts "none: "
// before them and dockText() adds the stop itself.
std::string StatusReport::reasonText(const MonitorStatus& status) {
    const std::string& reason = status.noDockReason;
    if (reason == MonitorStatus::kGateOff)
        return std::string("the menu-bar application is not running (") +
               kUserDefaultsKeyIsAppLaunched +
               " is false), so the monitor does not look at the "
               "USB bus";
    if (reason == MonitorStatus::kNoDatabase)
        return "no dock model database is loaded (see \"moorlinectl models\")";
    if (reason == MonitorStatus::kNoAdapter)
        return "dock " + status.dockModel +
               " is on the USB bus, but its Ethernet adapter is not listed yet; the session "
               "starts once it is";
    // The hint about the next arrival is added only when the monitor is not polling, as nothing
    // else in the text would then say when it looks again.
    if (reason == MonitorStatus::kNoMatch)
        return std::string("the last look at the USB bus found no known dock") +
               (status.polling ? "" : " (the next USB arrival makes the monitor look again)");
    // A reason not known here is shown as it came.
    return reason;
}

std::string StatusReport::appliedText(const std::string& configuration) {
    if (configuration.empty())
        return "none yet";
    const Json json = Nesting::parseJson(configuration);
    // Valid JSON of another kind, such as a list, is shown raw instead of being reported as
    // nothing applied.
    if (!json.is_object())
        return configuration;
    std::string text;
    for (const auto& [name, entry] : json.items()) {
        // The order of the tests matters: operator[] on a constant object needs the key to exist,
        // and get() throws when the value is not a text. An entry that fails a test is left out
        // and the others are still shown.
        if (!entry.is_object() || !entry.contains("action") || !entry["action"].is_string())
            continue;
        const std::string action = entry["action"].get<std::string>();
        std::string part = name + " " + action;
        // A "specify" without a text in "softMac" matches neither branch and keeps the plain form,
        // such as "en7 specify".
        if (action == "specify" && entry.contains("softMac") && entry["softMac"].is_string())
            part = name + " gets " + entry["softMac"].get<std::string>();
        else if (action == "original")
            part = name + " own address";
        text += (text.empty() ? "" : ", ") + part;
    }
    // Also covers an object that is empty or in which no entry had a usable action.
    return text.empty() ? "none yet" : text;
}

std::string StatusReport::statusText(const MonitorStatus& status) {
    std::ostringstream text;
    text << "Moorline monitor " << status.version << " (install root " << status.installRoot
         << ")\n";
    row(text, "Application:", gateText(status));
    // The dock name alone decides whether a dock counts as recognised; dockText() uses the same
    // test.
    if (!status.dockName.empty())
        row(text, "Dock:",
            status.dockName + " (model " + status.dockModel + ", " +
                plural(status.dockDevices.size(), "device", "devices") + ")");
    else
        row(text, "Dock:", "none: " + reasonText(status));
    if (status.wifiInterface.empty())
        row(text, "Wi-Fi:", "no Wi-Fi interface seen yet");
    else
        row(text, "Wi-Fi:",
            status.wifiInterface + " " + status.wifiAddress +
                (status.wifiDown ? ", taken down for the dock" : ""));
    row(text, "Dock adapter:", status.dockInterface.empty() ? "none listed" : adapterText(status));
    row(text, "Applied:", appliedText(status.appliedConfiguration));
    row(text, "Log upload:", uploadText(status));
    // The date and the count are worded independently, so "no database, 0 model variants loaded"
    // is a possible row.
    row(text, "Models:",
        (status.modelDatabaseDate.empty() ? std::string("no database")
                                          : "database of " + status.modelDatabaseDate) +
            ", " + plural(status.models, "model variant", "model variants") + " loaded");
    row(text, "Last fault:",
        status.lastFault.empty() ? "none" : status.lastFaultTime + " " + status.lastFault);
    return text.str();
}

std::string StatusReport::dockText(const MonitorStatus& status) {
    std::ostringstream text;
    if (status.dockName.empty()) {
        text << "No dock recognised: " << reasonText(status) << ".\n";
        // For this reason a dock model was found on the bus without becoming a recognised dock, so
        // its devices are worth listing.
        if (status.noDockReason == MonitorStatus::kNoAdapter) {
            text << "Devices of the dock (" << status.dockDevices.size() << "):\n";
            deviceRows(text, status);
        }
        return text.str();
    }
    text << "Dock " << status.dockName << " (model " << status.dockModel << ")\n";
    if (!status.dockInterface.empty())
        text << "Adapter: " << adapterText(status) << '\n';
    text << "Devices (" << status.dockDevices.size() << "), location and vendor:product:\n";
    deviceRows(text, status);
    return text.str();
}

// Copies whole values out of toJson(), so both JSON outputs agree on names and format. The keys
// listed here must exist there: reading a missing key of a constant object is undefined.
Json StatusReport::dockJson(const MonitorStatus& status) {
    const Json all = status.toJson();
    Json json = Json::object();
    for (const char* key :
         {"appLaunched", "polling", "dock", "noDockReason", "dockInterface", "modelDatabase"})
        json[key] = all[key];
    return json;
}

} // namespace moorline
