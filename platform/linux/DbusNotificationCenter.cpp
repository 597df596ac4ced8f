#include "platform/linux/DbusNotificationCenter.h"

#include "common/DataDirectoryRights.h"
#include "common/RVLog.h"
#include "platform/linux/DbusPeer.h"
#include "platform/linux/SuiteAdministrators.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>

namespace moorline {

namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";

std::string matchRule() {
    return std::string("type='signal',path='") + DbusNotificationCenter::kObjectPath +
           "',interface='" + DbusNotificationCenter::kInterface + "',member='" +
           DbusNotificationCenter::kMember + "'";
}

bool fail(std::string* error, const std::string& what) {
    if (error)
        *error = what;
    return false;
}

} // namespace

std::unique_ptr<DbusNotificationCenter> DbusNotificationCenter::connectSystemBus(std::string* error,
                                                                                 bool* noBus) {
    if (noBus)
        *noBus = false;
    try {
        return std::unique_ptr<DbusNotificationCenter>(new DbusNotificationCenter());
    } catch (const sdbus::Error& e) {
        // The socket is missing (ENOENT) or nobody listens on it (ECONNREFUSED).
        if (noBus)
            *noBus = e.getName() == "org.freedesktop.DBus.Error.FileNotFound" ||
                     e.getName() == "System.Error.ECONNREFUSED";
        fail(error, e.getMessage().empty() ? e.what() : e.getMessage());
        return nullptr;
    }
}

DbusNotificationCenter::DbusNotificationCenter()
    : connection_([] { return sdbus::createSystemBusConnection(); }) {
    connection_.attach({[this] { attach(); }, [this] { detach(); }});
}

DbusNotificationCenter::~DbusNotificationCenter() {
    std::lock_guard lock(mutex_);
    detach();
}

void DbusNotificationCenter::attach() {
    emitter_ = sdbus::createObject(*connection_, kObjectPath);
    bus_ = sdbus::createProxy(*connection_, kBusName, kBusPath);
    subscribe();
    for (const auto& name : ownedNames_)
        connection_->requestName(name);
}

void DbusNotificationCenter::detach() {
    // The match and the objects refer to the connection: released first.
    match_.reset();
    bus_.reset();
    emitter_.reset();
}

void DbusNotificationCenter::subscribe() {
    // Installed synchronously: once this returns, the bus routes matching posts to us.
    match_ = connection_->addMatch(matchRule(), [this](sdbus::Message& message) {
        Notification notification;
        try {
            bool hasObject = false;
            std::string object;
            std::map<std::string, bool> userInfo;
            message >> notification.name >> hasObject >> object >> userInfo;
            if (hasObject)
                notification.object = object;
            notification.userInfo = std::move(userInfo);
        } catch (const sdbus::Error& e) {
            // Someone else's signal of another shape on our path: ignored.
            RVLogTagWarn(kRVLogTagMonitor, "Ignoring malformed notification: %s", e.what());
            return;
        }
        observers_.post(notification);
        if (hasAdministratorObserver(notification.name) &&
            postedByAdministrator(notification, message.getSender()))
            administratorObservers_.post(notification);
    });
}

void DbusNotificationCenter::post(const std::string& name, const std::optional<std::string>& object,
                                  const UserInfo& userInfo) {
    std::lock_guard lock(mutex_);
    if (!emitter_) {
        RVLogTagWarn(kRVLogTagMonitor, "Not posted while the bus is away: %s", name.c_str());
        return;
    }
    try {
        auto signal = emitter_->createSignal(kInterface, kMember);
        signal << name << object.has_value() << object.value_or(std::string())
               << std::map<std::string, bool>(userInfo.begin(), userInfo.end());
        emitter_->emitSignal(signal);
    } catch (const sdbus::Error& e) {
        RVLogTagWarn(kRVLogTagMonitor, "Posting %s failed: %s", name.c_str(), e.what());
    }
}

DbusNotificationCenter::Token DbusNotificationCenter::addObserver(const std::string& name,
                                                                  Handler handler) {
    return remember({false, name, observers_.addObserver(name, std::move(handler))});
}

DbusNotificationCenter::Token
DbusNotificationCenter::addAdministratorObserver(const std::string& name, Handler handler) {
    return remember({true, name, administratorObservers_.addObserver(name, std::move(handler))});
}

DbusNotificationCenter::Token DbusNotificationCenter::remember(Registration registration) {
    std::lock_guard lock(mutex_);
    registrations_.emplace(nextToken_, std::move(registration));
    return nextToken_++;
}

void DbusNotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    const auto it = registrations_.find(token);
    if (it == registrations_.end())
        return;
    (it->second.administrator ? administratorObservers_ : observers_)
        .removeObserver(it->second.token);
    registrations_.erase(it);
}

bool DbusNotificationCenter::hasAdministratorObserver(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return std::any_of(registrations_.begin(), registrations_.end(), [&](const auto& entry) {
        return entry.second.administrator && entry.second.name == name;
    });
}

bool DbusNotificationCenter::postedByAdministrator(const Notification& notification,
                                                   const std::string& sender) {
    std::string error = "the bus is away";
    const auto uid = bus_ ? DbusPeer::unixUser(*bus_, sender, &error) : std::nullopt;
    if (!uid) {
        RVLogTagAlert(kRVLogTagMonitor, "Ignored %s from %s: its user cannot be told (%s)",
                      notification.name.c_str(), sender.c_str(), error.c_str());
        return false;
    }
    if (!SuiteAdministrators::includes(*uid)) {
        RVLogTagAlert(kRVLogTagMonitor,
                      "Ignored %s from user id %u: only root and members of the group %s may "
                      "post it",
                      notification.name.c_str(), *uid, DataDirectoryRights::kGroupName);
        return false;
    }
    return true;
}

bool DbusNotificationCenter::flush(std::string* error) {
    std::lock_guard lock(mutex_);
    if (!bus_)
        return fail(error, "not connected to the bus");
    try {
        // The bus handles one connection's messages in order: its answer comes after it has
        // routed everything we sent before.
        std::string id;
        bus_->callMethod("GetId").onInterface(kBusName).storeResultsTo(id);
        return true;
    } catch (const sdbus::Error& e) {
        return fail(error, e.what());
    }
}

bool DbusNotificationCenter::ownName(const std::string& name, std::string* error) {
    std::lock_guard lock(mutex_);
    try {
        connection_->requestName(name);
        ownedNames_.push_back(name);
        return true;
    } catch (const sdbus::Error& e) {
        return fail(error, e.what());
    }
}

bool DbusNotificationCenter::isNameOwned(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!bus_)
        return false;
    try {
        bool owned = false;
        bus_->callMethod("NameHasOwner")
            .onInterface(kBusName)
            .withArguments(name)
            .storeResultsTo(owned);
        return owned;
    } catch (const sdbus::Error&) {
        return false;
    }
}

int DbusNotificationCenter::fd() const {
    std::lock_guard lock(mutex_);
    return connection_.fd();
}

short DbusNotificationCenter::events() const {
    std::lock_guard lock(mutex_);
    return connection_.events();
}

int DbusNotificationCenter::timeoutMs() const {
    std::lock_guard lock(mutex_);
    return connection_.timeoutMs();
}

void DbusNotificationCenter::process() {
    std::lock_guard lock(mutex_);
    connection_.processPending();
}

} // namespace moorline
