#include "platform/linux/LogindWorkspace.h"

#include "common/RVLog.h"

#include <sdbus-c++/sdbus-c++.h>

namespace moorline {

namespace {

std::string matchRule() {
    return std::string("type='signal',sender='") + LogindWorkspace::kLogindName + "',path='" +
           LogindWorkspace::kLogindPath + "',interface='" + LogindWorkspace::kManagerInterface +
           "',member='" + LogindWorkspace::kPrepareForSleep + "'";
}

} // namespace

std::unique_ptr<LogindWorkspace> LogindWorkspace::connectSystemBus(std::string* error) {
    try {
        return std::unique_ptr<LogindWorkspace>(new LogindWorkspace());
    } catch (const sdbus::Error& e) {
        if (error)
            *error = e.getMessage().empty() ? e.what() : e.getMessage();
        return nullptr;
    }
}

LogindWorkspace::LogindWorkspace()
    : connection_([] { return sdbus::createSystemBusConnection(); }) {
    connection_.attach({[this] { subscribe(); }, [this] { match_.reset(); }});
}

LogindWorkspace::~LogindWorkspace() {
    match_.reset(); // refers to the connection
}

void LogindWorkspace::subscribe() {
    match_ = connection_->addMatch(matchRule(), [this](sdbus::Message& message) {
        bool start = false;
        try {
            message >> start;
        } catch (const sdbus::Error& e) {
            RVLogTagWarn(kRVLogTagMonitor, "Ignoring malformed PrepareForSleep: %s", e.what());
            return;
        }
        center_.post(
            {start ? kWorkspaceWillSleepNotification : kWorkspaceDidWakeNotification, {}, {}});
    });
}

int LogindWorkspace::fd() const {
    return connection_.fd();
}

short LogindWorkspace::events() const {
    return connection_.events();
}

int LogindWorkspace::timeoutMs() const {
    return connection_.timeoutMs();
}

void LogindWorkspace::process() {
    connection_.processPending();
}

} // namespace moorline
