#pragma once

#include <set>
#include <sys/types.h>

namespace moorline::test {

// What a running process uses, read from /proc.

// CPU seconds (user and system) the process has used so far, or 0 when it cannot be read.
double cpuSeconds(pid_t pid);
// The numbers of the file descriptors the process has open.
std::set<int> openDescriptors(pid_t pid);

} // namespace moorline::test
