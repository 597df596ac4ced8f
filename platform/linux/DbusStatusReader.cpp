#include "platform/linux/DbusStatusReader.h"

#include "platform/linux/StatusProperties.h"

#include <sdbus-c++/sdbus-c++.h>

namespace moorline {

namespace {

StatusSource::Failure kindOf(const std::string& errorName) {
    if (errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        errorName == "org.freedesktop.DBus.Error.NameHasNoOwner")
        return StatusSource::Failure::NotRunning;
    if (errorName == "org.freedesktop.DBus.Error.AccessDenied")
        return StatusSource::Failure::AccessDenied;
    return StatusSource::Failure::Other;
}

std::string textOf(const sdbus::Error& e) {
    return e.getMessage().empty() ? e.what() : e.getMessage();
}

} // namespace

std::optional<MonitorStatus> DbusStatusReader::read(Failure* failure, std::string* reason) {
    const auto fail = [&](Failure kind, const std::string& text) -> std::optional<MonitorStatus> {
        if (failure)
            *failure = kind;
        if (reason)
            *reason = text;
        return std::nullopt;
    };
    std::unique_ptr<sdbus::IConnection> connection;
    try {
        connection = sdbus::createSystemBusConnection();
    } catch (const sdbus::Error& e) {
        return fail(Failure::NoBus, textOf(e));
    }
    try {
        auto proxy = sdbus::createProxy(*connection, busName_, StatusBus::kObjectPath);
        std::map<std::string, sdbus::Variant> values;
        proxy->callMethod("GetAll")
            .onInterface("org.freedesktop.DBus.Properties")
            .withTimeout(timeout_)
            .withArguments(std::string(StatusBus::kInterface))
            .storeResultsTo(values);
        if (failure)
            *failure = Failure::None;
        return StatusBus::fromProperties(values);
    } catch (const sdbus::Error& e) {
        return fail(kindOf(e.getName()), textOf(e));
    }
}

} // namespace moorline
