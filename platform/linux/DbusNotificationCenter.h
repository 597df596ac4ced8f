#pragma once

#include "common/NotificationCenter.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/PollSource.h"
#include "platform/linux/BusConnection.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sdbus {
class IConnection;
class IObject;
class IProxy;
} // namespace sdbus

namespace moorline {

// Distributed notifications as one broadcast signal on the D-Bus system bus: every process
// that listens receives every post, its own included. The signal is
//   path /com/varnholt/Moorline, interface com.varnholt.Moorline.Notification, member Post,
//   arguments (s name, b hasObject, s object, a{sb} userInfo)
// where hasObject keeps "no object" apart from any string, the empty one included.
//
// For administrator observers the adapter asks the bus which user sent the signal and hands it
// on only for root and members of the group "moorline" (the bus policy cannot tell requests
// apart: they are all the same signal). A poster must still be connected when the post is
// handled; one that has gone already cannot be told and is refused.
//
// The connection is serviced by whoever owns the adapter: as a PollSource in a poll loop
// (wait on fd() for events() up to timeoutMs(), then process()), which is also where observers
// are called. When the bus goes away the connection is made again (BusConnection) with the
// match, the observers and the owned names as they were; posts made meanwhile are lost.
class DbusNotificationCenter : public DistributedNotificationCenter, public PollSource {
public:
    static constexpr const char* kObjectPath = "/com/varnholt/Moorline";
    static constexpr const char* kInterface = "com.varnholt.Moorline.Notification";
    static constexpr const char* kMember = "Post";

    // A connection to the system bus (DBUS_SYSTEM_BUS_ADDRESS when set), or nullptr with the
    // reason in error; noBus then tells whether no bus runs at that address at all (as in a
    // chroot or an image being built) rather than one that failed or refused us.
    static std::unique_ptr<DbusNotificationCenter> connectSystemBus(std::string* error = nullptr,
                                                                    bool* noBus = nullptr);
    ~DbusNotificationCenter() override;

    void post(const std::string& name, const std::optional<std::string>& object = {},
              const UserInfo& userInfo = {}) override;
    Token addObserver(const std::string& name, Handler handler) override;
    Token addAdministratorObserver(const std::string& name, Handler handler) override;
    void removeObserver(Token token) override;

    // Returns once the bus has handled everything sent so far (a round trip to the bus), so a
    // short-lived program can post and exit knowing the signal went out.
    bool flush(std::string* error = nullptr);
    // Owns a well-known name on the bus; false (with the reason) when it is taken or refused.
    bool ownName(const std::string& name, std::string* error = nullptr);
    // Whether some connection owns the name.
    bool isNameOwned(const std::string& name);

    int fd() const override;
    short events() const override;
    int timeoutMs() const override;
    // Handles everything that is pending, calling observers of received posts.
    void process() override;

private:
    // An observer in one of the two centers below.
    struct Registration {
        bool administrator;
        std::string name;
        NotificationCenter::Token token;
    };

    DbusNotificationCenter();
    void attach();
    void detach();
    void subscribe();
    Token remember(Registration registration);
    bool hasAdministratorObserver(const std::string& name) const;
    bool postedByAdministrator(const Notification& notification, const std::string& sender);

    mutable std::recursive_mutex mutex_; // sd-bus connections are not thread-safe
    BusConnection connection_;
    std::unique_ptr<sdbus::IObject> emitter_; // the sender of our signals
    std::unique_ptr<sdbus::IProxy> bus_;      // the bus itself (org.freedesktop.DBus)
    std::unique_ptr<void, std::function<void(void*)>> match_;
    NotificationCenter observers_;
    NotificationCenter administratorObservers_;
    std::map<Token, Registration> registrations_; // under mutex_
    std::vector<std::string> ownedNames_;         // under mutex_, owned again after a loss
    Token nextToken_ = 1;
};

} // namespace moorline
