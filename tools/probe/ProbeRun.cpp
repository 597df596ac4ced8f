#include "tools/probe/ProbeRun.h"

#include "monitor/usbprobe/BusProber.h"

namespace moorline {

namespace {

class CountingListener : public BusProberListener {
public:
    void busProberInformationDidChange(BusProber&) override { ++calls; }
    int calls = 0;
};

} // namespace

std::vector<BusProbeDevice> probeBus(UsbHost& host, bool* listed) {
    CountingListener listener;
    BusProbeDeviceList devices;
    auto prober = BusProber::initWithListener(&listener, devices, host,
                                              [](const std::string&) { return false; });
    if (prober)
        prober->refreshData(true);
    if (listed)
        *listed = listener.calls > 0;
    return devices;
}

} // namespace moorline
