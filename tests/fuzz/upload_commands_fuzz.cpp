// The monitor's reading of command lines received from a log host.
#include "common/SettingsKeys.h"
#include "monitor/eventlog/SocketData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto commands = moorline::socketCommandsFromText(text);
    // At most one command per line, and only the three switches a host may set.
    if (commands.size() > static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1)
        std::abort();
    for (const auto& command : commands) {
        if (command.settingsKey != moorline::kEnableAutoSwitch &&
            command.settingsKey != moorline::kEnableMacClone &&
            command.settingsKey != moorline::kAutoUploadLog)
            std::abort();
    }
    return 0;
}
