#include "tests/integration/netns/MonitorOnLinks.h"

#include "common/NotificationNames.h"
#include "platform/linux/NetlinkRoute.h"

#include <fstream>

namespace moorline::test {

MonitorOnLinks::MonitorOnLinks(const std::string& root)
    : directories(root), paths(directories), dataDirectory(paths.configDirectory().value_or("")),
      adapter(dataDirectory) {
    std::ofstream(dataDirectory + "/" + LinuxNetworkTools::kOverrideFileName) << Json{
        {"en0", "Wi-Fi"},
        {"en7", "USB 10/100/1000 LAN"},
        {"en8", "USB 10/100/1000 LAN"}}.dump();
}

void MonitorOnLinks::tick(bool macCloneOn) {
    center.post({kMLNotificationNameRefreshing, {}, {}});
    const bool live =
        !controller.interfaces().empty() && controller.interfaces()[0]->shouldActive();
    controller.updateConfiguration(macCloneOn && live, live, live);
}

std::optional<LinkFacts> kernelLink(const std::string& name) {
    return NetlinkRoute().link(name, nullptr);
}

} // namespace moorline::test
