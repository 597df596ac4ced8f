#pragma once

#include <optional>
#include <string>
#include <vector>

namespace moorline {

// Runs an executable directly (no shell) as a child process. Captured output is drained from
// both pipes together, so a child that writes a lot to both never blocks. A child that cannot
// be started yields no output. Exit status is never reported.
class MLTaskHelper {
public:
    using Arguments = std::optional<std::vector<std::string>>;

    static void runTaskAtPath(const std::string& path, const Arguments& arguments);
    static void runTaskAtPath(const std::string& path, const Arguments& arguments,
                              bool waitUntilExit);
    static std::optional<std::string> runTaskWithOutputAtPath(const std::string& path,
                                                              const Arguments& arguments,
                                                              bool waitUntilExit);
    // Only the out-slots that are given are captured; the other streams are inherited.
    static void runTaskAtPath(const std::string& path, const Arguments& arguments,
                              std::optional<std::string>* output,
                              std::optional<std::string>* error, bool waitUntilExit);
};

} // namespace moorline
