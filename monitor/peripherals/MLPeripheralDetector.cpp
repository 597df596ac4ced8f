#include "monitor/peripherals/MLPeripheralDetector.h"

#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "monitor/dock/MLVarnholtDockStation.h"
#include "monitor/eventlog/MLLogItem.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "monitor/peripherals/MLDisplay.h"
#include "monitor/peripherals/ScreenRules.h"
#include "platform/DisplayRegistry.h"

#include <algorithm>

namespace moorline {

MLPeripheralDetector::MLPeripheralDetector(MLPeripheralDetectorDelegate* delegate,
                                           DisplayRegistry& registry, MLLogRecorder& recorder,
                                           NotificationCenter& center, TimeStampSource timeStamp)
    : delegate_(delegate), registry_(registry), recorder_(recorder), center_(center),
      timeStamp_(std::move(timeStamp)) {
    updateScreenProperties();
    token_ = center_.addObserver(kMLNotificationNameRefreshing,
                                 [this](const Notification& n) { updateNotificationAction(n); });
}

MLPeripheralDetector::~MLPeripheralDetector() {
    center_.removeObserver(token_);
    RVLogDebug("%s dealloc", "MLPeripheralDetector");
}

std::optional<std::vector<Json>> MLPeripheralDetector::IOServicePort() {
    const auto connections = registry_.displayConnections();
    if (!connections)
        return std::nullopt;
    std::vector<Json> result;
    result.reserve(connections->size());
    for (const auto& c : *connections) {
        result.push_back(Json{
            {kMLDisplayDeviceID, c.id},
            {kMLDisplayVendorID, c.vendorID},
            {kMLDisplayProductID, c.productID},
            {kMLDisplaySerialID, c.serialID},
            {kMLDisplayDeviceName, c.name},
            {kMLDisplayPath, c.path},
            {kMLDisplayPort, c.signalType},
            {kMLDisplayManufacturer, c.manufacturer},
        });
    }
    return result;
}

namespace {

std::uint32_t asUnsigned(const Json& dict, const char* key) {
    const auto it = dict.find(key);
    if (it == dict.end() || !it->is_number_integer())
        return 0;
    return static_cast<std::uint32_t>(it->get<std::int64_t>());
}

} // namespace

void MLPeripheralDetector::updateScreenProperties() {
    const auto infos = IOServicePort();
    const auto primary = primaryScreen(registry_.screens());
    std::vector<std::shared_ptr<MLPeripheral>> scanned;
    for (const auto& info : infos.value_or(std::vector<Json>{})) {
        // The computer's own screen is never tracked; 32-bit serials compare in full.
        const bool isPrimary = primary && asUnsigned(info, kMLDisplayVendorID) == primary->vendor &&
                               asUnsigned(info, kMLDisplayProductID) == primary->model &&
                               asUnsigned(info, kMLDisplaySerialID) == primary->serial;
        if (!isPrimary)
            scanned.push_back(
                MLPeripheral::peripheralWithInfoDict(info, MLPeripheral::kTypeDisplay));
    }
    updateProperties(scanned, MLPeripheral::kTypeDisplay);
}

bool MLPeripheralDetector::contains(const std::vector<std::shared_ptr<MLPeripheral>>& list,
                                    const MLPeripheral& peripheral) const {
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& p) { return p && p->isEqual(peripheral); });
}

void MLPeripheralDetector::updateProperties(
    const std::vector<std::shared_ptr<MLPeripheral>>& scanned, std::uint64_t typeMask) {
    const auto station = recorder_.dockStation();
    if (!station)
        return;
    const std::string stamp = timeStamp_();
    const std::string dockName = station->uniqueDockStation().value_or("");
    std::vector<MLLogItem> records;

    auto record = [&](const MLPeripheral& p, int connected) {
        const auto* display = dynamic_cast<const MLDisplay*>(&p);
        MLLogItem item =
            MLLogItem::itemWithPeripheral(display ? &p.infoDict() : nullptr, connected, stamp);
        item.setUniqueDockName(dockName);
        records.push_back(std::move(item));
    };

    const auto known = allPeripherals_;
    for (const auto& p : known) {
        if (!(p->deviceType() & typeMask) || contains(scanned, *p))
            continue;
        if (p->deviceType() == MLPeripheral::kTypeDisplay)
            record(*p, 0);
        std::erase(allPeripherals_, p);
    }
    for (const auto& q : scanned) {
        if (contains(allPeripherals_, *q))
            continue;
        if (q->deviceType() == MLPeripheral::kTypeDisplay)
            record(*q, 1);
        allPeripherals_.push_back(q);
    }
    if (records.empty())
        return;
    recorder_.queueItems(records);
    if (delegate_)
        delegate_->peripheralDidChangeDetector(*this);
}

} // namespace moorline
