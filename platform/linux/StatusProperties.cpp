#include "platform/linux/StatusProperties.h"

#include <sdbus-c++/sdbus-c++.h>

namespace moorline {

namespace {

using DeviceStruct = sdbus::Struct<std::uint32_t, std::uint32_t, std::uint32_t, std::string>;
using DeviceArray = std::vector<DeviceStruct>;

// A property for a field whose type D-Bus carries as it is.
template <typename T> StatusProperty field(const char* name, T MonitorStatus::*member) {
    return {name, sdbus::signature_of<T>::str(),
            [member](sdbus::PropertyGetReply& reply, const MonitorStatus& status) {
                reply << status.*member;
            },
            [member](const sdbus::Variant& value, MonitorStatus& status) {
                if (value.containsValueOfType<T>())
                    status.*member = value.get<T>();
            },
            [member](const MonitorStatus& a, const MonitorStatus& b) {
                return a.*member == b.*member;
            }};
}

StatusProperty devices() {
    return {"DockDevices", sdbus::signature_of<DeviceArray>::str(),
            [](sdbus::PropertyGetReply& reply, const MonitorStatus& status) {
                DeviceArray array;
                for (const auto& d : status.dockDevices)
                    array.emplace_back(d.vendor, d.product, d.location, d.name);
                reply << array;
            },
            [](const sdbus::Variant& value, MonitorStatus& status) {
                if (!value.containsValueOfType<DeviceArray>())
                    return;
                status.dockDevices.clear();
                for (const auto& d : value.get<DeviceArray>())
                    status.dockDevices.push_back({d.get<0>(), d.get<1>(), d.get<2>(), d.get<3>()});
            },
            [](const MonitorStatus& a, const MonitorStatus& b) {
                return a.dockDevices == b.dockDevices;
            }};
}

} // namespace

namespace StatusBus {

const std::vector<StatusProperty>& properties() {
    static const std::vector<StatusProperty> table = {
        field("Version", &MonitorStatus::version),
        field("InstallRoot", &MonitorStatus::installRoot),
        field("AppLaunched", &MonitorStatus::appLaunched),
        field("Polling", &MonitorStatus::polling),
        field("DockModel", &MonitorStatus::dockModel),
        field("DockName", &MonitorStatus::dockName),
        devices(),
        field("NoDockReason", &MonitorStatus::noDockReason),
        field("WifiInterface", &MonitorStatus::wifiInterface),
        field("WifiAddress", &MonitorStatus::wifiAddress),
        field("WifiDown", &MonitorStatus::wifiDown),
        field("DockInterface", &MonitorStatus::dockInterface),
        field("DockInterfaceAddress", &MonitorStatus::dockInterfaceAddress),
        field("LinkActive", &MonitorStatus::linkActive),
        field("ObservationsWithoutLink", &MonitorStatus::observationsWithoutLink),
        field("LinkLive", &MonitorStatus::linkLive),
        field("AddressCloned", &MonitorStatus::addressCloned),
        field("AppliedConfiguration", &MonitorStatus::appliedConfiguration),
        field("Upload", &MonitorStatus::upload),
        field("UploadHost", &MonitorStatus::uploadHost),
        field("UploadPort", &MonitorStatus::uploadPort),
        field("UploadUnreachableSince", &MonitorStatus::uploadUnreachableSince),
        field("UploadError", &MonitorStatus::uploadError),
        field("RecordsWaiting", &MonitorStatus::recordsWaiting),
        field("ModelDatabaseDate", &MonitorStatus::modelDatabaseDate),
        field("Models", &MonitorStatus::models),
        field("LastFault", &MonitorStatus::lastFault),
        field("LastFaultTime", &MonitorStatus::lastFaultTime),
    };
    return table;
}

MonitorStatus fromProperties(const std::map<std::string, sdbus::Variant>& values) {
    MonitorStatus status;
    for (const auto& property : properties()) {
        const auto it = values.find(property.name);
        if (it == values.end())
            continue;
        try {
            property.read(it->second, status);
        } catch (const sdbus::Error&) {
            // A value that does not deserialize as announced keeps the default.
        }
    }
    return status;
}

} // namespace StatusBus

} // namespace moorline
