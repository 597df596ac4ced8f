/*
 * Writes a JSON array of numbered records to a file through a bounded text buffer.
 */
#include "tests/support/EventLogBacklog.h"

#include "common/ConfigWriter.h"
#include "common/Json.h"

#include <fstream>

namespace moorline::test {

bool writeEventLogBacklog(const std::string& path, std::size_t count, std::size_t filler) {
    std::ofstream out(path, std::ios::trunc);
    if (count == 0)
        return static_cast<bool>(out << "[]\n");
    out << "[\n";
    std::string chunk;
    for (std::size_t pk = 1; pk <= count; ++pk) {
        const Json record = {{"PK", std::to_string(pk)},
                             {"Unique_Dock_Name", "Varnholt Dock-00E04C680001"},
                             {"Connected", "1"},
                             {"Type", "Device (non-storage)"},
                             {"Device_Type", "Human Interface Device"},
                             {"Description", "USB Receiver"},
                             {"Device_Info", std::string(filler, 'x')},
                             {"Port", "USB"},
                             {"VID", "0x046d"},
                             {"PID", "0xc52b"},
                             {"Distinct_ID", "record-" + std::to_string(pk)},
                             {"Manufacturer", "Logitech"},
                             {"Time_Stamp", "2026/12/24-09:15:02.417"}};
        ConfigWriter::appendArrayElement(chunk, record);
        // The last record gets no comma: with a count of 2, record 1 ends in ",\n" and record 2 in
        // "\n".
        chunk += pk < count ? ",\n" : "\n";
        // Bounds the buffer to about 256 KiB plus one record, whatever the count; the remainder
        // goes out after the loop.
        if (chunk.size() > 256 * 1024) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk << "]\n";
    // Flushing first brings errors of still buffered output into the result. A failed open also
    // ends here as false, since the stream keeps its error state.
    return static_cast<bool>(out.flush());
}

} // namespace moorline::test
