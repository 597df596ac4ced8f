#include "sim/StatusService.h"

#include "monitor/main/MonitorAssembly.h"
#include "monitor/main/TerminationSignals.h"
#include "platform/linux/ApplicationBusName.h"
#include "platform/linux/DbusStatusPublisher.h"
#include "platform/linux/SystemClock.h"

namespace moorline {

// A loop on the real clock without ticks: it only answers the bus and the signals.
class StatusService::ServingLoop {
public:
    ServingLoop() : loop(clock) {}
    SystemClock clock;
    MainLoop loop;
};

std::unique_ptr<StatusService> StatusService::create(std::string* error) {
    std::unique_ptr<StatusService> service(new StatusService());
    StatusService* raw = service.get();
    service->signals_ = std::make_unique<TerminationSignals>([raw](int) { raw->requestEnd(); });
    service->busName_ = ApplicationBusName::ownOnSystemBus(
        "com.varnholt.process.moorline", [raw] { raw->requestEnd(); }, error);
    if (!service->busName_)
        return nullptr;
    service->publisher_ = DbusStatusPublisher::create(service->busName_->connection(), error);
    if (!service->publisher_)
        return nullptr;
    return service;
}

StatusService::~StatusService() = default;

bool StatusService::attach(MonitorAssembly& monitor, std::string* error) {
    if (!signals_->isOpen()) {
        if (error)
            *error = "SIGTERM and SIGINT cannot be taken over";
        return false;
    }
    monitor_ = &monitor;
    monitor.publishStatusTo(publisher_.get());
    MainLoop& loop = monitor.process().mainLoop();
    loop.addSource(*busName_);
    loop.addSource(*signals_);
    return true;
}

void StatusService::requestEnd() {
    endRequested_ = true;
    if (servingLoop_)
        servingLoop_->loop.stop();
    else if (monitor_)
        monitor_->terminate();
}

void StatusService::serve(std::ostream& out) {
    if (endRequested_ || !monitor_)
        return;
    MainLoop& monitorLoop = monitor_->process().mainLoop();
    monitorLoop.removeSource(*busName_);
    monitorLoop.removeSource(*signals_);
    servingLoop_ = std::make_unique<ServingLoop>();
    servingLoop_->loop.addSource(*busName_);
    servingLoop_->loop.addSource(*signals_);
    out << "moorline-sim: the monitor's status stays on the system bus "
           "(com.varnholt.process.moorline) until Quit, SIGTERM or SIGINT\n"
        << std::flush;
    servingLoop_->loop.run();
    servingLoop_->loop.removeSource(*busName_);
    servingLoop_->loop.removeSource(*signals_);
}

} // namespace moorline
