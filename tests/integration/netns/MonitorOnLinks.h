#pragma once

#include "common/MLPaths.h"
#include "common/NotificationCenter.h"
#include "monitor/network/MLInterfaceController.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/linux/LinkFacts.h"
#include "platform/linux/LinuxNetworkTools.h"
#include "tests/integration/netns/CountingNetworkTools.h"

#include <optional>
#include <string>

namespace moorline::test {

// The monitor's interface control on the real links of the current network namespace: the
// Linux network adapter (counted) under an install root, and the interface controller driven as
// the dock session drives it.
class MonitorOnLinks {
public:
    // Names the ports through the data directory's override file: en0 "Wi-Fi", en7 the dock's
    // adapter, en8 a second adapter (another of the dock, or a USB Ethernet dongle).
    explicit MonitorOnLinks(const std::string& root);

    // One polling tick: refresh, then the update with the link of the first dock interface
    // deciding auto switch.
    void tick(bool macCloneOn);

    FakeStandardDirectories directories;
    MLPaths paths;
    std::string dataDirectory;
    LinuxNetworkTools adapter;
    CountingNetworkTools tools{adapter};
    NotificationCenter center;
    MLInterfaceController controller{tools, paths, center};
};

// The link as the kernel has it now, or none.
std::optional<LinkFacts> kernelLink(const std::string& name);

} // namespace moorline::test
