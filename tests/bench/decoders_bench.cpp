// A forced refresh of a bus of 20 devices: a dock with its audio function and HID extender,
// and keyboards, mice, headsets, a webcam, serial and Ethernet functions, a smart-card reader
// and a firmware loader behind it. Target: under 2 ms per refresh.
#include "monitor/usbprobe/BusProber.h"
#include "platform/replay/ReplayUsbHost.h"

#include <benchmark/benchmark.h>

#include <string>

namespace moorline {
namespace {

class Listener : public BusProberListener {
public:
    void busProberInformationDidChange(BusProber&) override {}
};

void BM_RefreshClassDock(benchmark::State& state) {
    std::string error;
    auto host = ReplayUsbHost::fromFile(std::string(MOORLINE_SOURCE_DIR) +
                                            "/tests/fixtures/usb/classes/class-dock-20.json",
                                        &error);
    if (!host) {
        state.SkipWithError(error.c_str());
        return;
    }
    Listener listener;
    BusProbeDeviceList devices;
    auto prober = BusProber::initWithListener(&listener, devices, *host,
                                              [](const std::string&) { return false; });
    if (!prober) {
        state.SkipWithError("the replayed bus refused registration");
        return;
    }
    for (auto _ : state) {
        prober->refreshData(true);
        benchmark::DoNotOptimize(devices.data());
    }
    state.counters["devices"] = static_cast<double>(devices.size());
}
BENCHMARK(BM_RefreshClassDock)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moorline
