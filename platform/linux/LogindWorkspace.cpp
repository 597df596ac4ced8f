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
        std::unique_ptr<LogindWorkspace> workspace(
            new LogindWorkspace(sdbus::createSystemBusConnection()));
        if (!workspace->subscribe(error))
            return nullptr;
        return workspace;
    } catch (const sdbus::Error& e) {
        if (error)
            *error = e.getMessage().empty() ? e.what() : e.getMessage();
        return nullptr;
    }
}

LogindWorkspace::LogindWorkspace(std::unique_ptr<sdbus::IConnection> connection)
    : connection_(std::move(connection)) {}

LogindWorkspace::~LogindWorkspace() {
    match_.reset(); // refers to the connection
}

bool LogindWorkspace::subscribe(std::string* error) {
    try {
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
        return true;
    } catch (const sdbus::Error& e) {
        if (error)
            *error = e.getMessage().empty() ? e.what() : e.getMessage();
        return false;
    }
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
