#include "platform/linux/SysfsUsbReader.h"

#include <filesystem>
#include <fstream>
#include <iterator>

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
    snapshot.portFacts.runtimeStatus = readLine(dir / "power" / "runtime_status");

    if (auto blob = readFile(dir / "descriptors", kMaxDescriptorBytes)) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(blob->data());
        snapshot.descriptors = splitUsbDescriptors(std::span(bytes, blob->size()));
    }
    if (auto value = readFile(dir / "bConfigurationValue", kMaxTextBytes))
        snapshot.configurationValue = usbConfigurationValue(*value);
    snapshot.product = readLine(dir / "product");
    snapshot.speed = readLine(dir / "speed");
    return snapshot;
}

} // namespace moorline
