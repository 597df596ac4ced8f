#include "monitor/eventlog/MLUploadStatus.h"

#include "common/RVLog.h"

namespace moorline {

void MLUploadStatus::connecting(const std::string& host, std::uint16_t port) {
    std::lock_guard lock(mutex_);
    if (host != snapshot_.host || port != snapshot_.port) {
        // Another host is another story: its first failure is worth a line of its own.
        snapshot_.unreachableSince.reset();
        snapshot_.host = host;
        snapshot_.port = port;
    }
    if (!snapshot_.unreachableSince)
        snapshot_.state = State::Connecting;
}

void MLUploadStatus::connected() {
    std::lock_guard lock(mutex_);
    RVLogNotice(RVNotice::Info, "Log host connected: %s:%u", snapshot_.host.c_str(),
                static_cast<unsigned>(snapshot_.port));
    snapshot_.state = State::Connected;
    snapshot_.unreachableSince.reset();
    snapshot_.error.clear();
}

void MLUploadStatus::failed(const std::string& reason) {
    std::lock_guard lock(mutex_);
    if (!snapshot_.unreachableSince) {
        RVLogNotice(RVNotice::Warning,
                    "Log host unreachable: %s:%u (%s); records wait in the event log",
                    snapshot_.host.c_str(), static_cast<unsigned>(snapshot_.port), reason.c_str());
        snapshot_.unreachableSince = std::chrono::system_clock::now();
    }
    snapshot_.state = State::Unreachable;
    snapshot_.error = reason;
}

void MLUploadStatus::closed(const std::string* error) {
    std::lock_guard lock(mutex_);
    if (snapshot_.state != State::Connected)
        return;
    if (error) {
        RVLogNotice(RVNotice::Warning, "Log host connection lost: %s:%u (%s)",
                    snapshot_.host.c_str(), static_cast<unsigned>(snapshot_.port), error->c_str());
        snapshot_.error = *error;
    }
    snapshot_.state = State::Idle;
}

MLUploadStatus::Snapshot MLUploadStatus::snapshot() const {
    std::lock_guard lock(mutex_);
    return snapshot_;
}

} // namespace moorline
