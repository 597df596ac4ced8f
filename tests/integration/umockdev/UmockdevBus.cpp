#include "tests/integration/umockdev/UmockdevBus.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

namespace moorline::testing {

namespace {

std::string controllerPath(std::uint8_t bus) {
    char path[64];
    std::snprintf(path, sizeof path, "/devices/pci0000:00/0000:00:%02x.0", unsigned{bus});
    return path;
}

std::string nameOf(std::uint8_t bus, const std::vector<std::uint8_t>& ports) {
    if (ports.empty())
        return "usb" + std::to_string(bus);
    std::string name = std::to_string(bus) + "-";
    for (std::size_t i = 0; i < ports.size(); ++i)
        name += (i ? "." : "") + std::to_string(ports[i]);
    return name;
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char digits[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", unsigned{byte});
        text += digits;
    }
    return text;
}

} // namespace

std::string umockdevSysfsPath(const UmockdevUsbDevice& device) {
    std::string path = controllerPath(device.bus) + "/" + nameOf(device.bus, {});
    for (std::size_t tier = 1; tier <= device.ports.size(); ++tier)
        path += "/" + nameOf(device.bus, {device.ports.begin(), device.ports.begin() + tier});
    return path;
}

std::string umockdevDeviceText(const UmockdevUsbDevice& device) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%03u/%03u", unsigned{device.bus},
                  unsigned{device.devnum});
    const std::string node = std::string("bus/usb/") + numbers;
    std::string devpath = "0";
    if (!device.ports.empty()) {
        devpath.clear();
        for (std::size_t i = 0; i < device.ports.size(); ++i)
            devpath += (i ? "." : "") + std::to_string(device.ports[i]);
    }
    std::string text = "P: " + umockdevSysfsPath(device) + "\n";
    text += "N: " + node + "\n";
    text += "E: DEVNAME=/dev/" + node + "\n";
    text += "E: DEVTYPE=usb_device\n";
    text += "E: DRIVER=usb\n";
    text += "E: SUBSYSTEM=usb\n";
    text += "E: BUSNUM=" + std::string(numbers, 3) + "\n";
    text += "E: DEVNUM=" + std::string(numbers + 4, 3) + "\n";
    text += "A: busnum=" + std::to_string(device.bus) + "\n";
    text += "A: devnum=" + std::to_string(device.devnum) + "\n";
    text += "A: devpath=" + devpath + "\n";
    text += "A: speed=" + device.speed + "\n";
    if (device.configurationValue) {
        text += "A: bConfigurationValue=" +
                (*device.configurationValue ? std::to_string(*device.configurationValue) : "") +
                "\n";
    }
    if (!device.product.empty())
        text += "A: product=" + device.product + "\n";
    text += "A: removable=" + device.removable + "\n";
    text += "A: power/runtime_status=" + device.runtimeStatus + "\n";
    if (!device.connectType.empty())
        text += "A: port/connect_type=" + device.connectType + "\n";
    text += "H: descriptors=" + hex(device.descriptors) + "\n";
    return text;
}

std::string umockdevBusText(const std::vector<UmockdevUsbDevice>& devices) {
    std::vector<const UmockdevUsbDevice*> ordered;
    for (const auto& device : devices)
        ordered.push_back(&device);
    // Deepest first: umockdev-record writes a device before its parents.
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
        return std::tie(b->bus, b->ports) < std::tie(a->bus, a->ports);
    });
    std::string text;
    std::set<std::uint8_t> buses;
    for (const auto* device : ordered) {
        text += umockdevDeviceText(*device) + "\n";
        buses.insert(device->bus);
    }
    for (std::uint8_t bus : buses) {
        text += "P: " + controllerPath(bus) + "\n";
        text += "E: SUBSYSTEM=pci\nE: DRIVER=xhci_hcd\nA: class=0x0c0330\n\n";
    }
    return text;
}

} // namespace moorline::testing
