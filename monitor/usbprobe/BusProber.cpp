#include "monitor/usbprobe/BusProber.h"

#include "common/RVLog.h"
#include "monitor/usbprobe/DecodeBOSDescriptor.h"
#include "monitor/usbprobe/DecodeConfigurationDescriptor.h"
#include "monitor/usbprobe/DecodeDeviceDescriptor.h"
#include "monitor/usbprobe/DescriptorDecoder.h"
#include "monitor/usbprobe/ProbeHelpers.h"

#include <array>

namespace moorline {

namespace {

constexpr const char* kAutoRefreshKey = "BusProbeAutoRefresh";
constexpr const char* kSuspendedKey = "BusProbeSuspended";
// The first USB release whose devices may carry a BOS descriptor (USB 2.0 LPM ECN).
constexpr std::uint16_t kFirstReleaseWithBOS = 0x0201;

const char* speedWord(std::uint8_t speed) {
    switch (speed) {
    case kUSBDeviceSpeedSuper:
        return "Super";
    case kUSBDeviceSpeedHigh:
        return "High";
    case kUSBDeviceSpeedFull:
        return "Full";
    default:
        return "Low";
    }
}

// Reads configuration header `index` of `descType` and hands it to the configuration decoder;
// when the 4-byte header cannot be read, reports that and retries with the first 8 bytes.
void processConfiguration(UsbDevice& deviceIntf, BusProbeDevice& thisDevice, std::uint8_t descType,
                          std::uint8_t index, int currentConfig, bool otherSpeed) {
    std::array<std::uint8_t, 8> header{};
    IOReturn outError = kIOReturnSuccess;
    IOReturn result = ProbeReadDescriptor(deviceIntf, descType, index, header, 4, &outError);
    if (result == kIOReturnSuccess) {
        DecodeConfigurationDescriptor::decodeBytes(
            DescriptorBytes(std::span<const std::uint8_t>(header.data(), 4)), thisDevice,
            deviceIntf, index, currentConfig, otherSpeed);
        return;
    }
    IOReturn headerError = result;
    header.fill(0);
    header[1] = 4;
    DecodeConfigurationDescriptor::decodeBytes(
        DescriptorBytes(std::span<const std::uint8_t>(header.data(), 4)), thisDevice, deviceIntf,
        index, currentConfig, otherSpeed, headerError);

    std::array<std::uint8_t, 8> first{};
    result = ProbeReadDescriptor(deviceIntf, descType, index, first, 8, &outError);
    if (result != kIOReturnSuccess) {
        header.fill(0);
        header[1] = 8;
        headerError = result;
    } else {
        header = {first[0], first[1], first[2], first[3], 0, 0, 0, 0};
        headerError = kIOReturnSuccess;
    }
    DecodeConfigurationDescriptor::decodeBytes(
        DescriptorBytes(std::span<const std::uint8_t>(header.data(), 4)), thisDevice, deviceIntf,
        index, currentConfig, otherSpeed, headerError);
}

} // namespace

std::unique_ptr<BusProber> BusProber::initWithListener(BusProberListener* listener,
                                                       BusProbeDeviceList& devicesArray,
                                                       UsbHost& host, BoolDefault userDefaults) {
    if (!listener)
        throw BusProberBadListener();
    std::unique_ptr<BusProber> prober(
        new BusProber(*listener, devicesArray, host, std::move(userDefaults)));
    if (!prober->registerForUSBNotifications()) {
        RVLogTagDebug(kRVLogTagUsbProbe, "Bus Probe was unable to register for USB notifications");
        return nullptr;
    }
    return prober;
}

BusProber::BusProber(BusProberListener& listener, BusProbeDeviceList& devicesArray, UsbHost& host,
                     BoolDefault userDefaults)
    : listener_(listener), devicesArray_(devicesArray), host_(host),
      userDefaults_(std::move(userDefaults)), creatingThread_(std::this_thread::get_id()) {}

BusProber::~BusProber() {
    unregisterForUSBNotifications();
}

bool BusProber::registerForUSBNotifications() {
    if (registered_)
        return true;
    if (host_.addListener(*this) != kIOReturnSuccess)
        return false;
    registered_ = true;
    // Arming the arrival and the removal notification each runs its handler once.
    deviceArrived();
    deviceRemoved();
    return true;
}

void BusProber::unregisterForUSBNotifications() {
    if (!registered_)
        return;
    host_.removeListener(*this);
    registered_ = false;
}

void BusProber::deviceArrived() {
    deviceChanged();
}

void BusProber::deviceRemoved() {
    deviceChanged();
}

void BusProber::deviceChanged() {
    if (std::this_thread::get_id() == creatingThread_)
        refreshData(false);
}

void BusProber::refreshData(bool forced) {
    if (!forced && !(userDefaults_ && userDefaults_(kAutoRefreshKey)))
        return;
    devicesArray_.clear();
    UsbHost::DeviceList devices;
    if (host_.devices(devices) != kIOReturnSuccess) {
        RVLogTagDebug(kRVLogTagUsbProbe,
                      "Bus Probe: error in -refresh at IOServiceGetMatchingServices()");
        return;
    }
    int deviceNumber = 0;
    for (const auto& device : devices) {
        if (!device)
            continue;
        std::string name = device->deviceName();
        if (name.empty())
            name = "Unknown Device";
        processDevice(*device, deviceNumber++, name);
    }
    listener_.busProberInformationDidChange(*this);
}

void BusProber::processDevice(UsbDevice& deviceIntf, int /*deviceNumber*/,
                              const std::string& usbName) {
    devicesArray_.emplace_back();
    BusProbeDevice& thisDevice = devicesArray_.back();

    std::uint32_t locationID = 0;
    std::uint8_t speed = 0;
    std::uint16_t address = 0;
    if (deviceIntf.getLocationID(locationID) == kIOReturnSuccess)
        thisDevice.setLocationID(locationID);
    else
        locationID = 0;
    if (deviceIntf.getDeviceSpeed(speed) == kIOReturnSuccess) {
        thisDevice.setSpeed(speed);
    } else {
        speed = 0xFF;
        RVLogTagWarn(kRVLogTagUsbProbe, "Bus Probe: GetDeviceSpeed() failed");
    }
    if (deviceIntf.getDeviceAddress(address) == kIOReturnSuccess) {
        thisDevice.setAddress(address);
    } else {
        address = 0;
        RVLogTagWarn(kRVLogTagUsbProbe, "Bus Probe: GetDeviceAddress() failed");
    }
    thisDevice.setDeviceName(
        ProbeFormat("%s Speed device @ %d (0x%08X): .............................................",
                    speedWord(speed), address, locationID));

    std::uint32_t portInfo = 0;
    IOReturn result = deviceIntf.getUSBDeviceInformation(portInfo);
    if (result != kIOReturnSuccess) {
        thisDevice.addProperty("Port Information:",
                               ProbeFormat("%s (0x%x)", ProbeErrorName(result), result).c_str(), 0);
        RVLogTagDebug(kRVLogTagUsbProbe,
                      "Bus Probe: GetUSBDeviceInformation() for device @%8x failed with %s",
                      locationID, ProbeErrorName(result));
        portInfo = 0;
    } else {
        thisDevice.setPortInfo(portInfo);
        PrintPortInfo(portInfo, thisDevice);
    }
    GetAndPrintNumberOfEndpoints(deviceIntf, thisDevice, portInfo);

    bool resumed = false;
    auto finish = [&] {
        if (resumed)
            ProbeSetSuspended(deviceIntf, true);
    };
    if (portInfo & kUSBPortSuspended) {
        bool resumeAllowed = userDefaults_ && userDefaults_(kSuspendedKey);
        if (resumeAllowed)
            resumed = true;
        if (!resumeAllowed || ProbeSetSuspended(deviceIntf, false) != kIOReturnSuccess) {
            thisDevice.setDeviceDescription(usbName + " (Device is suspended)");
            finish();
            return;
        }
    }

    std::array<std::uint8_t, 18> deviceDescriptor{};
    IOReturn outError = kIOReturnSuccess;
    std::uint32_t transferred = 0;
    result = ProbeReadDescriptor(deviceIntf, kUSBDeviceDesc, 0, deviceDescriptor,
                                 deviceDescriptor.size(), &outError, &transferred);
    if (result != kIOReturnSuccess) {
        if (portInfo & kUSBPortSuspended)
            thisDevice.setDeviceDescription(usbName + " (Device is suspended)");
        else
            thisDevice.setDeviceDescription(
                ProbeFormat("%s (did not respond to inquiry - %s (0x%x))", usbName.c_str(),
                            ProbeErrorName(result), result));
        finish();
        return;
    }
    DescriptorBytes device(std::span<const std::uint8_t>(deviceDescriptor.data(), transferred));
    DecodeDeviceDescriptor::decodeBytes(device, thisDevice, deviceIntf, resumed);
    if (outError != kIOReturnSuccess)
        thisDevice.setDeviceDescription(
            ProbeFormat("%s - Gave an error getting descriptor - %s (0x%x)", usbName.c_str(),
                        ProbeErrorName(outError), outError));

    // USB 2.0 devices with Link Power Management report 2.01 or later and carry a BOS with
    // their USB 2.0 extension, so the BOS is asked of them too, not only at SuperSpeed.
    if (speed == kUSBDeviceSpeedSuper || thisDevice.usbRelease() >= kFirstReleaseWithBOS) {
        std::array<std::uint8_t, 5> bosHeader{};
        std::uint32_t bosTransferred = 0;
        if (ProbeReadDescriptor(deviceIntf, kUSBBOSDesc, 0, bosHeader, bosHeader.size(), &outError,
                                &bosTransferred) == kIOReturnSuccess)
            DecodeBOSDescriptor::decodeBytes(
                DescriptorBytes(std::span<const std::uint8_t>(bosHeader.data(), bosTransferred)),
                thisDevice, deviceIntf);
    }

    int currentConfig = ProbeReadConfigurationValue(deviceIntf);
    if (currentConfig <= 0)
        thisDevice.addProperty("Current configuration:",
                               currentConfig == 0
                                   ? ProbeFormat("%d (unconfigured)", currentConfig).c_str()
                                   : "failed to get configuration",
                               0);

    std::uint8_t configurations = device.u8(17);
    for (unsigned index = 0; index < configurations; ++index)
        processConfiguration(deviceIntf, thisDevice, kUSBConfDesc, static_cast<std::uint8_t>(index),
                             currentConfig, false);

    if (device.u8(4) == 9) {
        bool superSpeedHub = device.u8(6) == 3;
        std::array<std::uint8_t, 28> hub{};
        int count = ProbeReadClassDescriptor(deviceIntf,
                                             superSpeedHub ? kUSBSuperSpeedHubDesc : kUSBHubDesc, 0,
                                             hub, superSpeedHub ? 28 : 25);
        if (count > 0)
            DescriptorDecoder::decodeBytes(DescriptorBytes(std::span<const std::uint8_t>(
                                               hub.data(), static_cast<std::size_t>(count))),
                                           thisDevice, deviceIntf, 0, false, false);
    }

    if (thisDevice.usbRelease() >= 0x0200 && speed == kUSBDeviceSpeedHigh) {
        std::array<std::uint8_t, 10> qualifier{};
        std::uint32_t qualifierTransferred = 0;
        if (ProbeReadDescriptor(deviceIntf, kUSBQualifierDesc, 0, qualifier, qualifier.size(),
                                &outError, &qualifierTransferred) == kIOReturnSuccess) {
            DescriptorBytes bytes(
                std::span<const std::uint8_t>(qualifier.data(), qualifierTransferred));
            DescriptorDecoder::decodeBytes(bytes, thisDevice, deviceIntf, 0, false, false);
            for (unsigned index = 0; index < bytes.u8(8); ++index)
                processConfiguration(deviceIntf, thisDevice, kUSBOtherSpeedConfDesc,
                                     static_cast<std::uint8_t>(index), -1, true);
        }
    }
    finish();
}

void BusProber::PrintPortInfo(std::uint32_t portInfo, BusProbeDevice& thisDevice) {
    thisDevice.addProperty("Port Information:", ProbeFormat("0x%04x", portInfo).c_str(), 0);
    auto flag = [&](const char* text) { thisDevice.addProperty("", text, 1); };
    if (portInfo & kUSBPortRootHub)
        flag((portInfo & kUSBPortRootHubBuiltIn) ? "Built-in Root Hub"
                                                 : "Remote or Expansion slot Root Hub");
    flag((portInfo & kUSBPortCaptive) ? "Captive" : "Not Captive");
    if (portInfo & kUSBPortAttachedToRootHub)
        flag("Attached to Root Hub");
    flag((portInfo & kUSBPortInternal) ? "Internal Device" : "External Device");
    flag((portInfo & kUSBPortConnected) ? "Connected" : "Unplugged");
    flag((portInfo & kUSBPortEnabled) ? "Enabled" : "Disabled");
    if (portInfo & kUSBPortSuspended)
        flag("Suspended");
    if (portInfo & kUSBPortInReset)
        flag("Reset");
    if (portInfo & kUSBPortOvercurrent)
        flag("Overcurrent");
    if (portInfo & kUSBPortInTestMode)
        flag("Test Mode");
    if (portInfo & kUSBPortRemote)
        flag("Remote");
    if (portInfo & kUSBPortAttachedToExternalPort)
        flag("Connected to External Port");
}

void BusProber::GetAndPrintNumberOfEndpoints(UsbDevice& deviceIntf, BusProbeDevice& thisDevice,
                                             std::uint32_t /*portInfo*/) {
    thisDevice.addProperty("Number Of Endpoints (includes EP0):", "", 0);
    std::uint8_t count = 1;
    IOReturn result = deviceIntf.getNumberOfConfigurations(count);
    if (result != kIOReturnSuccess) {
        thisDevice.addProperty("Got error from GetNumberOfConfigurations",
                               ProbeFormat("(0x%x)(%s)", result, ProbeErrorName(result)).c_str(),
                               1);
        return;
    }
    std::uint8_t value = 0;
    bool unconfigured = false;
    int currentIndex = 0;
    if (deviceIntf.getConfiguration(value) == kIOReturnSuccess) {
        if (value == 0)
            unconfigured = true;
        else
            currentIndex = value - 1;
    }
    for (unsigned index = 0; index < count; ++index) {
        std::vector<std::uint8_t> config;
        result = deviceIntf.getConfigurationDescriptor(static_cast<std::uint8_t>(index), config);
        if (result != kIOReturnSuccess) {
            thisDevice.addProperty(
                ProbeFormat("Got error from GetConfigurationDescriptor(%u)", index).c_str(),
                ProbeFormat("(0x%x)(%s)", result, ProbeErrorName(result)).c_str(), 1);
            return;
        }
        DescriptorBytes bytes(config);
        int total = 1;
        int runningMax = 0;
        int previousInterface = -1;
        std::optional<std::size_t> interface;
        std::size_t next = 0;
        for (;;) {
            result = ProbeNextInterface(config, interface, next);
            if (result != kIOReturnSuccess)
                break;
            interface = next;
            int number = bytes.u8(next + 2);
            int alternate = bytes.u8(next + 3);
            int endpoints = bytes.u8(next + 4);
            if (number != previousInterface) {
                total += runningMax;
                runningMax = endpoints;
                previousInterface = number;
            } else if (alternate != 0) {
                if (endpoints > runningMax)
                    runningMax = endpoints;
            } else {
                runningMax = endpoints;
            }
        }
        if (result == kIOUSBInterfaceNotFound)
            total += runningMax;
        const char* marker = unconfigured                              ? "(unconfigured)"
                             : static_cast<int>(index) == currentIndex ? "(current)"
                                                                       : "";
        thisDevice.addProperty(
            ProbeFormat("Total Endpoints for Configuration %u %s:", index + 1, marker).c_str(),
            ProbeFormat("%d", total).c_str(), 1);
    }
}

} // namespace moorline
