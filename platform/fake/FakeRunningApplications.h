#pragma once

#include "platform/RunningApplications.h"

#include <map>
#include <unistd.h>

namespace moorline {

// Running applications as a table the test fills; registering adds this process.
class FakeRunningApplications : public RunningApplications {
public:
    std::vector<pid_t> processIdentifiers(const std::string& bundleIdentifier) override {
        const auto found = running.find(bundleIdentifier);
        return found == running.end() ? std::vector<pid_t>() : found->second;
    }
    bool registerApplication(const std::string& bundleIdentifier,
                             std::function<void()> onQuitRequest, std::string* error) override {
        if (!running[bundleIdentifier].empty()) {
            if (error)
                *error = bundleIdentifier + " is taken";
            return false;
        }
        running[bundleIdentifier].push_back(::getpid());
        quitRequests[bundleIdentifier] = std::move(onQuitRequest);
        return true;
    }
    // Asks the registered application to quit, as another program would; records the request.
    bool requestQuit(const std::string& bundleIdentifier) override {
        quitRequested.push_back(bundleIdentifier);
        if (const auto found = quitRequests.find(bundleIdentifier); found != quitRequests.end())
            found->second();
        return !processIdentifiers(bundleIdentifier).empty();
    }

    std::map<std::string, std::vector<pid_t>> running;
    std::map<std::string, std::function<void()>> quitRequests;
    std::vector<std::string> quitRequested; // every identifier asked to quit, in order
};

} // namespace moorline
