// Reachability from rtnetlink dumps, decoded from bytes: a default route of the main table
// through a link that is up and running.
#include "platform/linux/RouteReachability.h"

#include <gtest/gtest.h>

#include <cstring>
#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <vector>

namespace moorline {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the object's bytes as they lie in memory, then pads the whole buffer to the 4-byte
// netlink boundary. The padding is right only if the value started on such a boundary.
template <typename T> void append(Bytes& bytes, const T& value) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
    bytes.resize(NLMSG_ALIGN(bytes.size()));
}

void attribute(Bytes& bytes, unsigned short type, const Bytes& payload) {
    // The length covers header and payload but not the padding after them: a 4-byte payload gives
    // 4 + 4 = 8.
    rtattr header{static_cast<unsigned short>(RTA_LENGTH(payload.size())), type};
    append(bytes, header);
    // Takes back any padding append() added, so that the payload follows the header directly. With
    // the 4-byte rtattr there is none and the size stays the same.
    bytes.resize(bytes.size() - NLMSG_ALIGN(sizeof header) + sizeof header);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // The next attribute must start on a 4-byte boundary, so the gap is filled here without being
    // counted in the header.
    bytes.resize(RTA_ALIGN(bytes.size()));
}

// Host byte order, which is what rtnetlink uses for these numbers.
Bytes u32(std::uint32_t value) {
    Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

Bytes message(std::uint16_t type, const Bytes& payload) {
    Bytes bytes;
    // The length is the 16-byte header plus the payload, so a link message with its 16-byte
    // ifinfomsg says 32. NLM_F_MULTI marks it as one part of a dump.
    nlmsghdr header{std::uint32_t(NLMSG_HDRLEN + payload.size()), type, NLM_F_MULTI, 1, 0};
    append(bytes, header);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.resize(NLMSG_ALIGN(bytes.size()));
    return bytes;
}

Bytes link(int index, unsigned flags) {
    Bytes payload;
    ifinfomsg info{};
    info.ifi_index = index;
    info.ifi_flags = flags;
    append(payload, info);
    return message(RTM_NEWLINK, payload);
}

// The attributes arrive as finished, padded blocks and are placed straight after the rtmsg. A
// destination length of 0 matches every address and so makes a default route.
Bytes route(unsigned char dstLength, unsigned char table, std::vector<Bytes> attributes,
            unsigned char type = RTN_UNICAST) {
    Bytes payload;
    rtmsg header{};
    header.rtm_family = AF_INET;
    header.rtm_dst_len = dstLength;
    header.rtm_table = table;
    header.rtm_type = type;
    append(payload, header);
    for (const Bytes& a : attributes)
        payload.insert(payload.end(), a.begin(), a.end());
    return message(RTM_NEWROUTE, payload);
}

Bytes oif(int index) {
    Bytes bytes;
    attribute(bytes, RTA_OIF, u32(std::uint32_t(index)));
    return bytes;
}

Bytes multipath(std::vector<int> indexes) {
    Bytes hops;
    for (int index : indexes) {
        rtnexthop hop{};
        // A hop without attributes of its own is just this structure, so its length alone leads
        // the reader to the next hop.
        hop.rtnh_len = sizeof hop;
        hop.rtnh_ifindex = index;
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&hop);
        hops.insert(hops.end(), raw, raw + sizeof hop);
    }
    Bytes bytes;
    attribute(bytes, RTA_MULTIPATH, hops);
    return bytes;
}

// Each part already ends on a boundary, so plain concatenation gives a valid dump.
Bytes join(std::vector<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(RouteReachability, ADefaultRouteThroughALinkThatIsUpAndRunning) {
    // IFF_UP says the link is switched on and IFF_RUNNING that it is operational; the case without
    // carrier has only the first.
    constexpr unsigned kUp = IFF_UP | IFF_RUNNING;
    Bytes tableAttribute;
    // Table numbers can come in an attribute instead of the header field. The case using this one
    // leaves the field at RT_TABLE_UNSPEC, so only a reader of the attribute sees table 100.
    attribute(tableAttribute, RTA_TABLE, u32(100));
    struct Case {
        const char* name;
        Bytes dump;
        bool reachable;
    } cases[] = {
        {"default via eth", join({link(2, kUp), route(0, RT_TABLE_MAIN, {oif(2)})}), true},
        {"route before its link", join({route(0, RT_TABLE_MAIN, {oif(2)}), link(2, kUp)}), true},
        {"link up without carrier", join({link(2, IFF_UP), route(0, RT_TABLE_MAIN, {oif(2)})}),
         false},
        {"link down", join({link(2, 0), route(0, RT_TABLE_MAIN, {oif(2)})}), false},
        {"only a subnet route", join({link(2, kUp), route(24, RT_TABLE_MAIN, {oif(2)})}), false},
        {"default in another table",
         join({link(2, kUp), route(0, RT_TABLE_UNSPEC, {tableAttribute, oif(2)})}), false},
        {"unreachable route type",
         join({link(2, kUp), route(0, RT_TABLE_MAIN, {oif(2)}, RTN_UNREACHABLE)}), false},
        {"loopback", join({link(1, kUp | IFF_LOOPBACK), route(0, RT_TABLE_MAIN, {oif(1)})}), false},
        {"multipath, one hop up",
         join({link(2, 0), link(3, kUp), route(0, RT_TABLE_MAIN, {multipath({2, 3})})}), true},
        {"no routes", link(2, kUp), false},
    };
    for (const auto& c : cases) {
        // Facts build up inside the object, so each case needs a new one.
        RouteReachability facts;
        // True means that the end of the dump has not been seen. The verdict is asked for only
        // afterwards, which is why a route may come before its link.
        EXPECT_TRUE(facts.add(c.dump)) << c.name;
        EXPECT_EQ(facts.reachable(), c.reachable) << c.name;
    }
}

TEST(RouteReachability, EndsAtDoneAndSurvivesDamagedBuffers) {
    const Bytes good = join({link(2, IFF_UP | IFF_RUNNING), route(0, RT_TABLE_MAIN, {oif(2)})});
    RouteReachability facts;
    // The end message turns the result to false, but the facts gathered before it stay, as the
    // next line checks.
    EXPECT_FALSE(facts.add(join({good, message(NLMSG_DONE, u32(0))})));
    EXPECT_TRUE(facts.reachable());

    // Every cut of the buffer and a header that claims more than there is.
    for (size_t size = 0; size < good.size(); ++size) {
        // The link takes the first 32 bytes and the route the remaining 36. Every shorter size
        // therefore loses at least the end of the route, and a partly received route must not
        // count.
        RouteReachability cut;
        cut.add(std::span(good.data(), size));
        EXPECT_FALSE(cut.reachable()) << size;
    }
    Bytes lying = good;
    // The first header now claims 65535 bytes in a buffer of 68. Nothing behind it can be located,
    // so the intact route is not used either, and without an end message add() still returns true.
    reinterpret_cast<nlmsghdr*>(lying.data())->nlmsg_len = 0xffff;
    RouteReachability damaged;
    EXPECT_TRUE(damaged.add(lying));
    EXPECT_FALSE(damaged.reachable());
}

} // namespace
} // namespace moorline
