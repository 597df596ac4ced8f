#include "monitor/usbprobe/VendorList.h"

#include "common/MLPaths.h"
#include "common/RVLog.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace moorline {

namespace {

constexpr const char* kResourceName = "USBVendors.txt";

} // namespace

VendorList& VendorList::sharedInstance() {
    static VendorList table = [] {
        auto path = resourcePath();
        if (!path) {
            RVLogTagDebug(kRVLogTagUsbProbe,
                          "Bus Probe: Error reading USBVendors.txt from the Resources directory");
            return VendorList();
        }
        return fromFile(*path);
    }();
    return table;
}

std::optional<std::string> VendorList::resourcePath() {
    const std::string directory = MLPaths::sharedInstance().resourceDirectory();
    if (directory.empty())
        return std::nullopt;
    const std::filesystem::path candidate = std::filesystem::path(directory) / kResourceName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error))
        return std::nullopt;
    return candidate.string();
}

VendorList VendorList::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in || in.bad()) {
        RVLogTagDebug(kRVLogTagUsbProbe,
                      "Bus Probe: Error reading USBVendors.txt from the Resources directory");
        return VendorList();
    }
    VendorList list = fromText(text.str());
    if (list.size() == 0 && !text.str().empty())
        RVLogTagDebug(kRVLogTagUsbProbe, "Bus Probe: Error parsing USBVendors.txt");
    return list;
}

VendorList VendorList::fromText(const std::string& text) {
    VendorList list;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        std::size_t bar = line.find('|');
        if (bar != std::string_view::npos) {
            std::string_view rest = line.substr(bar + 1);
            std::size_t nextBar = rest.find('|');
            if (nextBar != std::string_view::npos)
                rest = rest.substr(0, nextBar);
            list.names_[std::string(line.substr(0, bar))] = std::string(rest);
        }
        start = end + 1;
    }
    return list;
}

std::string VendorList::nameForVendor(const std::string& vendorIdDecimal) const {
    auto found = names_.find(vendorIdDecimal);
    return found == names_.end() ? "unknown vendor" : found->second;
}

} // namespace moorline
