#include "monitor/eventlog/SocketData.h"

#include "common/SettingsKeys.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace moorline {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

struct CommandKey {
    const char* received;
    const char* settingsKey;
};
constexpr std::array kCommandKeys{
    CommandKey{"IsAutoSwitchEnabled", kEnableAutoSwitch},
    CommandKey{"IsMacCloneEnabled", kEnableMacClone},
    CommandKey{"IsEventLogEnabled", kAutoUploadLog},
};

} // namespace

std::uint8_t socketDataChecksum(std::string_view bytes) {
    std::uint8_t sum = 0;
    for (const char c : bytes)
        sum = static_cast<std::uint8_t>(sum + static_cast<unsigned char>(c));
    return sum;
}

std::string uploadRecordID(std::int64_t pk, std::string_view timeStamp) {
    std::string id = std::to_string(pk);
    id += '@';
    id += timeStamp;
    return id;
}

std::optional<std::vector<std::uint8_t>> dataWithHeader(std::string_view text, unsigned type) {
    if (text.size() > kSocketFrameMaxPayload)
        return std::nullopt;
    const auto length = static_cast<std::uint16_t>(text.size());
    const std::uint8_t sum = socketDataChecksum(text);
    std::vector<std::uint8_t> frame;
    frame.reserve(kSocketFrameHeaderSize + text.size());
    frame.push_back(static_cast<std::uint8_t>(type & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(length >> 8));
    frame.push_back(static_cast<std::uint8_t>(length & 0xFF));
    frame.push_back(sum);
    frame.push_back(static_cast<std::uint8_t>(sum ^ 0xFF));
    frame.insert(frame.end(), text.begin(), text.end());
    return frame;
}

std::vector<SocketCommand> socketCommandsFromText(std::string_view text) {
    std::vector<SocketCommand> commands;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        for (const auto& known : kCommandKeys) {
            if (equalsIgnoringCase(key, known.received)) {
                commands.push_back({known.settingsKey, equalsIgnoringCase(value, "true")});
                break;
            }
        }
    }
    return commands;
}

} // namespace moorline
