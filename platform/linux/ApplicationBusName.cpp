#include "monitor/main/ApplicationBusName.h"

#include "common/RVLog.h"

#include <sdbus-c++/sdbus-c++.h>

namespace moorline {

std::unique_ptr<ApplicationBusName> ApplicationBusName::ownOnSystemBus(const std::string& name,
                                                                       std::function<void()> onQuit,
                                                                       std::string* error) {
    try {
        std::unique_ptr<ApplicationBusName> owner(
            new ApplicationBusName(sdbus::createSystemBusConnection(), std::move(onQuit)));
        // The method is in place before the name is, so nobody who sees the name finds no Quit.
        owner->object_->registerMethod(kInterface, kQuitMethod, "", "",
                                       [raw = owner.get()](sdbus::MethodCall call) {
                                           auto reply = call.createReply();
                                           reply.send();
                                           if (raw->onQuit_)
                                               raw->onQuit_();
                                       });
        owner->object_->finishRegistration();
        owner->connection_->requestName(name);
        return owner;
    } catch (const sdbus::Error& e) {
        if (error)
            *error = e.getMessage().empty() ? e.what() : e.getMessage();
        return nullptr;
    }
}

ApplicationBusName::ApplicationBusName(std::unique_ptr<sdbus::IConnection> connection,
                                       std::function<void()> onQuit)
    : connection_(std::move(connection)), object_(sdbus::createObject(*connection_, kObjectPath)),
      onQuit_(std::move(onQuit)) {}

ApplicationBusName::~ApplicationBusName() = default;

int ApplicationBusName::fd() const {
    return connection_->getEventLoopPollData().fd;
}

short ApplicationBusName::events() const {
    return connection_->getEventLoopPollData().events;
}

int ApplicationBusName::timeoutMs() const {
    return connection_->getEventLoopPollData().getPollTimeout();
}

void ApplicationBusName::process() {
    try {
        while (connection_->processPendingRequest()) {
        }
    } catch (const sdbus::Error& e) {
        RVLogTagWarn(kRVLogTagMonitor, "D-Bus processing failed: %s", e.what());
    }
}

} // namespace moorline
