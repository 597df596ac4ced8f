/*
 * Prints the records of a JSON log file, as JSON lines or as readable text, and can keep printing
 * as the file changes. Each pass of printNew reads the whole file and prints the records that the
 * previous pass, remembered in printed_, did not contain. show makes one pass; follow makes one at
 * the start and another whenever inotify reports the file's name.
 */
#include "tools/ctl/EventLogView.h"

#include "common/ConfigReader.h"
#include "common/FileDescriptor.h"
#include "tools/ctl/TerminalText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace moorline {

namespace {

// Fields in the order people read them; any others follow in the file's order.
constexpr const char* kOrder[] = {
    "Unique_Dock_Name", "Type", "Connected", "Device_Type", "Description",
    "Device_Info",      "Port", "VID",       "PID",         "Distinct_ID",
    "Manufacturer"};

// Strings lose their JSON quotes; other values become compact JSON. Invalid UTF-8 is replaced, as
// dump would otherwise throw.
std::string valueText(const Json& value) {
    return value.is_string() ? value.get<std::string>()
                             : value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

// A record with PK 7, Time_Stamp "10:00", Type "hub" and X 1 becomes "#7 10:00  Type: hub; X: 1".
// Without a PK the number is "?".
std::string EventLogView::recordText(const Json& record) {
    if (!record.is_object())
        return valueText(record);
    std::string text = "#" + (record.contains("PK") ? valueText(record["PK"]) : std::string("?"));
    if (record.contains("Time_Stamp"))
        text += " " + valueText(record["Time_Stamp"]);
    std::string fields;
    const auto add = [&](const std::string& key, const Json& value) {
        fields += (fields.empty() ? "" : "; ") + key + ": " + valueText(value);
    };
    for (const char* key : kOrder)
        if (record.contains(key))
            add(key, record[key]);
    for (const auto& [key, value] : record.items()) {
        const bool known = key == "PK" || key == "Time_Stamp" ||
                           std::any_of(std::begin(kOrder), std::end(kOrder),
                                       [&name = key](const char* k) { return name == k; });
        if (!known)
            add(key, value);
    }
    return fields.empty() ? text : text + "  " + fields;
}

bool EventLogView::printNew(std::ostream& out, std::string* error) {
    std::error_code missing;
    // A missing log is not an error. Forgetting the printed records means a log created later is
    // printed in full.
    if (!std::filesystem::exists(path_, missing)) {
        printed_.clear();
        return true;
    }
    // Tested separately so that the system's reason can be reported; the read below gives none.
    if (::access(path_.c_str(), R_OK) != 0) {
        if (error)
            *error = path_ + ": " + std::strerror(errno);
        return false;
    }
    const auto records = ConfigReader(path_).read();
    std::set<std::string> present;
    if (records && records->is_array()) {
        for (const auto& record : *records) {
            // The serialised record is its identity, so a record whose content changes is printed
            // again. Without indentation it is also a single line, as the JSON output requires.
            const std::string key = record.dump(-1, ' ', false, Json::error_handler_t::replace);
            present.insert(key);
            if (printed_.contains(key))
                continue;
            out << (json_ ? key : printableText(recordText(record))) << '\n';
        }
    }
    // Replaced rather than merged: after A, B the contents B, C print only C, and A is forgotten.
    // The set thus never outgrows the file.
    printed_ = std::move(present);
    // Lets a reader at the other end of a pipe see new records at once while following.
    out << std::flush;
    return true;
}

bool EventLogView::show(std::ostream& out, std::string* error) {
    return printNew(out, error);
}

bool EventLogView::follow(std::ostream& out, std::string* error) {
    // The directory is watched, not the file, so the log may be missing at first, deleted or
    // replaced by a rename. The path needs a directory part, since an empty one cannot be watched.
    const auto directory = std::filesystem::path(path_).parent_path().string();
    const std::string name = std::filesystem::path(path_).filename().string();
    FileDescriptor watch(::inotify_init1(IN_CLOEXEC));
    if (!watch.valid() ||
        ::inotify_add_watch(watch.get(), directory.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE) < 0) {
        if (error)
            *error = directory + ": cannot be watched: " + std::strerror(errno);
        return false;
    }
    // Watching starts before the first look, so nothing written in between is missed.
    if (!printNew(out, error))
        return false;
    // Aligned because events are read in place through a cast. The size leaves room for an event
    // with the longest file name; read fails if the next event does not fit.
    alignas(inotify_event) char buffer[4096];
    // Left only through a failure, so follow never returns true.
    while (true) {
        pollfd ready{watch.get(), POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = std::strerror(errno);
            return false;
        }
        const ssize_t length = ::read(watch.get(), buffer, sizeof buffer);
        if (length <= 0) {
            if (length < 0 && errno == EINTR)
                continue;
            if (error)
                *error = directory + ": watching ended";
            return false;
        }
        bool ours = false;
        // One read may bring several events of different sizes. len includes the padding after the
        // name: "log.json" is padded to 16 bytes, so the step is 16 + 16 = 32.
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events without a name have len 0 and no name to compare. Several hits in one batch
            // lead to a single pass.
            ours = ours || (event->len > 0 && name == event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        if (ours && !printNew(out, error))
            return false;
    }
}

} // namespace moorline
