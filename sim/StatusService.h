#pragma once

#include <memory>
#include <ostream>
#include <string>

namespace moorline {

class ApplicationBusName;
class DbusStatusPublisher;
class MonitorAssembly;
class TerminationSignals;

// moorline-sim --serve-status: the simulated monitor owns the monitor's name on the system bus
// and shows its status object there, as Moorline_Process does, so that moorlinectl and busctl
// can look at it during the scenario and, after it, until Quit, SIGTERM or SIGINT. Either
// during the scenario ends the monitor as it would end the program.
class StatusService {
public:
    // Owns the name. Create it before any other thread starts: it takes over SIGTERM and SIGINT.
    static std::unique_ptr<StatusService> create(std::string* error);
    ~StatusService();
    StatusService(const StatusService&) = delete;
    StatusService& operator=(const StatusService&) = delete;

    // Shows monitor's status and lets its loop serve the bus and the signals. The monitor must
    // go before this service does.
    bool attach(MonitorAssembly& monitor, std::string* error);
    // Whether the monitor was asked to end (Quit, SIGTERM, SIGINT).
    bool endRequested() const { return endRequested_; }
    // After the scenario: answers readers on the real clock until asked to end.
    void serve(std::ostream& out);

private:
    StatusService() = default;
    void requestEnd();

    std::unique_ptr<TerminationSignals> signals_;
    std::unique_ptr<ApplicationBusName> busName_;
    std::unique_ptr<DbusStatusPublisher> publisher_;
    MonitorAssembly* monitor_ = nullptr;
    bool endRequested_ = false;
    class ServingLoop;
    std::unique_ptr<ServingLoop> servingLoop_;
};

} // namespace moorline
