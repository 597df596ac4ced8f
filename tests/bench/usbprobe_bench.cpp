// One forced refresh of a recorded 20-device dock bus (two docks behind two host ports and
// four more devices): enumeration, every request the probe makes, and all decoding.
#include "monitor/usbprobe/BusProber.h"
#include "platform/replay/RecordedBusReader.h"
#include "platform/replay/ReplayUsbHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace moorline;

class Listener : public BusProberListener {
public:
    void busProberInformationDidChange(BusProber&) override {}
};

void BM_ForcedRefreshOfTwentyDeviceDockBus(benchmark::State& state) {
    std::string error;
    auto bus = RecordedBusReader::readFile(
        std::string(MOORLINE_SOURCE_DIR) + "/tests/fixtures/usb/dock-20.json", &error);
    if (!bus) {
        state.SkipWithError(error.c_str());
        return;
    }
    ReplayUsbHost host(*bus);
    Listener listener;
    BusProbeDeviceList devices;
    auto prober = BusProber::initWithListener(&listener, devices, host,
                                              [](const std::string&) { return false; });
    for (auto _ : state) {
        prober->refreshData(true);
        benchmark::DoNotOptimize(devices.data());
    }
    state.counters["devices"] = static_cast<double>(devices.size());
}
BENCHMARK(BM_ForcedRefreshOfTwentyDeviceDockBus)->Unit(benchmark::kMicrosecond);

} // namespace
