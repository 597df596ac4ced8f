#pragma once

#include "platform/PollSource.h"
#include "platform/linux/BusConnection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdbus {
class IConnection;
class IProxy;
} // namespace sdbus

namespace moorline {

// NetworkManager's D-Bus API (org.freedesktop.NetworkManager, as in 1.42) as far as the monitor
// uses it, on a system bus connection of its own: devices by interface name with their state,
// the per-device managed state, the profile behind an active connection, that profile's
// assigned MAC address changed in memory only, activation, loading a profile file again, and
// the signals that tell of device changes and of NetworkManager starting or stopping. Only
// signals sent by the owner of NetworkManager's name count. Every call gives up after a few
// seconds; a failed call reports the bus's reason.
//
// The owner services the connection as a PollSource; the change handler is called from
// process(), once for all the signals that arrived since the last call. A lost bus is
// connected to again with the matches in place (BusConnection); that counts as NetworkManager
// appearing, since what it holds may have changed meanwhile.
class NetworkManagerBus : public PollSource {
public:
    static constexpr const char* kName = "org.freedesktop.NetworkManager";

    // Device states of NetworkManager (NMDeviceState).
    static constexpr std::uint32_t kStateUnmanaged = 10;
    static constexpr std::uint32_t kStatePrepare = 40;
    static constexpr std::uint32_t kStateConfig = 50;
    static constexpr std::uint32_t kStateActivated = 100;

    struct Device {
        std::string path;
        bool managed = false;
        std::uint32_t state = 0;
        std::string activeConnection; // "/" when none
        std::string hwAddress;        // as NetworkManager shows it, upper case
    };

    struct Profile {
        std::string path;
        std::string uuid;
        std::string filename; // where NetworkManager keeps it now; empty: nowhere
        bool unsaved = false; // in memory only, or changed in memory
        std::optional<std::string> assignedAddress; // "802-3-ethernet"."assigned-mac-address"
    };

    // A connection to the system bus (DBUS_SYSTEM_BUS_ADDRESS when set) listening for
    // NetworkManager's signals, or nullptr with the reason in error. NetworkManager need not
    // run yet.
    static std::unique_ptr<NetworkManagerBus> connectSystemBus(std::string* error = nullptr);
    ~NetworkManagerBus() override;
    NetworkManagerBus(const NetworkManagerBus&) = delete;
    NetworkManagerBus& operator=(const NetworkManagerBus&) = delete;

    // Whether NetworkManager owns its name on the bus now.
    bool running();
    // The device behind the kernel interface name, or none (not known to NetworkManager, or
    // NetworkManager not running).
    std::optional<Device> device(const std::string& interfaceName);
    bool setManaged(const std::string& devicePath, bool managed, std::string* error);
    // The profile an active connection was started from; none when it cannot be read.
    // external: NetworkManager only took over a link that another program configured.
    std::optional<std::string> profileOfActive(const std::string& activePath, bool* external);
    // The state of an active connection (1 activating, 2 activated, 3 deactivating,
    // 4 deactivated); none once it is gone.
    std::optional<std::uint32_t> activeState(const std::string& activePath);
    std::optional<Profile> profile(const std::string& profilePath);
    std::optional<std::string> profileByUuid(const std::string& uuid);
    // Sets (or, with none, removes) the profile's assigned MAC address in memory only: the file
    // on disk is left alone and the active device is not touched.
    bool setAssignedAddress(const std::string& profilePath,
                            const std::optional<std::string>& address, std::string* error);
    // Activates the profile on the device; the new active connection, or none with the reason.
    std::optional<std::string> activate(const std::string& profilePath,
                                        const std::string& devicePath, std::string* error);
    // Has NetworkManager read the profile file again (or forget it when it is gone).
    bool loadFile(const std::string& filename, std::string* error);

    // Services the connection until done() holds or the time is up; whether done() held.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    // Called from process() after NetworkManager changed a device, started or stopped.
    // appeared: NetworkManager has (re)started since the last call.
    using ChangeHandler = std::function<void(bool appeared)>;
    void setChangeHandler(ChangeHandler handler) { handler_ = std::move(handler); }
    // Forgets the signals seen so far (the answers to this process's own changes).
    void discardChanges() {
        changed_ = false;
        appeared_ = false;
    }

    int fd() const override;
    short events() const override;
    int timeoutMs() const override;
    void process() override;

private:
    NetworkManagerBus();
    void subscribe();
    void drain();
    std::unique_ptr<sdbus::IProxy> proxy(const std::string& path);

    BusConnection connection_;
    std::vector<std::unique_ptr<void, std::function<void(void*)>>> matches_;
    ChangeHandler handler_;
    bool changed_ = false;
    bool appeared_ = false;
};

} // namespace moorline
