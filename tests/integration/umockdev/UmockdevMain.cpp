// main of the tests that need umockdev's preloaded library: a run outside the mock
// environment starts itself again through umockdev-wrapper, so ctest, gtest's test listing
// and a plain run from the shell all work.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const char* preload = std::getenv("LD_PRELOAD");
    if (!preload || !std::strstr(preload, "libumockdev-preload")) {
        // The preloaded library comes before the sanitizer runtime in a sanitizer build.
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 0);
        std::vector<char*> args;
        args.push_back(const_cast<char*>(UMOCKDEV_WRAPPER));
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execv(UMOCKDEV_WRAPPER, args.data());
        std::perror("cannot run " UMOCKDEV_WRAPPER);
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
