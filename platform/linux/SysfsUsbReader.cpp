#include "platform/linux/SysfsUsbReader.h"

#include <filesystem>
#include <fstream>

namespace moorline {

namespace fs = std::filesystem;

namespace {

// Far more than any real device's descriptor set; keeps a broken attribute from filling memory.
constexpr std::size_t kMaxDescriptorBytes = 1 << 20;
constexpr std::size_t kMaxTextBytes = 4096;

std::optional<std::string> readFile(const fs::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string content(limit, '\0');
    in.read(content.data(), static_cast<std::streamsize>(limit));
    content.resize(static_cast<std::size_t>(in.gcount()));
    return content;
}

std::string readLine(const fs::path& file) {
    std::string text = readFile(file, kMaxTextBytes).value_or("");
    return text.substr(0, text.find('\n'));
}

// A string attribute exactly as the kernel holds it: sysfs writes it followed by one line end,
// which is the only thing taken away (blanks at its end belong to the device's string).
std::optional<std::string> readString(const fs::path& file) {
    auto text = readFile(file, kMaxTextBytes);
    if (text && !text->empty() && text->back() == '\n')
        text->pop_back();
    return text;
}

std::vector<std::uint8_t> bytesOf(const std::string& blob) {
    return {blob.begin(), blob.end()};
}

// "1-2:1.0": interface `number` of configuration `configuration` of device `device`.
fs::path interfaceDirectory(const fs::path& device, std::uint8_t configuration,
                            std::uint8_t number) {
    return device.parent_path() / (device.filename().string() + ":" +
                                   std::to_string(configuration) + "." + std::to_string(number));
}

} // namespace

UsbSysfsSnapshot SysfsUsbReader::read(std::uint8_t bus, std::span<const std::uint8_t> ports) const {
    UsbSysfsSnapshot snapshot;
    const fs::path dir = fs::path(root_) / usbSysfsName(bus, ports);
    std::error_code ec;
    snapshot.present = fs::is_directory(dir, ec);
    if (!snapshot.present)
        return snapshot;

    snapshot.portFacts.rootHub = ports.empty();
    snapshot.portFacts.attachedToRootHub = ports.size() == 1;
    snapshot.portFacts.removable = readLine(dir / "removable");
    snapshot.portFacts.connectType = readLine(dir / "port" / "connect_type");

    if (auto blob = readFile(dir / "descriptors", kMaxDescriptorBytes)) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(blob->data());
        snapshot.descriptors = splitUsbDescriptors(std::span(bytes, blob->size()));
    }
    snapshot.product = readLine(dir / "product");
    snapshot.speed = readLine(dir / "speed");
    return snapshot;
}

std::optional<std::uint8_t>
SysfsUsbReader::configurationValue(std::uint8_t bus, std::span<const std::uint8_t> ports) const {
    const auto text =
        readFile(fs::path(root_) / usbSysfsName(bus, ports) / "bConfigurationValue", kMaxTextBytes);
    if (!text)
        return std::nullopt;
    return usbConfigurationValue(*text);
}

UsbKernelStrings SysfsUsbReader::strings(std::uint8_t bus, std::span<const std::uint8_t> ports,
                                         const UsbCachedDescriptors& descriptors,
                                         std::optional<std::uint8_t> configurationValue) const {
    UsbKernelStrings strings;
    const fs::path dir = fs::path(root_) / usbSysfsName(bus, ports);
    strings.manufacturer = readString(dir / "manufacturer");
    strings.product = readString(dir / "product");
    strings.serial = readString(dir / "serial");
    const auto* active = usbActiveConfiguration(descriptors, configurationValue);
    if (!active)
        return strings;
    strings.configuration = readString(dir / "configuration");
    for (std::uint8_t number : usbInterfaceNumbers(*active)) {
        const fs::path interface = interfaceDirectory(dir, *configurationValue, number);
        auto text = readString(interface / "interface");
        const auto alternate =
            usbAttributeByte(readFile(interface / "bAlternateSetting", kMaxTextBytes).value_or(""));
        if (text && alternate)
            strings.interfaces.push_back({number, *alternate, std::move(*text)});
    }
    return strings;
}

std::optional<UsbHidReportCopy> SysfsUsbReader::hidReport(std::uint8_t bus,
                                                          std::span<const std::uint8_t> ports,
                                                          std::uint8_t configurationValue,
                                                          std::uint8_t number) const {
    const fs::path interface =
        interfaceDirectory(fs::path(root_) / usbSysfsName(bus, ports), configurationValue, number);
    std::error_code ec;
    // The HID device ("0003:045E:07A5.0001") is a directory of the interface's own.
    for (fs::directory_iterator it(interface, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec) || !it->is_directory(ec))
            continue;
        const auto report = readFile(it->path() / "report_descriptor", kMaxDescriptorBytes);
        if (!report)
            continue;
        const fs::path driver = fs::read_symlink(it->path() / "driver", ec);
        return UsbHidReportCopy{ec ? std::string() : driver.filename().string(), bytesOf(*report)};
    }
    return std::nullopt;
}

} // namespace moorline
