#pragma once

#include "tests/integration/netns/TestLinks.h"

#include <memory>

namespace moorline::test {

// A second network namespace for what is at the other end of the test's links (the switch): a
// veth end whose peer lives there has carrier while the peer is up, and nothing in the test's
// own namespace sees the peer. It lives as long as this object.
class PeerNamespace {
public:
    PeerNamespace();
    ~PeerNamespace();
    PeerNamespace(const PeerNamespace&) = delete;
    PeerNamespace& operator=(const PeerNamespace&) = delete;

    int fd() const { return fd_; }
    // Changes links inside this namespace.
    TestLinks& links() { return *links_; }

private:
    int fd_ = -1;
    std::unique_ptr<TestLinks> links_;
};

} // namespace moorline::test
