// Arbitrary bytes as an rtnetlink dump of links and routes.
#include "platform/linux/RouteReachability.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    moorline::RouteReachability facts;
    facts.add({data, size});
    volatile bool sink = facts.reachable();
    (void)sink;
    return 0;
}
