// The interface controller's reading of the port listing and status texts, and the naming of
// ports from override tables and USB product strings. Input: listing, NUL, status text, NUL,
// override file.
#include "common/MLPaths.h"
#include "monitor/network/MLInterfaceController.h"
#include "platform/fake/FakeNetworkTools.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/linux/HardwarePortPlanner.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace moorline;

namespace {

// Cuts the text at its first NUL, returns what stood before it and leaves the remainder in the
// argument: "a\0b\0c" gives "a" and leaves "b\0c". Without a NUL the whole text is returned and
// the remainder becomes empty, so later calls give empty parts.
std::string takePart(std::string& rest) {
    const auto at = rest.find('\0');
    std::string part = rest.substr(0, at);
    rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
    return part;
}

// A temporary install root for "config.json", removed when the process ends normally.
struct FuzzRoot {
    FuzzRoot() {
        char pattern[] = "/tmp/moorline-fuzz.XXXXXX";
        // mkdtemp() writes the chosen name into the array, which therefore cannot be a literal. On
        // failure the path stays empty and the destructor removes nothing.
        const char* made = ::mkdtemp(pattern);
        path = made ? made : "";
    }
    ~FuzzRoot() {
        if (!path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
    std::string path;
};

// Shared by all inputs. The statics are destroyed in reverse order, so the directory goes after
// the two objects built on it.
MLPaths& paths() {
    static FuzzRoot root;
    static FakeStandardDirectories directories(root.path.empty() ? "/nonexistent" : root.path);
    static MLPaths instance(directories);
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string rest(reinterpret_cast<const char*>(data), size);
    const std::string listing = takePart(rest);
    const std::string status = takePart(rest);
    const std::string overrides = rest;

    FakeNetworkTools tools;
    tools.setListingText(listing);
    tools.setStatusText(status);
    NotificationCenter center;
    MLInterfaceController controller(tools, paths(), center);
    controller.refreshing({});
    controller.updateConfiguration(true, true, true);
    controller.refreshing({});
    controller.updateConfiguration(false, false, false);

    HardwarePortPlanner::NameTable table;
    // With exceptions switched off, broken JSON gives a discarded value, which is no object, and
    // the table stays empty.
    const Json json = Json::parse(overrides, nullptr, false);
    if (json.is_object()) {
        for (const auto& [key, value] : json.items()) {
            if (value.is_string()) {
                table.emplace(key, value.get<std::string>());
            }
        }
    }
    LinkFacts usb;
    usb.ifindex = 2;
    usb.kernelName = "eth0";
    usb.ethernet = true;
    usb.permanentAddress = "00:e0:4c:68:00:01";
    usb.device = {true, false, true, status};
    // The second link keeps the same permanent address, so the planner has to deal with two ports
    // sharing one.
    LinkFacts other = usb;
    other.ifindex = 3;
    other.kernelName = "en0";
    other.device = {};
    const auto plan = HardwarePortPlanner::plan({usb, other}, table,
                                                HardwarePortPlanner::normalizedOverrides(table));
    // Plans again with the first plan's aliases in place of the table, and the raw table in place
    // of the normalized one.
    HardwarePortPlanner::plan({usb, other}, plan.aliases, table);
    return 0;
}
