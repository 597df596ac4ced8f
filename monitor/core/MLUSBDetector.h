#pragma once

#include "platform/UsbHost.h"

#include <atomic>
#include <cstdint>

namespace moorline {

// The USB arrival watcher. It decides whether the main loop has work to do: pollingCount counts
// the bus refreshes since the last USB arrival that ended without a dock session, and every
// arrival anywhere on the system sets it back to 0; while a dock session exists, polling goes
// on whatever the count. Arrivals come on the USB host's own thread; the watcher's only effect
// there is writing the count.
class MLUSBDetector : public UsbDeviceListener {
public:
    static constexpr std::uint64_t kMaxPollingCount = 5;

    MLUSBDetector() = default;
    ~MLUSBDetector() override;
    MLUSBDetector(const MLUSBDetector&) = delete;
    MLUSBDetector& operator=(const MLUSBDetector&) = delete;

    static MLUSBDetector& sharedInstance();

    // Starts watching the host's arrivals and sets the count to 0; returns at once. A failed
    // registration is logged and leaves the count to the refreshes alone.
    void monitorUSBEvent(UsbHost& host);
    // Stops watching (for owners that end before the process does).
    void stopMonitoring();

    std::uint64_t pollingCount() const { return pollingCount_.load(std::memory_order_relaxed); }
    // Stores the smaller of count and 5.
    void setPollingCount(std::uint64_t count);
    bool needPolling() const { return pollingCount() < kMaxPollingCount; }

    // Whether a dock session exists, as the dock session controller last found after a
    // refresh.
    bool dockSession() const { return dockSession_.load(std::memory_order_relaxed); }
    void setDockSession(bool exists) { dockSession_.store(exists, std::memory_order_relaxed); }

    void deviceArrived() override;
    void deviceRemoved() override {}

private:
    std::atomic<std::uint64_t> pollingCount_{0};
    std::atomic<bool> dockSession_{false};
    UsbHost* host_ = nullptr; // set while registered
};

} // namespace moorline
