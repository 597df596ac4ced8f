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

// Calls visit(piece, terminated) for each piece of text between "\n"s; the last piece, not
// followed by one, may be empty.
template <typename Visit> void forEachLine(std::string_view text, Visit visit) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = std::min(newline, text.size());
        visit(text.substr(start, end - start), newline != std::string_view::npos);
        start = end + 1;
    }
}

void addCommand(std::string_view line, std::vector<SocketCommand>& commands) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    for (const auto& known : kCommandKeys) {
        if (equalsIgnoringCase(key, known.received)) {
            commands.push_back({known.settingsKey, equalsIgnoringCase(value, "true")});
            return;
        }
    }
}

bool isAckLine(std::string_view line) {
    const std::size_t equals = line.find('=');
    return equals != std::string_view::npos &&
           equalsIgnoringCase(line.substr(0, equals), kSocketAckKey);
}

// "A", "ac", "ACK": a delivery cut inside the key of an Ack line.
bool isAckKeyPrefix(std::string_view piece) {
    const std::string_view key = kSocketAckKey;
    return !piece.empty() && piece.size() <= key.size() &&
           equalsIgnoringCase(piece, key.substr(0, piece.size()));
}

// An Ack line longer than this is no acknowledgement of ours: its start is not kept waiting
// for its end without limit.
constexpr std::size_t kMaxAckLine = 4096;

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
    forEachLine(text, [&commands](std::string_view line, bool) { addCommand(line, commands); });
    return commands;
}

bool acknowledgeableRecordID(std::string_view recordID) {
    return !recordID.empty() && std::none_of(recordID.begin(), recordID.end(), [](char c) {
        return std::iscntrl(static_cast<unsigned char>(c)) != 0;
    });
}

SocketMessage SocketMessageReader::read(std::string_view delivery) {
    SocketMessage message;
    bool ackLines = false;
    bool otherLines = false;
    const auto acknowledgement = [&message](std::string_view line) {
        message.acknowledges = true;
        const std::string_view value = line.substr(line.find('=') + 1);
        if (!value.empty())
            message.acknowledged.emplace_back(value);
    };
    bool first = true;
    forEachLine(delivery, [&](std::string_view piece, bool terminated) {
        const bool continuation = first && !partialAck_.empty();
        first = false;
        if (continuation) {
            std::string line = std::move(partialAck_);
            partialAck_.clear();
            line.append(piece);
            if (isAckLine(line)) {
                ackLines = true;
                if (terminated)
                    acknowledgement(line);
                else if (line.size() <= kMaxAckLine)
                    partialAck_ = std::move(line);
                return;
            }
            if (!terminated && isAckKeyPrefix(line)) {
                ackLines = true;
                partialAck_ = std::move(line);
                return;
            }
            // Not an Ack line after all: the piece is read on its own, as any other.
        }
        if (isAckLine(piece)) {
            ackLines = true;
            if (terminated)
                acknowledgement(piece);
            else
                partialAck_ = piece.substr(0, kMaxAckLine);
            return;
        }
        if (!terminated && isAckKeyPrefix(piece)) {
            ackLines = true;
            partialAck_ = piece;
            return;
        }
        if (!piece.empty())
            otherLines = true;
        addCommand(piece, message.commands);
    });
    message.changesSettings = !ackLines || otherLines;
    return message;
}

} // namespace moorline
