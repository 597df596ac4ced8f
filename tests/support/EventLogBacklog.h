#pragma once

#include <cstddef>
#include <string>

namespace moorline::test {

// Writes an event log file of count records numbered from 1, as the monitor writes it, piece
// by piece: a benchmark's setup must not leave a large peak of its own in the process. Each
// record carries the fields of a USB device record, "Distinct_ID" "record-<PK>" and filler
// bytes in "Device_Info". False when the file could not be written.
bool writeEventLogBacklog(const std::string& path, std::size_t count, std::size_t filler = 64);

} // namespace moorline::test
