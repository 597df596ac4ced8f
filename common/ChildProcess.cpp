#include "common/ChildProcess.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace moorline {

namespace {

// A pipe whose ends close on exec; the child gets its write end through dup2, which clears
// the flag on the copy.
struct Pipe {
    int read = -1;
    int write = -1;
    bool open(std::string* error) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            if (error)
                *error = std::string("pipe: ") + std::strerror(errno);
            return false;
        }
        read = fds[0];
        write = fds[1];
        return true;
    }
    void closeRead() {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    void closeWrite() {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
};

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

int decodeStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::optional<ChildProcess> ChildProcess::start(const Options& options, std::string* error) {
    Pipe out, err;
    if ((options.captureOutput && !out.open(error)) || (options.captureError && !err.open(error)))
        return std::nullopt;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.captureOutput)
        posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    if (options.captureError)
        posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);

    // The child starts with default signal handling and an empty mask, whatever ours are.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argvStrings;
    argvStrings.push_back(options.path);
    argvStrings.insert(argvStrings.end(), options.arguments.begin(), options.arguments.end());
    auto argv = pointers(argvStrings);
    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    if (options.environment) {
        envStrings = *options.environment;
        envp = pointers(envStrings);
    }

    pid_t pid = -1;
    const int rc = options.searchPath
                       ? ::posix_spawnp(&pid, options.path.c_str(), &actions, &attributes,
                                        argv.data(), options.environment ? envp.data() : environ)
                       : ::posix_spawn(&pid, options.path.c_str(), &actions, &attributes,
                                       argv.data(), options.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        if (error)
            *error = options.path + ": " + std::strerror(rc);
        return std::nullopt;
    }

    ChildProcess child;
    child.pid_ = pid;
    out.closeWrite();
    err.closeWrite();
    child.outFd_ = std::exchange(out.read, -1);
    child.errFd_ = std::exchange(err.read, -1);
    return child;
}

ChildProcess::Result ChildProcess::run(const Options& options) {
    Result result;
    auto child = start(options, &result.startError);
    if (!child)
        return result;
    result.started = true;
    child->drain(&result.output, &result.error);
    result.exitStatus = child->wait();
    return result;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept {
    *this = std::move(other);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        release();
        pid_ = std::exchange(other.pid_, -1);
        outFd_ = std::exchange(other.outFd_, -1);
        errFd_ = std::exchange(other.errFd_, -1);
        reaped_ = std::exchange(other.reaped_, false);
        exitStatus_ = std::exchange(other.exitStatus_, -1);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    release();
}

void ChildProcess::release() {
    closePipes();
    if (pid_ > 0 && !reaped_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    pid_ = -1;
    reaped_ = false;
}

void ChildProcess::closePipes() {
    for (int* fd : {&outFd_, &errFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void ChildProcess::drain(std::string* output, std::string* error) {
    struct Stream {
        int* fd;
        std::string* text;
    };
    std::array<Stream, 2> streams{{{&outFd_, output}, {&errFd_, error}}};
    std::array<char, 65536> buffer;
    for (;;) {
        std::array<pollfd, 2> fds{};
        std::array<Stream*, 2> owners{};
        nfds_t count = 0;
        for (auto& s : streams) {
            if (*s.fd < 0)
                continue;
            fds[count] = pollfd{*s.fd, POLLIN, 0};
            owners[count++] = &s;
        }
        if (count == 0)
            return;
        if (::poll(fds.data(), count, -1) < 0) {
            if (errno == EINTR)
                continue;
            closePipes();
            return;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                if (owners[i]->text)
                    owners[i]->text->append(buffer.data(), static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(*owners[i]->fd);
                *owners[i]->fd = -1;
            }
        }
    }
}

int ChildProcess::wait() {
    if (pid_ <= 0)
        return -1;
    if (!reaped_) {
        int status = 0;
        pid_t rc;
        while ((rc = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        exitStatus_ = rc == pid_ ? decodeStatus(status) : -1;
    }
    return exitStatus_;
}

void ChildProcess::terminate() {
    if (pid_ > 0 && !reaped_)
        ::kill(pid_, SIGTERM);
}

void ChildProcess::detach() {
    closePipes();
    if (pid_ > 0 && !reaped_) {
        std::thread([pid = pid_] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    pid_ = -1;
    reaped_ = false;
}

} // namespace moorline
