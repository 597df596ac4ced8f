#include "tests/integration/netns/PeerNamespace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace moorline::test {

PeerNamespace::PeerNamespace() {
    // A namespace lives while a descriptor of it is open: made, kept, and left again.
    const int own = ::open("/proc/thread-self/ns/net", O_RDONLY);
    EXPECT_GE(own, 0);
    EXPECT_EQ(::unshare(CLONE_NEWNET), 0);
    fd_ = ::open("/proc/thread-self/ns/net", O_RDONLY);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::setns(own, CLONE_NEWNET), 0);
    ::close(own);
    links_ = std::make_unique<TestLinks>(fd_);
}

PeerNamespace::~PeerNamespace() {
    links_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

} // namespace moorline::test
