#include "monitor/eventlog/SocketData.h"
#include "common/SettingsKeys.h"
#include "tools/loghost/LogHostFrameReader.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes header(std::initializer_list<std::uint8_t> bytes) {
    return Bytes(bytes);
}

TEST(SocketDataTest, FramesCarryTypeLengthChecksumAndComplement) {
    EXPECT_EQ(dataWithHeader("abc", 1), (Bytes{0x01, 0x00, 0x03, 0x26, 0xD9, 'a', 'b', 'c'}));
    EXPECT_EQ(dataWithHeader("", 2), (Bytes{0x02, 0x00, 0x00, 0x00, 0xFF}));
    // Only the low 8 bits of the type are used.
    EXPECT_EQ(dataWithHeader("", 0x102), (Bytes{0x02, 0x00, 0x00, 0x00, 0xFF}));

    const auto long300 = dataWithHeader(std::string(300, 'a'), 1);
    ASSERT_TRUE(long300);
    EXPECT_EQ(Bytes(long300->begin(), long300->begin() + 5),
              header({0x01, 0x01, 0x2C, static_cast<std::uint8_t>(300 * 'a'),
                      static_cast<std::uint8_t>((300 * 'a') ^ 0xFF)}));
    EXPECT_EQ(long300->size(), 305u);

    // The length counts UTF-8 bytes, not characters.
    const auto accented = dataWithHeader("\xC3\xA9", 1);
    ASSERT_TRUE(accented);
    EXPECT_EQ((*accented)[2], 2);
}

TEST(SocketDataTest, PayloadsBeyondTheLengthFieldAreRefusedNotTruncated) {
    const auto largest = dataWithHeader(std::string(65535, 'z'), 1);
    ASSERT_TRUE(largest);
    EXPECT_EQ((*largest)[1], 0xFF);
    EXPECT_EQ((*largest)[2], 0xFF);
    EXPECT_FALSE(dataWithHeader(std::string(65536, 'z'), 1));
}

TEST(SocketDataTest, ReceivedLines) {
    struct Case {
        const char* text;
        std::vector<SocketCommand> commands;
    };
    const Case cases[] = {
        {"isautoswitchenabled=TRUE\nIsMacCloneEnabled=no",
         {{kEnableAutoSwitch, true}, {kEnableMacClone, false}}},
        {"IsEventLogEnabled=True\n", {{kAutoUploadLog, true}}},
        // Spaces belong to the key and the value: the key no longer matches.
        {"IsAutoSwitchEnabled = true", {}},
        // A carriage return stays in the value, which is then not "true".
        {"IsAutoSwitchEnabled=true\r\n", {{kEnableAutoSwitch, false}}},
        // Everything after the first "=" is the value.
        {"IsMacCloneEnabled=true=1", {{kEnableMacClone, false}}},
        {"IsMacCloneEnabled=", {{kEnableMacClone, false}}},
        {"no equals sign\n\nUnknownKey=true\n=true", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(socketCommandsFromText(c.text), c.commands) << c.text;
}

// Each case is a sequence of deliveries on one connection, with what each one says.
TEST(SocketDataTest, AcknowledgementLines) {
    struct Delivery {
        const char* text;
        std::vector<std::string> acknowledged;
        bool acknowledges;
        bool changesSettings;
        std::vector<SocketCommand> commands = {};
    };
    struct Case {
        const char* name;
        std::vector<Delivery> deliveries;
    };
    const Case cases[] = {
        {"the announcement alone", {{"Ack=\n", {}, true, false}}},
        {"a batch in one write, key in any case",
         {{"Ack=1@a\nack=2@b\nACK=3@c\n", {"1@a", "2@b", "3@c"}, true, false}}},
        {"acknowledgements beside a command",
         {{"Ack=1@a\nIsMacCloneEnabled=true\n", {"1@a"}, true, true, {{kEnableMacClone, true}}}}},
        {"no trimming: a blank before the sign is another key", {{"Ack =1@a\n", {}, false, true}}},
        {"a line cut in its value is read once whole",
         {{"Ack=1@a\nAck=2@20", {"1@a"}, true, false},
          {"20/01\nAck=3@c\n", {"2@2020/01", "3@c"}, true, false}}},
        {"a line cut in its key",
         {{"Ack=1@a\nAc", {"1@a"}, true, false}, {"k=2@b\n", {"2@b"}, true, false}}},
        {"a line cut three times",
         {{"Ack=7", {}, false, false}, {"@x", {}, false, false}, {"y\n", {"7@xy"}, true, false}}},
        {"a cut key that was no Ack after all",
         {{"A", {}, false, false},
          {"bc=1\nIsAutoSwitchEnabled=true", {}, false, true, {{kEnableAutoSwitch, true}}}}},
        {"an Ack line counts once it is finished", {{"Ack=9@z", {}, false, false}}},
        {"a command is never taken for a continuation",
         {{"IsAutoSwitchEnabled=tr", {}, false, true, {{kEnableAutoSwitch, false}}},
          {"ue\n", {}, false, true}}},
        {"empty text still counts as a settings message", {{"", {}, false, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SocketMessageReader reader;
        for (const auto& d : c.deliveries) {
            SCOPED_TRACE(d.text);
            const SocketMessage message = reader.read(d.text);
            EXPECT_EQ(message.acknowledged, d.acknowledged);
            EXPECT_EQ(message.acknowledges, d.acknowledges);
            EXPECT_EQ(message.changesSettings, d.changesSettings);
            EXPECT_EQ(message.commands, d.commands);
        }
    }
    for (const char* id : {"1@2020/01/01-00:00:00.000", "x y"})
        EXPECT_TRUE(acknowledgeableRecordID(id)) << id;
    for (const char* id : {"", "1@a\nAck=2@b", "1@\r", "tab\there"})
        EXPECT_FALSE(acknowledgeableRecordID(id)) << id;
}

std::string frameText(std::string_view payload, unsigned type) {
    const auto frame = dataWithHeader(payload, type);
    return std::string(frame->begin(), frame->end());
}

TEST(LogHostFrameReaderTest, ReassemblesFramesDeliveredByteByByte) {
    const std::string stream = frameText("mac", 2) + frameText("{\"Type\":\"a\"}", 1) +
                               frameText("", 1) + frameText(std::string(300, 'q'), 1);
    LogHostFrameReader reader;
    std::vector<LogHostFrame> frames;
    LogHostFrame frame;
    for (const char byte : stream) {
        reader.append(std::string_view(&byte, 1));
        while (reader.next(frame) == LogHostFrameReader::Status::Frame)
            frames.push_back(frame);
    }
    EXPECT_EQ(frames,
              (std::vector<LogHostFrame>{
                  {2, "mac"}, {1, "{\"Type\":\"a\"}"}, {1, ""}, {1, std::string(300, 'q')}}));
    EXPECT_EQ(reader.pendingBytes(), 0u);
}

TEST(LogHostFrameReaderTest, BadFramesFailTheStream) {
    const std::string good = frameText("abc", 1);
    std::string badSum = good;
    badSum[5] = 'x';
    std::string badComplement = good;
    badComplement[4] = 0;
    std::string badType = good;
    badType[0] = 3;
    struct Case {
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {badSum, "sums to"},
        {badComplement, "disagree"},
        {badType, "unknown frame type 3"},
        // A garbage header is refused before its announced payload arrives.
        {std::string("\x01\xFF\xFF\x10\x10", 5), "disagree"},
    };
    for (const auto& c : cases) {
        LogHostFrameReader reader;
        reader.append(c.bytes);
        LogHostFrame frame;
        std::string error;
        ASSERT_EQ(reader.next(frame, &error), LogHostFrameReader::Status::Bad) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Nothing after a bad frame is trusted.
        reader.append(good);
        EXPECT_EQ(reader.next(frame), LogHostFrameReader::Status::Bad);
    }
}

} // namespace
} // namespace moorline
