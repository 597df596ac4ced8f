/*
 * Reads a process's CPU time, open descriptors and memory figures from its entries under /proc.
 */
#include "tests/support/ProcessUsage.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace moorline::test {

double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name (which may hold spaces) start at its closing parenthesis.
    const auto end = text.rfind(')');
    if (end == std::string::npos)
        return 0;
    // Adding 2 skips the parenthesis and the space, so the first word read is field 3, the state
    // letter.
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i) { // fields 14 and 15: utime, stime
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    }
    // The kernel counts in clock ticks: 150 and 50 at 100 ticks a second give 2.0 seconds.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::set<int> openDescriptors(pid_t pid) {
    std::set<int> numbers;
    std::error_code error;
    // The error code makes a missing process give an empty set instead of an exception.
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        numbers.insert(std::stoi(entry.path().filename()));
    return numbers;
}

double statusKilobytes(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // The colon keeps a name from matching a longer one; stod skips the blanks and stops before
    // "kB".
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size()));
    }
    return -1;
}

bool resetPeakResident(pid_t pid) {
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5"; // resets the peak resident set size
    // Flushing forces the write now, so a refusal shows in the state returned below.
    clear.flush();
    return static_cast<bool>(clear);
}

} // namespace moorline::test
