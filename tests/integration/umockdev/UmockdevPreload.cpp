#include "tests/integration/umockdev/UmockdevPreload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace moorline::testing {

void runWithUmockdevPreload(int argc, char** argv) {
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload && std::strstr(preload, "libumockdev-preload"))
        return;
    // A testbed is thousands of small files that umockdev creates and deletes one by one; on
    // tmpfs that costs a fraction of what it costs on a disk-backed /tmp.
    if (!std::getenv("TMPDIR") && access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 0);
    // The preloaded library comes before the sanitizer runtime in a sanitizer build.
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 0);
    std::vector<char*> args;
    args.push_back(const_cast<char*>(UMOCKDEV_WRAPPER));
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(UMOCKDEV_WRAPPER, args.data());
    std::perror("cannot run " UMOCKDEV_WRAPPER);
    std::exit(1);
}

} // namespace moorline::testing
