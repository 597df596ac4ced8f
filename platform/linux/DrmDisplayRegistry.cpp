#include "platform/linux/DrmDisplayRegistry.h"

#include "common/AtomicFile.h"
#include "platform/linux/Edid.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace moorline {

namespace fs = std::filesystem;

namespace {

// "card0-HDMI-A-1" → "HDMI-A-1"; names without a card prefix are returned as they are.
std::string connectorType(const std::string& name) {
    const auto dash = name.find('-');
    if (name.rfind("card", 0) != 0 || dash == std::string::npos)
        return name;
    return name.substr(dash + 1);
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string readSmallFile(const fs::path& path, size_t maxBytes) {
    std::string bytes;
    if (!readWholeFile(path.string(), bytes, nullptr, maxBytes))
        return {};
    return bytes;
}

} // namespace

DrmDisplayRegistry::DrmDisplayRegistry(std::string sysfsRoot)
    : drmDirectory_(std::move(sysfsRoot) + "/class/drm") {}

std::int32_t DrmDisplayRegistry::signalTypeOfConnector(const std::string& connectorName) {
    const std::string type = connectorType(connectorName);
    if (startsWith(type, "VGA"))
        return 1;
    if (startsWith(type, "DVI"))
        return 2;
    if (startsWith(type, "HDMI"))
        return 8;
    if (startsWith(type, "DP") || startsWith(type, "eDP"))
        return 16;
    return 0;
}

bool DrmDisplayRegistry::isBuiltInConnector(const std::string& connectorName) {
    const std::string type = connectorType(connectorName);
    return startsWith(type, "eDP") || startsWith(type, "LVDS") || startsWith(type, "DSI");
}

std::uint32_t DrmDisplayRegistry::identityFor(const std::string& connector,
                                              const std::string& edid) {
    auto it = known_.find(connector);
    // A different display on the same connector is a new connection.
    if (it != known_.end() && it->second.edid == edid)
        return it->second.id;
    const std::uint32_t id = nextId_++;
    known_[connector] = Known{id, edid};
    return id;
}

std::optional<std::vector<DisplayConnection>> DrmDisplayRegistry::displayConnections() {
    std::error_code ec;
    if (!fs::is_directory(drmDirectory_, ec))
        return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(drmDirectory_, ec)) {
        const std::string name = entry.path().filename().string();
        // Connectors are "cardN-TYPE-M"; cards and render nodes have no status file.
        if (name.rfind("card", 0) == 0 && name.find('-') != std::string::npos)
            names.push_back(name);
    }
    if (ec)
        return std::nullopt;
    std::sort(names.begin(), names.end());

    std::vector<DisplayConnection> result;
    std::set<std::string> connected;
    for (const auto& name : names) {
        const fs::path dir = fs::path(drmDirectory_) / name;
        std::string status = readSmallFile(dir / "status", 64);
        while (!status.empty() && (status.back() == '\n' || status.back() == ' '))
            status.pop_back();
        if (status != "connected")
            continue;
        const std::string edid = readSmallFile(dir / "edid", 32768);
        const EdidInfo info =
            decodeEdid({reinterpret_cast<const std::uint8_t*>(edid.data()), edid.size()});
        DisplayConnection c;
        c.id = identityFor(name, edid);
        c.vendorID = info.manufacturerID;
        c.productID = info.productCode;
        c.serialID = static_cast<std::int32_t>(info.serialNumber);
        c.name = info.monitorName;
        c.path = dir.string();
        c.signalType = signalTypeOfConnector(name);
        c.manufacturer = info.manufacturerLetters;
        c.builtIn = isBuiltInConnector(name);
        result.push_back(std::move(c));
        connected.insert(name);
    }
    // Forget connectors that went away, so a later connection gets a new identity.
    std::erase_if(known_, [&](const auto& item) { return !connected.count(item.first); });
    return result;
}

std::vector<Screen> DrmDisplayRegistry::screens() {
    std::vector<Screen> screens;
    const auto connections = displayConnections();
    if (!connections)
        return screens;
    for (const auto& c : *connections) {
        Screen s;
        s.displayID = c.id;
        s.vendor = static_cast<std::uint32_t>(c.vendorID);
        s.model = static_cast<std::uint32_t>(c.productID);
        s.serial = static_cast<std::uint32_t>(c.serialID);
        s.builtIn = c.builtIn;
        // The kernel knows no desktop layout: the first connected output stands for the
        // main screen.
        s.main = screens.empty();
        screens.push_back(s);
    }
    return screens;
}

} // namespace moorline
