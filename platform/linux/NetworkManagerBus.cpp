#include "platform/linux/NetworkManagerBus.h"

#include "common/RVLog.h"

#include <sdbus-c++/sdbus-c++.h>

#include <map>
#include <poll.h>

namespace moorline {

namespace {

using Properties = std::map<std::string, sdbus::Variant>;
using Settings = std::map<std::string, Properties>;

constexpr const char* kRootPath = "/org/freedesktop/NetworkManager";
constexpr const char* kSettingsPath = "/org/freedesktop/NetworkManager/Settings";
constexpr const char* kManagerInterface = "org.freedesktop.NetworkManager";
constexpr const char* kDeviceInterface = "org.freedesktop.NetworkManager.Device";
constexpr const char* kActiveInterface = "org.freedesktop.NetworkManager.Connection.Active";
constexpr const char* kSettingsInterface = "org.freedesktop.NetworkManager.Settings";
constexpr const char* kProfileInterface = "org.freedesktop.NetworkManager.Settings.Connection";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kEthernetSetting = "802-3-ethernet";
constexpr const char* kAssignedAddress = "assigned-mac-address";

// Update2 flags: change the profile in memory only, and leave the active device alone.
constexpr std::uint32_t kUpdateInMemory = 0x2;
constexpr std::uint32_t kUpdateNoReapply = 0x40;
// Active connection state flag: NetworkManager took over a link configured by someone else.
constexpr std::uint32_t kActivationExternal = 0x80;

// A call that NetworkManager does not answer in this time has failed.
constexpr std::uint64_t kCallTimeoutMicroseconds = 3'000'000;

// Device properties whose change may mean that what the monitor applied no longer holds.
constexpr const char* kWatchedProperties[] = {"State", "Managed", "HwAddress", "InterfaceFlags",
                                              "ActiveConnection"};

std::string reasonOf(const sdbus::Error& e) {
    return e.getMessage().empty() ? e.what() : e.getMessage();
}

bool fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

template <class T> std::optional<T> valueOf(const Properties& properties, const char* key) {
    const auto it = properties.find(key);
    if (it == properties.end() || !it->second.containsValueOfType<T>())
        return std::nullopt;
    return it->second.get<T>();
}

} // namespace

std::unique_ptr<NetworkManagerBus> NetworkManagerBus::connectSystemBus(std::string* error) {
    try {
        return std::unique_ptr<NetworkManagerBus>(new NetworkManagerBus());
    } catch (const sdbus::Error& e) {
        fail(error, reasonOf(e));
        return nullptr;
    }
}

NetworkManagerBus::NetworkManagerBus()
    : connection_([] { return sdbus::createSystemBusConnection(); }) {
    connection_.setPresenceHandler([this](bool connected) {
        changed_ = changed_ || connected;
        appeared_ = appeared_ || connected;
    });
    connection_.attach({[this] {
                            connection_->setMethodCallTimeout(kCallTimeoutMicroseconds);
                            subscribe();
                        },
                        [this] { matches_.clear(); }});
}

NetworkManagerBus::~NetworkManagerBus() {
    matches_.clear(); // they refer to the connection
}

void NetworkManagerBus::subscribe() {
    const std::string deviceChanges =
        std::string("type='signal',sender='") + kName + "',interface='" + kPropertiesInterface +
        "',member='PropertiesChanged',arg0='" + kDeviceInterface + "'";
    const std::string removals = std::string("type='signal',sender='") + kName + "',interface='" +
                                 kManagerInterface + "',member='DeviceRemoved'";
    const std::string ownerChanges = std::string("type='signal',sender='org.freedesktop.DBus',"
                                                 "interface='org.freedesktop.DBus',member='"
                                                 "NameOwnerChanged',arg0='") +
                                     kName + "'";
    matches_.push_back(connection_->addMatch(deviceChanges, [this](sdbus::Message& message) {
        try {
            std::string interface;
            Properties changed;
            message >> interface >> changed;
            for (const char* key : kWatchedProperties)
                changed_ = changed_ || changed.count(key) != 0;
        } catch (const sdbus::Error& e) {
            RVLogTagWarn(kRVLogTagMonitor, "Ignoring a malformed NetworkManager signal: %s",
                         e.what());
        }
    }));
    matches_.push_back(
        connection_->addMatch(removals, [this](sdbus::Message&) { changed_ = true; }));
    matches_.push_back(connection_->addMatch(ownerChanges, [this](sdbus::Message& message) {
        try {
            std::string name, oldOwner, newOwner;
            message >> name >> oldOwner >> newOwner;
            changed_ = true;
            appeared_ = appeared_ || !newOwner.empty();
        } catch (const sdbus::Error& e) {
            RVLogTagWarn(kRVLogTagMonitor, "Ignoring a malformed NameOwnerChanged: %s", e.what());
        }
    }));
}

std::unique_ptr<sdbus::IProxy> NetworkManagerBus::proxy(const std::string& path) {
    return sdbus::createProxy(*connection_, kName, path);
}

bool NetworkManagerBus::running() {
    try {
        auto bus =
            sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bool owned = false;
        bus->callMethod("NameHasOwner")
            .onInterface("org.freedesktop.DBus")
            .withArguments(std::string(kName))
            .storeResultsTo(owned);
        return owned;
    } catch (const sdbus::Error&) {
        return false;
    }
}

std::optional<NetworkManagerBus::Device>
NetworkManagerBus::device(const std::string& interfaceName) {
    try {
        sdbus::ObjectPath path;
        proxy(kRootPath)
            ->callMethod("GetDeviceByIpIface")
            .onInterface(kManagerInterface)
            .withArguments(interfaceName)
            .storeResultsTo(path);
        Properties properties;
        proxy(path)
            ->callMethod("GetAll")
            .onInterface(kPropertiesInterface)
            .withArguments(std::string(kDeviceInterface))
            .storeResultsTo(properties);
        Device device;
        device.path = path;
        device.managed = valueOf<bool>(properties, "Managed").value_or(false);
        device.state = valueOf<std::uint32_t>(properties, "State").value_or(0);
        device.activeConnection = valueOf<sdbus::ObjectPath>(properties, "ActiveConnection")
                                      .value_or(sdbus::ObjectPath("/"));
        device.hwAddress = valueOf<std::string>(properties, "HwAddress").value_or("");
        return device;
    } catch (const sdbus::Error&) {
        return std::nullopt; // not running, or no such device
    }
}

bool NetworkManagerBus::setManaged(const std::string& devicePath, bool managed,
                                   std::string* error) {
    try {
        proxy(devicePath)
            ->callMethod("Set")
            .onInterface(kPropertiesInterface)
            .withArguments(std::string(kDeviceInterface), std::string("Managed"),
                           sdbus::Variant(managed));
        return true;
    } catch (const sdbus::Error& e) {
        return fail(error, reasonOf(e));
    }
}

std::optional<std::string> NetworkManagerBus::profileOfActive(const std::string& activePath,
                                                              bool* external) {
    try {
        Properties properties;
        proxy(activePath)
            ->callMethod("GetAll")
            .onInterface(kPropertiesInterface)
            .withArguments(std::string(kActiveInterface))
            .storeResultsTo(properties);
        const auto profile = valueOf<sdbus::ObjectPath>(properties, "Connection");
        if (external)
            *external = (valueOf<std::uint32_t>(properties, "StateFlags").value_or(0) &
                         kActivationExternal) != 0;
        if (!profile || *profile == "/")
            return std::nullopt;
        return std::string(*profile);
    } catch (const sdbus::Error&) {
        return std::nullopt;
    }
}

std::optional<std::uint32_t> NetworkManagerBus::activeState(const std::string& activePath) {
    try {
        sdbus::Variant state;
        proxy(activePath)
            ->callMethod("Get")
            .onInterface(kPropertiesInterface)
            .withArguments(std::string(kActiveInterface), std::string("State"))
            .storeResultsTo(state);
        if (!state.containsValueOfType<std::uint32_t>())
            return std::nullopt;
        return state.get<std::uint32_t>();
    } catch (const sdbus::Error&) {
        return std::nullopt;
    }
}

std::optional<NetworkManagerBus::Profile>
NetworkManagerBus::profile(const std::string& profilePath) {
    try {
        auto connection = proxy(profilePath);
        Properties properties;
        connection->callMethod("GetAll")
            .onInterface(kPropertiesInterface)
            .withArguments(std::string(kProfileInterface))
            .storeResultsTo(properties);
        Settings settings;
        connection->callMethod("GetSettings")
            .onInterface(kProfileInterface)
            .storeResultsTo(settings);
        Profile profile;
        profile.path = profilePath;
        profile.filename = valueOf<std::string>(properties, "Filename").value_or("");
        profile.unsaved = valueOf<bool>(properties, "Unsaved").value_or(false);
        profile.uuid = valueOf<std::string>(settings["connection"], "uuid").value_or("");
        profile.assignedAddress =
            valueOf<std::string>(settings[kEthernetSetting], kAssignedAddress);
        return profile;
    } catch (const sdbus::Error&) {
        return std::nullopt;
    }
}

std::optional<std::string> NetworkManagerBus::profileByUuid(const std::string& uuid) {
    try {
        sdbus::ObjectPath path;
        proxy(kSettingsPath)
            ->callMethod("GetConnectionByUuid")
            .onInterface(kSettingsInterface)
            .withArguments(uuid)
            .storeResultsTo(path);
        return std::string(path);
    } catch (const sdbus::Error&) {
        return std::nullopt;
    }
}

bool NetworkManagerBus::setAssignedAddress(const std::string& profilePath,
                                           const std::optional<std::string>& address,
                                           std::string* error) {
    try {
        auto connection = proxy(profilePath);
        // Secrets are not part of the settings read; NetworkManager keeps the ones it has when
        // an update brings none.
        Settings settings;
        connection->callMethod("GetSettings")
            .onInterface(kProfileInterface)
            .storeResultsTo(settings);
        auto& ethernet = settings[kEthernetSetting];
        ethernet.erase("cloned-mac-address"); // the older form of the same setting
        if (address)
            ethernet[kAssignedAddress] = sdbus::Variant(*address);
        else
            ethernet.erase(kAssignedAddress);
        Properties result;
        connection->callMethod("Update2")
            .onInterface(kProfileInterface)
            .withArguments(settings, kUpdateInMemory | kUpdateNoReapply, Properties{})
            .storeResultsTo(result);
        return true;
    } catch (const sdbus::Error& e) {
        return fail(error, reasonOf(e));
    }
}

std::optional<std::string> NetworkManagerBus::activate(const std::string& profilePath,
                                                       const std::string& devicePath,
                                                       std::string* error) {
    try {
        sdbus::ObjectPath active;
        proxy(kRootPath)
            ->callMethod("ActivateConnection")
            .onInterface(kManagerInterface)
            .withArguments(sdbus::ObjectPath(profilePath), sdbus::ObjectPath(devicePath),
                           sdbus::ObjectPath("/"))
            .storeResultsTo(active);
        return std::string(active);
    } catch (const sdbus::Error& e) {
        fail(error, reasonOf(e));
        return std::nullopt;
    }
}

bool NetworkManagerBus::loadFile(const std::string& filename, std::string* error) {
    try {
        bool status = false;
        std::vector<std::string> failures;
        proxy(kSettingsPath)
            ->callMethod("LoadConnections")
            .onInterface(kSettingsInterface)
            .withArguments(std::vector<std::string>{filename})
            .storeResultsTo(status, failures);
        return (status && failures.empty()) ||
               fail(error, "NetworkManager could not load " + filename);
    } catch (const sdbus::Error& e) {
        return fail(error, reasonOf(e));
    }
}

bool NetworkManagerBus::waitUntil(const std::function<bool()>& done,
                                  std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // Signals wake the wait early; a state read again at most every 50 ms otherwise.
        pollfd p{fd(), events(), 0};
        ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 50)));
        drain();
    }
    return true;
}

int NetworkManagerBus::fd() const {
    return connection_.fd();
}

short NetworkManagerBus::events() const {
    return connection_.events();
}

int NetworkManagerBus::timeoutMs() const {
    return connection_.timeoutMs();
}

void NetworkManagerBus::drain() {
    connection_.processPending();
}

void NetworkManagerBus::process() {
    drain();
    if (!changed_)
        return;
    const bool appeared = appeared_;
    discardChanges();
    if (handler_)
        handler_(appeared);
}

} // namespace moorline
