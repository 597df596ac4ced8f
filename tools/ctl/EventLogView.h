#pragma once

#include "common/Json.h"

#include <ostream>
#include <set>
#include <string>

namespace moorline {

// moorlinectl log: the records of the event log file (those the monitor has written and the
// upload client has not yet delivered), one line each, as text or JSON; with follow, it goes on
// printing each record that appears in the file until it is stopped.
class EventLogView {
public:
    EventLogView(std::string path, bool json) : path_(std::move(path)), json_(json) {}

    // Prints the records in the file now. False, with the reason, when the file exists but
    // cannot be read; a missing file holds no records.
    bool show(std::ostream& out, std::string* error);
    // show(), then every record that appears later, as the file is replaced. Returns only when
    // watching fails (false, with the reason).
    bool follow(std::ostream& out, std::string* error);

    // One record as text: number, time stamp, then the other fields.
    static std::string recordText(const Json& record);

private:
    // Prints the records not printed before; forgets those that left the file.
    bool printNew(std::ostream& out, std::string* error);

    std::string path_;
    bool json_;
    std::set<std::string> printed_; // records (their JSON text) still in the file
};

} // namespace moorline
