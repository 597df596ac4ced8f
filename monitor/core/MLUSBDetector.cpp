/*
 * Restarts the polling count at 0 on each USB arrival reported by the registered host, and caps it
 * at 5, where needPolling turns false.
 */
#include "monitor/core/MLUSBDetector.h"

#include "common/RVLog.h"

#include <algorithm>

namespace moorline {

MLUSBDetector::~MLUSBDetector() {
    stopMonitoring();
}

MLUSBDetector& MLUSBDetector::sharedInstance() {
    static MLUSBDetector instance;
    return instance;
}

void MLUSBDetector::monitorUSBEvent(UsbHost& host) {
    if (host_ != nullptr) {
        return;
    }
    // host_ is set only on success, so a failed registration can be tried again and stopMonitoring
    // never removes a listener that was not added.
    if (host.addListener(*this) == kIOReturnSuccess) {
        host_ = &host;
    } else {
        RVLogTagWarn(kRVLogTagMonitor, "Error adding publish notification");
    }
    // As if the first batch had just arrived: polling starts from a fresh count.
    deviceArrived();
}

void MLUSBDetector::stopMonitoring() {
    if (host_ != nullptr) {
        host_->removeListener(*this);
        host_ = nullptr;
    }
}

void MLUSBDetector::setPollingCount(std::uint64_t count) {
    // A count of 9 is stored as 5.
    pollingCount_.store(std::min(count, kMaxPollingCount), std::memory_order_relaxed);
}

void MLUSBDetector::deviceArrived() {
    setPollingCount(0);
    RVLogTagDebug(kRVLogTagMonitor, "Matching USB device appeared.");
}

} // namespace moorline
