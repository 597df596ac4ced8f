// The log host's frame reader and record line over arbitrary monitor streams, delivered in
// pieces whose sizes come from the input itself.
#include "monitor/eventlog/SocketData.h"
#include "tools/loghost/LogHost.h"
#include "tools/loghost/LogHostFrameReader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    moorline::LogHostFrameReader reader;
    moorline::LogHostFrame frame;
    std::size_t consumed = 0;
    for (std::size_t offset = 0; offset < stream.size(); offset += piece) {
        reader.append(stream.substr(offset, piece));
        for (;;) {
            const auto status = reader.next(frame);
            if (status != moorline::LogHostFrameReader::Status::Frame)
                break;
            // A frame read back encodes to exactly the bytes it came from.
            const auto encoded = moorline::dataWithHeader(frame.payload, frame.type);
            if (!encoded || stream.substr(consumed, encoded->size()) !=
                                std::string_view(reinterpret_cast<const char*>(encoded->data()),
                                                 encoded->size()))
                std::abort();
            consumed += encoded->size();
            (void)moorline::LogHost::recordLine(frame.payload, "name", "127.0.0.1:1");
        }
    }
    return 0;
}
