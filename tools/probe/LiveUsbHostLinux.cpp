// The live bus through the libusb adapter.
#include "platform/linux/LibusbUsbHost.h"
#include "tools/probe/LiveUsbHost.h"

namespace moorline {

std::unique_ptr<UsbHost> makeLiveUsbHost(std::string* error) {
    auto host = LibusbUsbHost::create(error);
    if (!host)
        return nullptr;
    // Without access to the device nodes every request would fail: say so instead of
    // printing trees of unanswered requests.
    if (!host->checkAccess(error))
        return nullptr;
    return host;
}

} // namespace moorline
