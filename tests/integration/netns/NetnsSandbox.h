#pragma once

#include <functional>
#include <string>

namespace moorline::test {

// Runs a test body in a child process with a network namespace and a mount namespace of its
// own (sysfs remounted, so /sys/class/net shows the new namespace's links). Everything the body
// creates disappears with the child. The body's test failures fail the calling test; where
// namespaces cannot be created the calling test is skipped with the reason, unless
// MOORLINE_REQUIRE_NETNS is set (CI), where it fails.
void runInFreshNetworkNamespace(const std::function<void()>& body);

} // namespace moorline::test
