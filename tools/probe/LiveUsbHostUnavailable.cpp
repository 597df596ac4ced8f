// Built when no live USB adapter is part of the build: only recordings can be probed.
#include "tools/probe/LiveUsbHost.h"

namespace moorline {

std::unique_ptr<UsbHost> makeLiveUsbHost(std::string* error) {
    if (error)
        *error = "the live USB bus is not available in this build; use --replay FILE";
    return nullptr;
}

} // namespace moorline
