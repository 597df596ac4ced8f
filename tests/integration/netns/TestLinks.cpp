/*
 * Creates, changes and deletes links through one libnl route socket, which stays tied to the
 * namespace it was connected in. Changes to an existing link take two objects: the kernel's
 * current link, which says which one is meant, and a fresh one that carries just the new
 * attributes. Both kinds are held in LinkPtr, so an early return from a failed check releases
 * them.
 */
#include "tests/integration/netns/TestLinks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>

#include <memory>
#include <netlink/route/link.h>
#include <netlink/route/link/veth.h>

namespace moorline::test {

namespace {

struct LinkPut {
    void operator()(rtnl_link* link) const { rtnl_link_put(link); }
};
using LinkPtr = std::unique_ptr<rtnl_link, LinkPut>;

// Index 0 makes the kernel look the link up by name. A failed lookup fails the test but does not
// stop it, and returns an empty pointer that the caller must check.
LinkPtr kernelLink(nl_sock* socket, const std::string& name) {
    rtnl_link* link = nullptr;
    const int rc = rtnl_link_get_kernel(socket, 0, name.c_str(), &link);
    EXPECT_EQ(rc, 0) << name << ": " << nl_geterror(rc);
    return LinkPtr(link);
}

void change(nl_sock* socket, const std::string& name, rtnl_link* changes) {
    const auto original = kernelLink(socket, name);
    if (!original) {
        return;
    }
    const int rc = rtnl_link_change(socket, original.get(), changes, 0);
    EXPECT_EQ(rc, 0) << name << ": " << nl_geterror(rc);
}

} // namespace

TestLinks::TestLinks(int namespaceFd) : socket_(nl_socket_alloc()) {
    // A socket belongs to the namespace it was made in, whichever this thread is in later.
    const int own = namespaceFd >= 0 ? ::open("/proc/thread-self/ns/net", O_RDONLY) : -1;
    if (namespaceFd >= 0) {
        EXPECT_EQ(::setns(namespaceFd, CLONE_NEWNET), 0);
    }
    // nl_socket_alloc() opens nothing yet: the kernel socket is made here, so this call has to
    // stand between the two setns() calls.
    EXPECT_EQ(nl_connect(socket_, NETLINK_ROUTE), 0);
    if (own >= 0) {
        EXPECT_EQ(::setns(own, CLONE_NEWNET), 0);
        ::close(own);
    }
}

TestLinks::~TestLinks() {
    nl_socket_free(socket_);
}

bool TestLinks::addDummy(const std::string& name) {
    LinkPtr link(rtnl_link_alloc());
    rtnl_link_set_name(link.get(), name.c_str());
    rtnl_link_set_type(link.get(), "dummy");
    if (rtnl_link_add(socket_, link.get(), NLM_F_CREATE | NLM_F_EXCL) == 0) {
        return true;
    }
    // Any failure above leads here. The peer of "dock0" is "dock0p", so a name may have at most 14
    // characters to stay within the kernel's limit of 15.
    addVeth(name, name + "p");
    return false;
}

void TestLinks::addVeth(const std::string& name, const std::string& peer) {
    // The pid chooses the peer's namespace: that of this process, whichever one the socket belongs
    // to.
    const int rc = rtnl_link_veth_add(socket_, name.c_str(), peer.c_str(), ::getpid());
    ASSERT_EQ(rc, 0) << "veth " << name << ": " << nl_geterror(rc);
}

void TestLinks::addVeth(const std::string& name, const std::string& peer, int peerNamespaceFd) {
    LinkPtr link(rtnl_link_veth_alloc());
    ASSERT_TRUE(link);
    rtnl_link_set_name(link.get(), name.c_str());
    {
        // The getter hands out a reference of its own, which LinkPtr drops at the end of the
        // block; the pair keeps the peer alive.
        LinkPtr peerLink(rtnl_link_veth_get_peer(link.get()));
        rtnl_link_set_name(peerLink.get(), peer.c_str());
        rtnl_link_set_ns_fd(peerLink.get(), peerNamespaceFd);
    }
    const int rc = rtnl_link_add(socket_, link.get(), NLM_F_CREATE | NLM_F_EXCL);
    ASSERT_EQ(rc, 0) << "veth " << name << ": " << nl_geterror(rc);
}

// Deleting one end of a veth pair deletes the other end too.
void TestLinks::remove(const std::string& name) {
    const auto link = kernelLink(socket_, name);
    if (link) {
        const int rc = rtnl_link_delete(socket_, link.get());
        EXPECT_EQ(rc, 0) << name << ": " << nl_geterror(rc);
    }
}

void TestLinks::setAddress(const std::string& name, const std::string& address) {
    nl_addr* addr = nullptr;
    ASSERT_EQ(nl_addr_parse(address.c_str(), AF_LLC, &addr), 0) << address;
    LinkPtr changes(rtnl_link_alloc());
    rtnl_link_set_addr(changes.get(), addr);
    // The link took its own reference to the address, so the one from parsing is dropped here.
    nl_addr_put(addr);
    change(socket_, name, changes.get());
}

void TestLinks::setUp(const std::string& name, bool up) {
    LinkPtr changes(rtnl_link_alloc());
    if (up) {
        rtnl_link_set_flags(changes.get(), IFF_UP);
    } else {
        // Unsetting also marks the flag as changed, so the kernel clears IFF_UP and the link's
        // other flags stay.
        rtnl_link_unset_flags(changes.get(), IFF_UP);
    }
    change(socket_, name, changes.get());
}

// Leaves the link down; a caller that needs it up calls setUp() with the new name.
void TestLinks::rename(const std::string& name, const std::string& newName) {
    setUp(name, false); // the kernel renames only links that are down
    LinkPtr changes(rtnl_link_alloc());
    rtnl_link_set_name(changes.get(), newName.c_str());
    change(socket_, name, changes.get());
}

} // namespace moorline::test
