#include "platform/linux/SysfsNetFacts.h"

#include "platform/NetworkToolsText.h"
#include "platform/linux/UsbSysfsDecoding.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

namespace moorline {

namespace fs = std::filesystem;

namespace {

// A USB device's directory has an idVendor file and belongs to the usb subsystem; the network
// function sits in one of its interface directories below it.
bool isUsbDevice(const fs::path& dir) {
    std::error_code ec;
    return fs::exists(dir / "idVendor", ec) &&
           fs::read_symlink(dir / "subsystem", ec).filename() == "usb";
}

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    char buffer[256] = {};
    in.read(buffer, sizeof buffer - 1);
    line.assign(buffer, static_cast<std::size_t>(in.gcount()));
    return NetworkToolsText::printableName(line.substr(0, line.find('\n')));
}

// The location ID of a USB device from its bus number and port path ("busnum" 2, "devpath"
// "1.4"); 0 when either is missing or out of range.
std::uint32_t locationOf(const fs::path& dir) {
    const std::string bus = firstLine(dir / "busnum");
    const std::string path = firstLine(dir / "devpath");
    unsigned number = 0;
    const auto [end, error] = std::from_chars(bus.data(), bus.data() + bus.size(), number);
    if (error != std::errc() || end != bus.data() + bus.size() || number == 0 || number > 255)
        return 0;
    std::vector<std::uint8_t> ports;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t dot = std::min(path.find('.', start), path.size());
        unsigned port = 0;
        const auto [last, bad] = std::from_chars(path.data() + start, path.data() + dot, port);
        if (bad != std::errc() || last != path.data() + dot || port == 0 || port > 15 ||
            ports.size() == 6)
            return 0;
        ports.push_back(static_cast<std::uint8_t>(port));
        start = dot + 1;
    }
    return usbLocationID(static_cast<std::uint8_t>(number), ports);
}

} // namespace

DeviceFacts SysfsNetFacts::facts(const std::string& kernelName) const {
    DeviceFacts facts;
    if (kernelName.empty() || kernelName.find('/') != std::string::npos || kernelName == "." ||
        kernelName == "..") {
        return facts;
    }
    const fs::path link = fs::path(netRoot_) / kernelName;
    std::error_code ec;
    facts.hasDevice = fs::exists(link / "device", ec);
    facts.wireless = fs::exists(link / "wireless", ec) || fs::exists(link / "phy80211", ec);
    if (!facts.hasDevice) {
        return facts;
    }
    fs::path dir = fs::canonical(link / "device", ec);
    // The USB device is the interface's parent; a few more levels allow for bridges in between.
    for (int level = 0; !ec && level < 4 && dir.has_relative_path(); ++level) {
        if (isUsbDevice(dir)) {
            facts.usb = true;
            facts.usbProduct = firstLine(dir / "product");
            facts.usbLocation = locationOf(dir);
            break;
        }
        dir = dir.parent_path();
    }
    return facts;
}

} // namespace moorline
