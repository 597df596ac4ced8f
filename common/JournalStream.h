#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace moorline {

// Log priorities as syslog and the journal number them; the lines of the suite use four.
enum class LogPriority : int { Error = 3, Warning = 4, Info = 6, Debug = 7 };

// The systemd journal as a program's standard output or error. systemd sets JOURNAL_STREAM to
// "DEVICE:INODE" of the stream it connected; a descriptor is that stream when its own device
// and inode match (a program whose output was redirected elsewhere inherits the variable but
// not the stream). Lines written there may start with "<N>", the sd-daemon priority prefix,
// which the journal strips and files the line under.
class JournalStream {
public:
    // Whether fd is the stream named by the JOURNAL_STREAM of this process's environment.
    static bool isJournal(int fd);
    // Whether value ("DEVICE:INODE", both decimal) names the device and inode.
    static bool matches(std::string_view value, dev_t device, ino_t inode);
    // The text with the priority prefix before each of its lines, as the journal reads a
    // message that spans lines one line at a time.
    static std::string prefixed(LogPriority priority, std::string_view text);
};

} // namespace moorline
