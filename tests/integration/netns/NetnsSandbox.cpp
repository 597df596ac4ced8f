#include "tests/integration/netns/NetnsSandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace moorline::test {

namespace {

constexpr int kCannotIsolate = 77;

[[noreturn]] void cannotIsolate(int pipe, const std::string& what) {
    const std::string reason = what + ": " + std::strerror(errno);
    [[maybe_unused]] const auto written = ::write(pipe, reason.data(), reason.size());
    ::_exit(kCannotIsolate);
}

} // namespace

void runInFreshNetworkNamespace(const std::function<void()>& body) {
    int reasonPipe[2];
    ASSERT_EQ(::pipe(reasonPipe), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reasonPipe[0]);
        if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
            cannotIsolate(reasonPipe[1], "unshare(CLONE_NEWNET | CLONE_NEWNS)");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
            cannotIsolate(reasonPipe[1], "remounting /sys in the new namespace");
        }
        ::close(reasonPipe[1]);
        body();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ::close(reasonPipe[1]);
    std::string reason;
    char buffer[256];
    for (ssize_t n; (n = ::read(reasonPipe[0], buffer, sizeof buffer)) > 0;) {
        reason.append(buffer, static_cast<size_t>(n));
    }
    ::close(reasonPipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "test body died with signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kCannotIsolate) {
        const char* required = std::getenv("MOORLINE_REQUIRE_NETNS");
        if (required && *required) {
            FAIL() << "network namespaces are required here but cannot be created: " << reason;
        }
        GTEST_SKIP() << "network namespaces cannot be created here (" << reason
                     << "); run as root with CAP_SYS_ADMIN to include this test";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the test body in the namespace failed (see above)";
}

} // namespace moorline::test
