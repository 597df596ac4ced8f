#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moorline {

// The wire format between the monitor and a log host.
//
// Monitor to host: frames of a 5-byte header and a UTF-8 payload. The header holds the frame
// type, the payload length (16 bits, big-endian), the sum of the payload bytes modulo 256 and
// that sum's complement.
inline constexpr std::uint8_t kSocketFrameTypeEventRecord = 1;
inline constexpr std::uint8_t kSocketFrameTypeComputerName = 2;
inline constexpr std::size_t kSocketFrameHeaderSize = 5;
inline constexpr std::size_t kSocketFrameMaxPayload = 0xFFFF;

// The frame of text with the low 8 bits of type; none when the text is longer than the
// length field can describe, so that a frame never announces fewer bytes than it carries.
std::optional<std::vector<std::uint8_t>> dataWithHeader(std::string_view text, unsigned type);

// The sum of the bytes modulo 256.
std::uint8_t socketDataChecksum(std::string_view bytes);

// A type-1 payload carries the record's identity under this key beside its fields:
// "<PK>@<time stamp>", its number in the event log and the time stamp it was made with. The
// record's "Time_Stamp" is replaced by the time of sending, so a record sent again after a
// broken connection differs from its first copy; the identity stays the same, which lets a log
// host store it once and still keep two equal events (the same device plugged in twice) apart.
inline constexpr const char* kUploadRecordIDKey = "Record_ID";
std::string uploadRecordID(std::int64_t pk, std::string_view timeStamp);

// Host to monitor: lines "key=value" separated by "\n". A command sets one boolean setting.
struct SocketCommand {
    std::string settingsKey; // the settings key the command's key stands for
    bool value = false;
    bool operator==(const SocketCommand&) const = default;
};

// The commands of one delivery of received text, in order. The key before the first "=" is
// compared case-insensitively, with no trimming; the value is true exactly when it is "true" in
// any case (a trailing carriage return makes it false). Lines without "=" and unknown keys are
// skipped.
std::vector<SocketCommand> socketCommandsFromText(std::string_view text);

// A host that acknowledges what it stored sends "Ack=\n" right after accepting a connection,
// then "Ack=<Record_ID>\n" for each record once it is stored durably. The key is compared like
// the command keys (ignoring case, no trimming).
inline constexpr const char* kSocketAckKey = "Ack";

// Whether an acknowledgement line can name this Record_ID: one with a control character (a
// line break above all) cannot be sent back as one line.
bool acknowledgeableRecordID(std::string_view recordID);

// What one delivery of host text says.
struct SocketMessage {
    std::vector<SocketCommand> commands;
    std::vector<std::string> acknowledged; // Record_IDs, in order
    bool acknowledges = false;             // an Ack line came, the announcement included
    // False for a delivery made only of Ack lines: acknowledgements change no settings.
    bool changesSettings = true;
};

// Reads the host's deliveries on one connection. Commands follow socketCommandsFromText: each
// delivery on its own. Ack lines alone are reassembled across deliveries, since a host that
// acknowledges a large batch in one write has it cut at arbitrary points; an Ack line counts
// only once its "\n" has arrived.
class SocketMessageReader {
public:
    SocketMessage read(std::string_view delivery);

private:
    // The start of an Ack line (or of its key) at the end of the last delivery.
    std::string partialAck_;
};

} // namespace moorline
