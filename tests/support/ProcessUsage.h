#pragma once

#include <set>
#include <sys/types.h>

namespace moorline::test {

// What a running process uses, read from /proc.

// CPU seconds (user and system) the process has used so far, or 0 when it cannot be read.
double cpuSeconds(pid_t pid);
// The numbers of the file descriptors the process has open.
std::set<int> openDescriptors(pid_t pid);
// A resident-memory figure of /proc/PID/status in kB ("VmRSS", "VmHWM"), or -1.
double statusKilobytes(pid_t pid, const char* field);
// Starts the process's peak resident memory (VmHWM) again from what it holds now, so that a
// measurement leaves out what a setup used before it; false when the kernel refused.
bool resetPeakResident(pid_t pid);

} // namespace moorline::test
