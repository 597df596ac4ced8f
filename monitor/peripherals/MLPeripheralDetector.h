#pragma once

#include "common/Json.h"
#include "common/NotificationCenter.h"
#include "monitor/peripherals/MLPeripheral.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

class DisplayRegistry;
class MLLogRecorder;
class MLPeripheralDetector;

class MLPeripheralDetectorDelegate {
public:
    virtual ~MLPeripheralDetectorDelegate() = default;
    virtual void peripheralDidChangeDetector(MLPeripheralDetector& detector) = 0;
};

// Keeps the list of external displays while a dock is recognised and records one event per
// display that comes or goes. Rescans on every refresh tick and on every screen change.
class MLPeripheralDetector {
public:
    using TimeStampSource = std::function<std::string()>;

    MLPeripheralDetector(MLPeripheralDetectorDelegate* delegate, DisplayRegistry& registry,
                         MLLogRecorder& recorder, NotificationCenter& center,
                         TimeStampSource timeStamp);
    ~MLPeripheralDetector();
    MLPeripheralDetector(const MLPeripheralDetector&) = delete;
    MLPeripheralDetector& operator=(const MLPeripheralDetector&) = delete;

    const std::vector<std::shared_ptr<MLPeripheral>>& allPeripherals() const {
        return allPeripherals_;
    }

    void didChangeScreenParameterNotificationAction() { updateScreenProperties(); }
    void updateNotificationAction(const Notification&) { updateScreenProperties(); }
    void updateScreenProperties();
    // The information dictionaries of the connected displays; none when they cannot be listed.
    std::optional<std::vector<Json>> IOServicePort();
    void updateProperties(const std::vector<std::shared_ptr<MLPeripheral>>& scanned,
                          std::uint64_t typeMask);

private:
    bool contains(const std::vector<std::shared_ptr<MLPeripheral>>& list,
                  const MLPeripheral& peripheral) const;

    MLPeripheralDetectorDelegate* delegate_;
    DisplayRegistry& registry_;
    MLLogRecorder& recorder_;
    NotificationCenter& center_;
    TimeStampSource timeStamp_;
    NotificationCenter::Token token_ = 0;
    std::vector<std::shared_ptr<MLPeripheral>> allPeripherals_;
};

} // namespace moorline
