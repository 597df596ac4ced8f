#pragma once

#include <QMetaObject>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace moorline {

class PollSource;

// Services a PollSource (a D-Bus connection) from the Qt event loop: its descriptor is watched
// for the events it asks for and its timeout runs as a timer. Before the loop goes to sleep the
// source is asked again, since any call on the connection meanwhile (a post, a round trip) may
// have queued messages or output. The descriptor may change or go (a bus connection lost and
// made again): the notifiers follow it.
class PollSourceNotifier {
public:
    explicit PollSourceNotifier(PollSource& source);
    ~PollSourceNotifier();
    PollSourceNotifier(const PollSourceNotifier&) = delete;
    PollSourceNotifier& operator=(const PollSourceNotifier&) = delete;

    // Follows the source's current wishes; done before every sleep of the event loop.
    void rearm();

private:
    struct LaterDeleter {
        void operator()(QSocketNotifier* notifier) const;
    };
    using Notifier = std::unique_ptr<QSocketNotifier, LaterDeleter>;

    void process();
    void watch(int fd);

    PollSource& source_;
    int fd_ = -1;
    Notifier read_;
    Notifier write_;
    std::unique_ptr<QTimer> timer_;
    QMetaObject::Connection aboutToBlock_;
};

} // namespace moorline
