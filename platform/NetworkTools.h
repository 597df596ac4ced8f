#pragma once

#include "platform/NetworkToolsText.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace moorline {

// Told when another program may have changed the links (a network manager took a device over,
// restarted, or changed an address), so that the monitor can look at once instead of at its
// next polling tick.
class NetworkToolsListener {
public:
    virtual ~NetworkToolsListener() = default;
    virtual void linksMayHaveChanged() = 0;
};

// The machine's network interfaces as the monitor sees them: BSD-style names (en0, en1, ...),
// hardware ports with their names, a link status, and the few changes the monitor makes.
// Texts come in the shapes of NetworkToolsText, so callers parse them as they would parse the
// output of the system tools.
class NetworkTools {
public:
    virtual ~NetworkTools() = default;

    // "Hardware Port: ...", "Device: ...", "Ethernet Address: ..." blocks separated by an empty
    // line. None when the ports cannot be listed.
    virtual std::optional<std::string> listAllHardwarePorts() = 0;

    // The interface's status in ifconfig's shape, ending with "\tstatus: active" or
    // "\tstatus: inactive". None when there is no such interface (any more).
    virtual std::optional<std::string> interfaceStatus(const std::string& name) = 0;

    // Gives the interface the address (any separators, any case). False, with the reason in
    // error, when the interface is gone or the address is refused.
    virtual bool setAddress(const std::string& name, const std::string& address,
                            std::string* error) = 0;

    // Brings the interface up or takes it down. False, with the reason in error, on failure.
    virtual bool setInterfaceUp(const std::string& name, bool up, std::string* error) = 0;

    // Gives the interface the address and restarts its link, so that the network sees the new
    // address (ifconfig NAME ether ADDRESS; down; up). Every step runs whatever the one before
    // did; false, with the first reason in error, when any failed. An adapter whose links are
    // held by a network manager restarts the link through it instead.
    virtual bool applyAddress(const std::string& name, const std::string& address,
                              std::string* error);

    // A number that stays the same for as long as the same device is behind the name, and
    // changes when the device is re-created under it (a quick replug, a USB reset, a resume that
    // rebuilds it): what was applied to the old device is gone. None when there is no such
    // interface.
    virtual std::optional<std::uint64_t> interfaceIdentity(const std::string& name) = 0;

    // The listener is told of changes made behind the monitor's back, as far as the adapter can
    // see them; none: nobody is told. The listener must outlive its registration.
    virtual void setListener(NetworkToolsListener*) {}

    // Undoes what an earlier run left with a network manager that outlives the monitor (device
    // states, in-memory profiles) when that run ended without undoing it. Returns whether
    // anything was undone.
    virtual bool undoEarlierChanges() { return false; }

    // The address the interface carries now, as ifconfig's ether line shows it (17 characters),
    // or none.
    std::optional<std::string> currentAddress(const std::string& name) {
        const auto status = interfaceStatus(name);
        return status ? NetworkToolsText::etherAddress(*status) : std::nullopt;
    }

    // Whether the interface is up, or none when there is no such interface.
    std::optional<bool> isUp(const std::string& name) {
        const auto status = interfaceStatus(name);
        return status ? NetworkToolsText::isUp(*status) : std::nullopt;
    }

protected:
    // The steps of applyAddress through the given operations: each runs whatever the one
    // before did, and the first failure's reason goes to error.
    static bool addressThenRestart(const std::function<bool(std::string*)>& setAddress,
                                   const std::function<bool(bool up, std::string*)>& setUp,
                                   std::string* error);
};

} // namespace moorline
