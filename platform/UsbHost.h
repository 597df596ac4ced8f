#pragma once

#include "platform/UsbReturnCodes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace moorline {

// Platform speed codes as the probe stores them.
inline constexpr std::uint8_t kUSBDeviceSpeedLow = 0;
inline constexpr std::uint8_t kUSBDeviceSpeedFull = 1;
inline constexpr std::uint8_t kUSBDeviceSpeedHigh = 2;
inline constexpr std::uint8_t kUSBDeviceSpeedSuper = 3;

// Port information flags (UsbDevice::getUSBDeviceInformation).
inline constexpr std::uint32_t kUSBPortCaptive = 0x1;
inline constexpr std::uint32_t kUSBPortAttachedToRootHub = 0x2;
inline constexpr std::uint32_t kUSBPortInternal = 0x4;
inline constexpr std::uint32_t kUSBPortConnected = 0x8;
inline constexpr std::uint32_t kUSBPortEnabled = 0x10;
inline constexpr std::uint32_t kUSBPortSuspended = 0x20;
inline constexpr std::uint32_t kUSBPortInReset = 0x40;
inline constexpr std::uint32_t kUSBPortOvercurrent = 0x80;
inline constexpr std::uint32_t kUSBPortInTestMode = 0x100;
inline constexpr std::uint32_t kUSBPortRootHub = 0x200;
inline constexpr std::uint32_t kUSBPortRootHubBuiltIn = 0x400;
inline constexpr std::uint32_t kUSBPortRemote = 0x800;
inline constexpr std::uint32_t kUSBPortAttachedToExternalPort = 0x1000;

// The setup fields of one control request (USB 2.0, 9.3).
struct UsbSetup {
    std::uint8_t bmRequestType = 0;
    std::uint8_t bRequest = 0;
    std::uint16_t wValue = 0;
    std::uint16_t wIndex = 0;
    std::uint16_t wLength = 0;

    bool operator==(const UsbSetup&) const = default;
};

// One USB device as the bus probe sees it. Every query answers with a return code; a value
// out-parameter is written only on success. Implementations never throw.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;

    // Location ID: bus number in the top 8 bits, then one nibble per hub tier (port number),
    // most significant first.
    virtual IOReturn getLocationID(std::uint32_t& locationID) const = 0;
    // kUSBDeviceSpeed* code.
    virtual IOReturn getDeviceSpeed(std::uint8_t& speed) const = 0;
    virtual IOReturn getDeviceAddress(std::uint16_t& address) const = 0;
    // Port information flags (kUSBPort*).
    virtual IOReturn getUSBDeviceInformation(std::uint32_t& portInfo) const = 0;
    virtual IOReturn getNumberOfConfigurations(std::uint8_t& count) const = 0;
    // The platform's cached copy of configuration descriptor `index` (wTotalLength bytes).
    virtual IOReturn getConfigurationDescriptor(std::uint8_t index,
                                                std::vector<std::uint8_t>& bytes) const = 0;
    // bConfigurationValue of the active configuration, 0 when unconfigured.
    virtual IOReturn getConfiguration(std::uint8_t& value) const = 0;

    // A control request on endpoint 0. For device-to-host requests at most
    // min(setup.wLength, buffer.size()) bytes are written into buffer; bytesTransferred says
    // how many arrived, also when the request fails part-way.
    virtual IOReturn deviceRequest(const UsbSetup& setup, std::span<std::uint8_t> buffer,
                                   std::uint32_t& bytesTransferred) = 0;

    virtual IOReturn open() = 0;
    virtual IOReturn suspend(bool suspended) = 0;
    virtual IOReturn close() = 0;

    // The platform's name for the device (its product name where the platform has one);
    // empty when it has none.
    virtual std::string deviceName() const = 0;
};

// Told when devices come and go. Calls may arrive on a thread of the host's own (the Linux
// adapter's event thread), so implementations must only do thread-safe work there.
class UsbDeviceListener {
public:
    virtual ~UsbDeviceListener() = default;
    virtual void deviceArrived() = 0;
    virtual void deviceRemoved() = 0;
};

// The USB bus: the devices the platform knows, and arrival/removal notifications.
class UsbHost {
public:
    using DeviceList = std::vector<std::shared_ptr<UsbDevice>>;

    virtual ~UsbHost() = default;

    // All devices in the platform's enumeration order. A failure (kIOReturn*) means the bus
    // could not be listed at all; `devices` is then left empty.
    virtual IOReturn devices(DeviceList& devices) = 0;

    // Registers a listener (not owned; it must outlive its registration). Fails when the
    // platform cannot deliver notifications.
    virtual IOReturn addListener(UsbDeviceListener& listener) = 0;
    virtual void removeListener(UsbDeviceListener& listener) = 0;
};

} // namespace moorline
