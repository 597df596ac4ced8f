// The monitor's reading of command lines received from a log host, with its acknowledgement
// lines: each input is read in one delivery and, cut at a point its first byte chooses, in two.
#include "common/SettingsKeys.h"
#include "monitor/eventlog/SocketData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool isSwitch(const moorline::SocketCommand& command) {
    return command.settingsKey == moorline::kEnableAutoSwitch ||
           command.settingsKey == moorline::kEnableMacClone ||
           command.settingsKey == moorline::kAutoUploadLog;
}

std::size_t lines(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto commands = moorline::socketCommandsFromText(text);
    // At most one command per line, and only the three switches a host may set.
    if (commands.size() > lines(text) + 1 ||
        !std::all_of(commands.begin(), commands.end(), isSwitch))
        std::abort();

    // Acknowledgements need their line's end; a cut adds no line and no acknowledgement that
    // the whole text did not hold.
    moorline::SocketMessageReader whole;
    const moorline::SocketMessage once = whole.read(text);
    if (once.acknowledged.size() > lines(text))
        std::abort();
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    moorline::SocketMessageReader split;
    moorline::SocketMessage first = split.read(text.substr(0, cut));
    const moorline::SocketMessage second = split.read(text.substr(cut));
    first.acknowledged.insert(first.acknowledged.end(), second.acknowledged.begin(),
                              second.acknowledged.end());
    if (first.acknowledged.size() > lines(text))
        std::abort();
    for (const moorline::SocketMessage* message :
         {&once, static_cast<const moorline::SocketMessage*>(&first), &second}) {
        if (!std::all_of(message->commands.begin(), message->commands.end(), isSwitch))
            std::abort();
    }
    return 0;
}
