#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace moorline {

struct LogHostRecord;

// One event record as the fleet database stores it: the columns of a row of
// "moorline_records".
//
// The record key makes a record that arrives twice one row. A monitor sends a record again
// when its connection broke before the host's TCP acknowledged it, through whichever log host
// it reaches next, with a new "Time_Stamp" (the time of sending) and the user and computer
// names as they are then. What stays the same is the sender's name, the record's fields and
// its "Record_ID" (its number in the monitor's event log and the time stamp it was made with).
// The key is the SHA-256 of exactly those: the name from the name frame and the record without
// "Time_Stamp", "User_Name" and "Computer_Name". The connection's address is left out: a
// laptop that moves from Wi-Fi to the dock's Ethernet reconnects from another address.
//
// Two different events cannot share a key: they would need the same sender name, the same
// number, the same creation time to the millisecond and the same fields, dock name included
// (it carries the dock adapter's hardware address). A monitor numbers its records without
// repeats while it runs and continues after the last number in its log, so only a restart
// with an emptied log and a clock put back to the same millisecond could repeat both; two
// laptops with the same name would still differ in their dock.
//
// A record without "Record_ID" (from a sender that does not send it) gets no key: without it
// a re-sent record and a second equal event look the same, and storing both is better than
// losing one.
struct FleetRecord {
    std::optional<std::string> key; // 32 bytes
    std::chrono::system_clock::time_point receivedAt;
    std::optional<std::string> senderAddress; // an IP address without a zone
    std::string senderName;
    std::optional<std::string> type;
    // "Time_Stamp" as "YYYY-MM-DD HH:MM:SS.mmm" (the monitor's local time); none when it is
    // missing or not a valid "yyyy/MM/dd-HH:mm:ss.SSS" time.
    std::optional<std::string> timeStamp;
    std::optional<std::string> uniqueDockName;
    std::optional<std::string> computerName;
    std::optional<std::string> userName;
    std::string record;                  // the payload's JSON text
    std::optional<std::string> recordId; // "Record_ID", to acknowledge the record with

    // A record frame as a row; none (with the reason in error) when the payload is not a
    // record: a JSON object whose values are all texts without NUL characters.
    static std::optional<FleetRecord> fromReceived(const LogHostRecord& received,
                                                   std::string* error = nullptr);
    // "yyyy/MM/dd-HH:mm:ss.SSS" as "YYYY-MM-DD HH:MM:SS.mmm"; none unless it is a real date
    // and time of the years 1 to 9999.
    static std::optional<std::string> databaseTimeStamp(const std::string& text);
};

} // namespace moorline
