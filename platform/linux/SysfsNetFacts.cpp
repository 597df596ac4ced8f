#include "platform/linux/SysfsNetFacts.h"

#include "platform/NetworkToolsText.h"

#include <filesystem>
#include <fstream>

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
            break;
        }
        dir = dir.parent_path();
    }
    return facts;
}

} // namespace moorline
