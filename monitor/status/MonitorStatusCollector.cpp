#include "monitor/status/MonitorStatusCollector.h"

#include "common/AtomicFile.h"
#include "common/Interface.h"
#include "common/LogOutput.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/SettingsKeys.h"
#include "common/TimeStamp.h"
#include "common/Version.h"
#include "monitor/core/MLProcess.h"
#include "monitor/dock/MLModelIndex.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/dock/MLVarnholtDockStation.h"
#include "monitor/eventlog/LogServerPort.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "monitor/eventlog/MLSocketClientManager.h"
#include "monitor/network/MLInterfaceController.h"
#include "monitor/session/BusProbeController.h"
#include "monitor/status/StatusChangeLog.h"
#include "platform/StatusPublisher.h"

namespace moorline {

namespace {

std::string actionOf(const Json& configuration, const std::string& name) {
    const auto entry = configuration.find(name);
    if (entry == configuration.end() || !entry->is_object())
        return {};
    const auto action = entry->find("action");
    return action != entry->end() && action->is_string() ? action->get<std::string>()
                                                         : std::string();
}

void fillDevices(const MLVarnholtDockStation& station, MonitorStatus& status) {
    status.dockModel = station.modelName().value_or("");
    for (const auto& device : station.devices())
        if (device)
            status.dockDevices.push_back({device->vendor(), device->product(), device->location(),
                                          device->productName().value_or("")});
}

} // namespace

void MonitorStatusCollector::setPublisher(StatusPublisher* publisher) {
    publisher_ = publisher;
    if (publisher_ && last_)
        publisher_->publish(*last_);
}

MonitorStatus MonitorStatusCollector::collect() {
    MonitorStatus status;
    status.version = std::string(suiteVersion());
    if (installRoot_.empty()) {
        installRoot_ = sources_.paths.resolve("/");
        if (installRoot_.size() > 1 && installRoot_.back() == '/')
            installRoot_.pop_back();
    }
    status.installRoot = installRoot_;
    status.appLaunched = sources_.settings.boolForKey(kUserDefaultsKeyIsAppLaunched);
    status.polling = sources_.process.keepDoing();
    fillModelDatabase(status);
    fillDock(status);
    fillInterfaces(status);
    fillUpload(status);
    if (const auto fault = sources_.log.lastFault()) {
        status.lastFault = fault->line;
        status.lastFaultTime = formatTimeStamp(fault->time);
    }
    return status;
}

void MonitorStatusCollector::update() {
    MonitorStatus status = collect();
    if (!last_) {
        const auto line = StatusChangeLog::startLine(status);
        if (journal_)
            RVLogNotice(line.priority, "%s", line.text.c_str());
    } else if (*last_ == status) {
        return;
    } else if (journal_) {
        for (const auto& line : StatusChangeLog::changes(*last_, status))
            RVLogNotice(line.priority, "%s", line.text.c_str());
    }
    last_ = std::move(status);
    if (publisher_)
        publisher_->publish(*last_);
}

void MonitorStatusCollector::fillDock(MonitorStatus& status) const {
    const auto* controller =
        dynamic_cast<BusProbeController*>(sources_.process.busProbeController());
    if (controller && controller->dockStation()) {
        const auto& station = *controller->dockStation();
        fillDevices(station, status);
        status.dockName = station.uniqueDockStation().value_or("");
        return;
    }
    if (!status.appLaunched) {
        status.noDockReason = MonitorStatus::kGateOff;
    } else if (status.models == 0) {
        status.noDockReason = MonitorStatus::kNoDatabase;
    } else if (controller && controller->lastRecognised()) {
        status.noDockReason = MonitorStatus::kNoAdapter;
        fillDevices(*controller->lastRecognised(), status);
    } else {
        status.noDockReason = MonitorStatus::kNoMatch;
    }
}

void MonitorStatusCollector::fillInterfaces(MonitorStatus& status) const {
    const auto* controller =
        dynamic_cast<BusProbeController*>(sources_.process.busProbeController());
    if (!controller)
        return;
    const MLInterfaceController& interfaces = controller->interfaceController();
    const auto& applied = interfaces.lastState();
    if (applied)
        status.appliedConfiguration = applied->dump();
    if (const auto& wifi = interfaces.wifiInterface()) {
        status.wifiInterface = wifi->interfaceName();
        status.wifiAddress = wifi->hardMac().commaFormat();
        status.wifiDown = applied && actionOf(*applied, status.wifiInterface) == "down";
    }
    if (!interfaces.interfaces().empty()) {
        const Interface& adapter = *interfaces.interfaces().front();
        status.dockInterface = adapter.interfaceName();
        status.dockInterfaceAddress = adapter.hardMac().commaFormat();
        status.observationsWithoutLink = static_cast<std::uint32_t>(adapter.inactiveCount());
        status.linkActive = adapter.inactiveCount() == 0;
        status.linkLive = adapter.shouldActive() != 0;
        status.addressCloned = applied && actionOf(*applied, status.dockInterface) == "specify";
    }
}

void MonitorStatusCollector::fillUpload(MonitorStatus& status) {
    // Counted from the records the event log keeps in memory: the file is read again only
    // when another program changed it.
    const std::size_t inFile = sources_.logFile.recordCount().value_or(0);
    status.recordsWaiting =
        static_cast<std::uint32_t>(inFile + sources_.recorder.logEventQueue().size());

    status.uploadHost = sources_.settings.stringForKey(kLogHost).value_or("");
    status.uploadPort = logServerPort(sources_.settings.valueForKey(kLogServerPort));
    if (!sources_.settings.boolForKey(kAutoUploadLog)) {
        status.upload = MonitorStatus::kUploadOff;
        return;
    }
    if (status.uploadHost.empty()) {
        status.upload = MonitorStatus::kUploadNoHost;
        return;
    }
    status.upload = MonitorStatus::kUploadIdle;
    const auto* client = dynamic_cast<MLSocketClientManager*>(sources_.process.socketManager());
    if (!client)
        return;
    const auto upload = client->uploadStatus().snapshot();
    // What the client did with another host says nothing about this one.
    if (upload.host != status.uploadHost || upload.port != status.uploadPort)
        return;
    switch (upload.state) {
    case MLUploadStatus::State::Idle:
        break;
    case MLUploadStatus::State::Connecting:
        status.upload = MonitorStatus::kUploadConnecting;
        break;
    case MLUploadStatus::State::Connected:
        status.upload = MonitorStatus::kUploadConnected;
        break;
    case MLUploadStatus::State::Unreachable:
        status.upload = MonitorStatus::kUploadUnreachable;
        break;
    }
    if (upload.unreachableSince)
        status.uploadUnreachableSince = formatTimeStamp(*upload.unreachableSince);
    status.uploadError = upload.error;
}

void MonitorStatusCollector::fillModelDatabase(MonitorStatus& status) {
    if (const auto list = sources_.dockManager.VarnholtHardwareList())
        status.models = static_cast<std::uint32_t>(list->size());
    if (!infoPath_)
        infoPath_ = sources_.paths.modelInfoPath();
    const auto& path = infoPath_;
    const auto stamp = path ? FileStamp::of(*path) : std::nullopt;
    if (stamp != infoStamp_) {
        std::string text;
        const bool read =
            stamp && readWholeFile(*path, text, nullptr, MLVarnholtDockManager::kMaxIndexBytes);
        modelDatabaseDate_ = read ? MLModelIndex(text).dateLine() : std::string();
        infoStamp_ = stamp;
    }
    status.modelDatabaseDate = modelDatabaseDate_;
}

} // namespace moorline
