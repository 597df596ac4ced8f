#include "platform/linux/ApplicationBusName.h"

#include "common/RVLog.h"

#include <sdbus-c++/sdbus-c++.h>

namespace moorline {

namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";

std::string reason(const sdbus::Error& e) {
    return e.getMessage().empty() ? e.what() : e.getMessage();
}

} // namespace

std::unique_ptr<ApplicationBusName> ApplicationBusName::connect(Bus bus, std::string* error) {
    try {
        return std::unique_ptr<ApplicationBusName>(new ApplicationBusName(bus));
    } catch (const sdbus::Error& e) {
        if (error)
            *error = reason(e);
        return nullptr;
    }
}

std::unique_ptr<ApplicationBusName> ApplicationBusName::ownOnSystemBus(const std::string& name,
                                                                       std::function<void()> onQuit,
                                                                       std::string* error) {
    auto owner = connect(Bus::System, error);
    if (!owner || !owner->registerApplication(name, std::move(onQuit), error))
        return nullptr;
    return owner;
}

ApplicationBusName::ApplicationBusName(Bus bus)
    : connection_(bus == Bus::System
                      ? BusConnection([] { return sdbus::createSystemBusConnection(); })
                      : BusConnection(sdbus::createSessionBusConnection())) {
    connection_.attach({[this] { attach(); }, [this] { detach(); }});
}

ApplicationBusName::~ApplicationBusName() {
    detach();
}

void ApplicationBusName::attach() {
    bus_ = sdbus::createProxy(*connection_, kBusName, kBusPath);
    if (!name_.empty()) {
        registerOnConnection();
        connection_->requestName(name_);
    }
}

void ApplicationBusName::detach() {
    // The proxy and the object refer to the connection: released first.
    object_.reset();
    bus_.reset();
}

void ApplicationBusName::registerOnConnection() {
    // The method is in place before the name is, so nobody who sees the name finds no Quit.
    object_ = sdbus::createObject(*connection_, kObjectPath);
    object_->registerMethod(kInterface, kQuitMethod, "", "", [this](sdbus::MethodCall call) {
        auto reply = call.createReply();
        reply.send();
        if (onQuit_)
            onQuit_();
    });
    object_->finishRegistration();
}

std::vector<pid_t> ApplicationBusName::processIdentifiers(const std::string& bundleIdentifier) {
    try {
        std::uint32_t pid = 0;
        if (!bus_)
            return {};
        bus_->callMethod("GetConnectionUnixProcessID")
            .onInterface(kBusName)
            .withArguments(bundleIdentifier)
            .storeResultsTo(pid);
        return {static_cast<pid_t>(pid)};
    } catch (const sdbus::Error&) {
        return {}; // nobody owns the name
    }
}

bool ApplicationBusName::registerApplication(const std::string& bundleIdentifier,
                                             std::function<void()> onQuit, std::string* error) {
    try {
        onQuit_ = std::move(onQuit);
        if (!object_)
            registerOnConnection();
        connection_->requestName(bundleIdentifier);
        name_ = bundleIdentifier;
        return true;
    } catch (const sdbus::Error& e) {
        if (error)
            *error = reason(e);
        return false;
    }
}

bool ApplicationBusName::requestQuit(const std::string& bundleIdentifier) {
    if (processIdentifiers(bundleIdentifier).empty() || !bus_)
        return false;
    try {
        auto application = sdbus::createProxy(*connection_, bundleIdentifier, kObjectPath);
        application->callMethod(kQuitMethod).onInterface(kInterface).dontExpectReply();
        // The bus handles a connection's messages in order: once it answers this, it has
        // routed the request, even if this process ends right away.
        std::string id;
        bus_->callMethod("GetId").onInterface(kBusName).storeResultsTo(id);
        return true;
    } catch (const sdbus::Error& e) {
        RVLogWarn("Quit request to %s failed: %s", bundleIdentifier.c_str(), reason(e).c_str());
        return false;
    }
}

int ApplicationBusName::fd() const {
    return connection_.fd();
}

short ApplicationBusName::events() const {
    return connection_.events();
}

int ApplicationBusName::timeoutMs() const {
    return connection_.timeoutMs();
}

void ApplicationBusName::process() {
    connection_.processPending();
}

} // namespace moorline
