// A second process for the notification tests: "post NAME [OBJECT]" posts once (with the
// user info {"EnableAutoSwitch": true} when an object is given), waits until the bus has it and
// exits; "own NAME" owns a well-known name and prints "owned" or the reason it failed.
#include "platform/linux/DbusNotificationCenter.h"

#include <cstdio>
#include <string>

using namespace moorline;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s post NAME [OBJECT] | own NAME\n", argv[0]);
        return 2;
    }
    std::string error;
    auto center = DbusNotificationCenter::connectSystemBus(&error);
    if (!center) {
        std::fprintf(stderr, "no bus: %s\n", error.c_str());
        return 1;
    }
    const std::string command = argv[1];
    if (command == "post") {
        if (argc > 3)
            center->post(argv[2], std::string(argv[3]), {{"EnableAutoSwitch", true}});
        else
            center->post(argv[2]);
        if (!center->flush(&error)) {
            std::fprintf(stderr, "flush: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "own") {
        if (center->ownName(argv[2], &error))
            std::printf("owned\n");
        else
            std::printf("refused: %s\n", error.c_str());
        return 0;
    }
    return 2;
}
