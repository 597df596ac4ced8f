/*
 * Turns descriptions of USB devices into the text umockdev builds a testbed from, one record of
 * prefixed lines per sysfs node. A device's path comes from its bus number and port chain alone,
 * and the paths of its interfaces and HID devices are built on top of it, so records fit together
 * by their paths. The text of a bus sorts the devices, writes each after its own interfaces, and
 * ends with the controllers that all paths start from. Nothing is kept between calls.
 */
#include "tests/integration/umockdev/UmockdevBus.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

namespace moorline::testing {

namespace {

std::string controllerPath(std::uint8_t bus) {
    // The bus number doubles as the PCI slot, in hex: bus 1 sits at 0000:00:01.0 and bus 20 at
    // 0000:00:14.0. Each bus thereby gets a controller of its own.
    char path[64];
    std::snprintf(path, sizeof path, "/devices/pci0000:00/0000:00:%02x.0", unsigned{bus});
    return path;
}

// Bus 1 without ports gives "usb1"; with ports {2, 4} it gives "1-2.4". Only the first port
// follows a dash, the later ones a dot.
std::string nameOf(std::uint8_t bus, const std::vector<std::uint8_t>& ports) {
    if (ports.empty())
        return "usb" + std::to_string(bus);
    std::string name = std::to_string(bus) + "-";
    for (std::size_t i = 0; i < ports.size(); ++i)
        name += (i ? "." : "") + std::to_string(ports[i]);
    return name;
}

// Two upper-case digits per byte with nothing between them, so 0x12 0x01 becomes "1201". The
// buffer holds the two digits and the closing null.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char digits[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", unsigned{byte});
        text += digits;
    }
    return text;
}

// A string attribute as the kernel writes it (text and a line end), as bytes so that blanks
// at its end survive umockdev's text format.
std::string stringAttribute(const std::string& name, const std::string& text) {
    // An empty text gives no line at all, so the attribute is absent from the testbed instead of
    // being there and empty.
    if (text.empty())
        return {};
    const std::string line = text + "\n";
    return "H: " + name + "=" + hex(std::vector<std::uint8_t>(line.begin(), line.end())) + "\n";
}

// Interface 0 of device 1-2 in configuration 1 ends in "1-2/1-2:1.0". A device without a
// configuration value is named as if it were in configuration 1.
std::string interfacePath(const UmockdevUsbDevice& device, const UmockdevUsbInterface& interface) {
    return umockdevSysfsPath(device) + "/" + nameOf(device.bus, device.ports) + ":" +
           std::to_string(device.configurationValue.value_or(1)) + "." +
           std::to_string(interface.number);
}

// The HID device below an interface: "0003:VVVV:PPPP.NNNN", numbered by bus, connection and
// interface, as the name must be unique on the testbed.
std::string hidPath(const UmockdevUsbDevice& device, const UmockdevUsbInterface& interface) {
    // Reads a little-endian 16-bit field of the device descriptor: bytes 34 12 give 0x1234.
    // Descriptors too short to hold the field give 0. Offsets 8 and 10 are the vendor and product
    // IDs.
    auto word = [&](std::size_t offset) {
        return device.descriptors.size() > offset + 1
                   ? unsigned(device.descriptors[offset] | device.descriptors[offset + 1] << 8)
                   : 0u;
    };
    char name[32];
    // The last field packs bus, device number and interface into 4, 8 and 4 bits: bus 1, device 5,
    // interface 2 give 1052. It stays unique as long as bus and interface numbers are below 16.
    std::snprintf(name, sizeof name, "0003:%04X:%04X.%04X", word(8), word(10),
                  (device.bus & 0xFu) << 12 | unsigned{device.devnum} << 4 |
                      (interface.number & 0xFu));
    return interfacePath(device, interface) + "/" + name;
}

std::string interfaceText(const UmockdevUsbDevice& device, const UmockdevUsbInterface& interface) {
    std::string text;
    // The HID device is a child of the interface, so its record goes first, closed by its own
    // blank line.
    if (!interface.hidDriver.empty()) {
        text += "P: " + hidPath(device, interface) + "\n";
        text += "E: SUBSYSTEM=hid\nE: DRIVER=" + interface.hidDriver + "\n";
        text += "L: driver=../../../../../../../bus/hid/drivers/" + interface.hidDriver + "\n";
        text += "H: report_descriptor=" + hex(interface.report) + "\n\n";
    }
    char numbers[16];
    std::snprintf(numbers, sizeof numbers, "%02x", unsigned{interface.number});
    text += "P: " + interfacePath(device, interface) + "\n";
    text += "E: DEVTYPE=usb_interface\nE: SUBSYSTEM=usb\n";
    text += std::string("A: bInterfaceNumber=") + numbers + "\n";
    // The alternate setting is padded with a blank, not a zero: setting 0 is written as " 0",
    // while interface 0 above is "00".
    std::snprintf(numbers, sizeof numbers, "%2u", unsigned{interface.alternate});
    text += std::string("A: bAlternateSetting=") + numbers + "\n";
    text += stringAttribute("interface", interface.text);
    return text + "\n";
}

} // namespace

std::string umockdevSysfsPath(const UmockdevUsbDevice& device) {
    std::string path = controllerPath(device.bus) + "/" + nameOf(device.bus, {});
    // Each pass adds one more port, so the path runs through every hub on the way: ports {2, 4} on
    // bus 1 give usb1/1-2/1-2.4. A root hub has no ports and stops at usb1.
    for (std::size_t tier = 1; tier <= device.ports.size(); ++tier)
        path += "/" + nameOf(device.bus, {device.ports.begin(), device.ports.begin() + tier});
    return path;
}

std::vector<std::string> umockdevChildPaths(const UmockdevUsbDevice& device) {
    std::vector<std::string> paths;
    for (const auto& interface : device.interfaces) {
        if (!interface.hidDriver.empty())
            paths.push_back(hidPath(device, interface));
        paths.push_back(interfacePath(device, interface));
    }
    return paths;
}

std::string umockdevDeviceText(const UmockdevUsbDevice& device) {
    char numbers[64];
    // Both numbers fit in 8 bits, so three digits always suffice and the positions are fixed: bus
    // 1, device 5 is "001/005". BUSNUM and DEVNUM below are cut from this buffer by position.
    std::snprintf(numbers, sizeof numbers, "%03u/%03u", unsigned{device.bus},
                  unsigned{device.devnum});
    const std::string node = std::string("bus/usb/") + numbers;
    // The port chain without the bus prefix, such as "2.4"; a root hub has "0".
    std::string devpath = "0";
    if (!device.ports.empty()) {
        devpath.clear();
        for (std::size_t i = 0; i < device.ports.size(); ++i)
            devpath += (i ? "." : "") + std::to_string(device.ports[i]);
    }
    std::string text;
    for (const auto& interface : device.interfaces)
        text += interfaceText(device, interface);
    text += "P: " + umockdevSysfsPath(device) + "\n";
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
    // Three cases: no value leaves the attribute out, 0 writes it empty as for an unconfigured
    // device, and any other value is written in decimal.
    if (device.configurationValue) {
        text += "A: bConfigurationValue=" +
                (*device.configurationValue ? std::to_string(*device.configurationValue) : "") +
                "\n";
    }
    text += stringAttribute("product", device.product);
    text += stringAttribute("manufacturer", device.manufacturer);
    text += stringAttribute("serial", device.serial);
    text += stringAttribute("configuration", device.configurationText);
    text += "A: removable=" + device.removable + "\n";
    text += "A: power/runtime_status=" + device.runtimeStatus + "\n";
    if (!device.connectType.empty())
        text += "A: port/connect_type=" + device.connectType + "\n";
    text += "H: descriptors=" + hex(device.descriptors) + "\n";
    // The record ends without the blank line that separates records; umockdevBusText adds it.
    return text;
}

std::string umockdevBusText(const std::vector<UmockdevUsbDevice>& devices) {
    std::vector<const UmockdevUsbDevice*> ordered;
    for (const auto& device : devices)
        ordered.push_back(&device);
    // Deepest first: umockdev-record writes a device before its parents.
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
        // The operands are swapped for descending order. A port chain sorts after its own prefix,
        // so descending puts {2, 4} before {2} and both before the root hub's empty chain.
        return std::tie(b->bus, b->ports) < std::tie(a->bus, a->ports);
    });
    std::string text;
    std::set<std::uint8_t> buses;
    for (const auto* device : ordered) {
        text += umockdevDeviceText(*device) + "\n";
        buses.insert(device->bus);
    }
    // Controllers are the parents of the root hubs and so come last, one for each bus number seen.
    // An empty device list gives an empty text.
    for (std::uint8_t bus : buses) {
        text += "P: " + controllerPath(bus) + "\n";
        text += "E: SUBSYSTEM=pci\nE: DRIVER=xhci_hcd\nA: class=0x0c0330\n\n";
    }
    return text;
}

} // namespace moorline::testing
