#pragma once

#include "monitor/usbprobe/BusProbeDevice.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace moorline {

// The dock options of the probe tool: --recognize, and --export-model NAME with one or more
// --at LOCATION (hex location IDs of the model's root devices).
struct RecognizeCommand {
    bool recognize = false;
    std::optional<std::string> exportModelName;
    std::vector<std::uint32_t> roots;

    bool any() const { return recognize || exportModelName || !roots.empty(); }

    // Takes the dock options out of argv (argc shrinks), leaving the others for the caller.
    // False, with the reason, when one is malformed.
    static bool take(int& argc, char** argv, RecognizeCommand& command, std::string* error);

    // Recognises the dock among the probed devices with the model database of the install
    // root (what the database could not load is said on err), or prints the model file of the
    // devices below the root locations. The exit status: 0 done, 1 no dock recognised or no
    // such device.
    int run(const std::vector<BusProbeDevice>& devices, std::ostream& out, std::ostream& err) const;
};

} // namespace moorline
