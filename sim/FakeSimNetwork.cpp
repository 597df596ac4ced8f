#include "sim/FakeSimNetwork.h"

namespace moorline {

FakeSimNetwork::FakeSimNetwork(Scenario::Link wifi, Scenario::Link adapter)
    : wifi_(std::move(wifi)), adapter_(std::move(adapter)) {
    tools_.addInterface({wifi_.device, wifi_.port, wifi_.address, "", true, true});
}

bool FakeSimNetwork::plugAdapter(std::string* error) {
    if (tools_.interface(adapter_.device)) {
        if (error)
            *error = "the adapter is already there";
        return false;
    }
    // A freshly plugged adapter is up without a link, like a USB Ethernet adapter.
    tools_.addInterface({adapter_.device, adapter_.port, adapter_.address, "", true, false});
    return true;
}

bool FakeSimNetwork::unplugAdapter(std::string*) {
    tools_.removeInterface(adapter_.device);
    return true;
}

bool FakeSimNetwork::replugAdapter(std::string* error) {
    const auto adapter = tools_.interface(adapter_.device);
    if (!adapter) {
        if (error)
            *error = "the adapter is not plugged";
        return false;
    }
    tools_.addInterface(
        {adapter_.device, adapter_.port, adapter_.address, "", true, adapter->carrier});
    return true;
}

bool FakeSimNetwork::setLink(bool up, std::string* error) {
    if (!tools_.interface(adapter_.device)) {
        if (error)
            *error = "the adapter is not plugged";
        return false;
    }
    tools_.setCarrier(adapter_.device, up);
    return true;
}

bool FakeSimNetwork::bringWifiUpBehindTheBack(std::string*) {
    tools_.setUpBehindTheBack(wifi_.device, true);
    return true;
}

SimNetwork::State FakeSimNetwork::state() {
    State state;
    if (const auto wifi = tools_.interface(wifi_.device))
        state.wifiUp = wifi->up;
    if (const auto adapter = tools_.interface(adapter_.device))
        state.adapterAddress =
            adapter->address.empty() ? adapter->hardwareAddress : adapter->address;
    return state;
}

} // namespace moorline
