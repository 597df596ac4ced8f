#include "platform/linux/DbusStatusPublisher.h"

#include "common/RVLog.h"
#include "platform/linux/StatusProperties.h"

#include <sdbus-c++/sdbus-c++.h>

namespace moorline {

std::unique_ptr<DbusStatusPublisher> DbusStatusPublisher::create(sdbus::IConnection& connection,
                                                                 std::string* error) {
    std::unique_ptr<DbusStatusPublisher> publisher(new DbusStatusPublisher());
    try {
        publisher->object_ = sdbus::createObject(connection, StatusBus::kObjectPath);
        for (const auto& property : StatusBus::properties()) {
            publisher->object_->registerProperty(
                StatusBus::kInterface, property.name, property.signature,
                [raw = publisher.get(), write = property.write](sdbus::PropertyGetReply& reply) {
                    write(reply, raw->status_);
                });
        }
        publisher->object_->finishRegistration();
    } catch (const sdbus::Error& e) {
        if (error)
            *error = e.getMessage().empty() ? e.what() : e.getMessage();
        return nullptr;
    }
    return publisher;
}

DbusStatusPublisher::~DbusStatusPublisher() = default;

void DbusStatusPublisher::publish(const MonitorStatus& status) {
    std::vector<std::string> changed;
    for (const auto& property : StatusBus::properties())
        if (!property.same(status_, status))
            changed.emplace_back(property.name);
    status_ = status;
    if (changed.empty())
        return;
    try {
        object_->emitPropertiesChangedSignal(StatusBus::kInterface, changed);
    } catch (const sdbus::Error& e) {
        RVLogTagWarn(kRVLogTagMonitor, "Status change not announced: %s", e.what());
    }
}

} // namespace moorline
