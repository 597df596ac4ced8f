#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace moorline {

// One child process started with posix_spawn (no shell). Standard output and standard error
// can each be captured through a pipe; drain() reads both together with poll, so a child that
// fills one pipe while we wait on the other never blocks. The destructor never leaves a zombie:
// a child still running then is killed and reaped.
class ChildProcess {
public:
    struct Options {
        std::string path;                   // executable (searched in PATH when searchPath)
        std::vector<std::string> arguments; // argv[1..]
        // The child's whole environment; none inherits ours.
        std::optional<std::vector<std::string>> environment;
        bool captureOutput = false;
        bool captureError = false;
        bool searchPath = false;
    };

    struct Result {
        bool started = false;
        std::string output;
        std::string error;
        int exitStatus = -1; // -1 when the child did not exit normally
        std::string startError;
    };

    // A started child, or none (with the reason in error) when it could not be started.
    static std::optional<ChildProcess> start(const Options& options, std::string* error = nullptr);
    // Starts, drains the captured streams, waits and reports the exit status.
    static Result run(const Options& options);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    int outputFd() const { return outFd_; } // -1 when not captured
    int errorFd() const { return errFd_; }

    // Reads the captured streams up to their end (both at once) and closes them.
    void drain(std::string* output, std::string* error);
    // Waits for the child to exit; its exit status, or -1 when it did not exit normally.
    int wait();
    // Asks the child to terminate (SIGTERM); no effect once it has been reaped.
    void terminate();
    // Leaves reaping to a background thread, so the caller does not block on a child that
    // takes its time to stop.
    void detach();

private:
    ChildProcess() = default;
    void closePipes();
    void release();

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    bool reaped_ = false;
    int exitStatus_ = -1;
};

} // namespace moorline
