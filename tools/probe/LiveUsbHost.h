#pragma once

#include "platform/UsbHost.h"

#include <memory>
#include <string>

namespace moorline {

// The live bus for moorline-probe: the platform's USB adapter, or nullptr and a one-line
// reason (no permission, no adapter in this build).
std::unique_ptr<UsbHost> makeLiveUsbHost(std::string* error);

} // namespace moorline
