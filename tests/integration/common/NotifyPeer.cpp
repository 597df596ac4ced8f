// A second process for the notification tests: "post NAME [OBJECT]" posts once (with the
// user info {"EnableAutoSwitch": true} when an object is given), waits until the bus has it and
// exits; "post-and-stay NAME DONE" posts NAME and stays connected until a post named DONE
// arrives (so that the receiver can still ask the bus who posted), at most 20 seconds; "own
// NAME" owns a well-known name and prints "owned" or the reason it failed.
#include "platform/linux/DbusNotificationCenter.h"

#include <chrono>
#include <cstdio>
#include <poll.h>
#include <string>

using namespace moorline;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s post NAME [OBJECT] | post-and-stay NAME DONE | own NAME\n",
                     argv[0]);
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
    if (command == "post-and-stay" && argc > 3) {
        bool done = false;
        center->addObserver(argv[3], [&done](const Notification&) { done = true; });
        center->post(argv[2]);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            pollfd entry{center->fd(), center->events(), 0};
            const int timeout = center->timeoutMs();
            ::poll(&entry, 1, timeout < 0 || timeout > 200 ? 200 : timeout);
            center->process();
        }
        return done ? 0 : 1;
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
