#pragma once

#include <string>

struct nl_sock;

namespace moorline::test {

// Creates and changes links in a network namespace for tests, over libnl: the current one, or
// the one of a namespace descriptor. Each call fails the current test on error.
class TestLinks {
public:
    explicit TestLinks(int namespaceFd = -1);
    ~TestLinks();
    TestLinks(const TestLinks&) = delete;
    TestLinks& operator=(const TestLinks&) = delete;

    // A dummy link; where the kernel has no dummy driver, one end of a veth pair (its peer
    // "<name>p" stays down, so the link has no carrier either way). True for a real dummy.
    bool addDummy(const std::string& name);
    void addVeth(const std::string& name, const std::string& peer);
    // A veth pair whose peer lives in the namespace of the descriptor.
    void addVeth(const std::string& name, const std::string& peer, int peerNamespaceFd);
    void remove(const std::string& name);
    void setAddress(const std::string& name, const std::string& address);
    void setUp(const std::string& name, bool up);
    void rename(const std::string& name, const std::string& newName);

private:
    nl_sock* socket_ = nullptr;
};

} // namespace moorline::test
