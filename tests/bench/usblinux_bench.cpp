// A forced refresh of the 20-device dock bus (tests/fixtures/usb/dock-20.json) through the
// libusb adapter, as the monitor runs one every tick: the bus made live under umockdev with
// device nodes that answer as the recorded devices. "First" is a connection's first refresh
// (a new host: every device is asked what the kernel does not hold); "Steady" is every later
// one (target: at most 2 ms CPU, no device node opened, no request sent). CPU time is the
// whole process's, the emulated devices' thread included.
#include "monitor/usbprobe/BusProber.h"
#include "platform/linux/LibusbUsbHost.h"
#include "platform/replay/RecordedBusReader.h"
#include "tests/integration/umockdev/EmulatedBus.h"
#include "tests/integration/umockdev/UmockdevPreload.h"
#include "tests/support/SharedLayout.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace moorline;
using testing::EmulatedBus;

class Listener : public BusProberListener {
public:
    void busProberInformationDidChange(BusProber&) override {}
};

// A host of its own (so connections start afresh) with the monitor's prober on it.
class Monitor {
public:
    Monitor() {
        std::string error;
        host_ = LibusbUsbHost::create(&error);
        if (host_) {
            prober_ = BusProber::initWithListener(&listener_, devices_, *host_,
                                                  [](const std::string&) { return false; });
        }
    }
    bool ready() const { return prober_ != nullptr; }
    void refresh() { prober_->refreshData(true); }
    std::size_t listed() const { return devices_.size(); }

private:
    Listener listener_;
    BusProbeDeviceList devices_;
    std::unique_ptr<LibusbUsbHost> host_;
    std::unique_ptr<BusProber> prober_;
};

void report(benchmark::State& state, const EmulatedBus& bus, std::size_t requests, int opens,
            std::size_t listed) {
    const auto refreshes = static_cast<double>(state.iterations());
    state.counters["devices"] = static_cast<double>(listed);
    state.counters["requests/refresh"] = static_cast<double>(bus.requests() - requests) / refreshes;
    state.counters["opens/refresh"] = static_cast<double>(bus.opens() - opens) / refreshes;
}

void firstRefresh(benchmark::State& state, const EmulatedBus& bus) {
    const std::size_t requests = bus.requests();
    const int opens = bus.opens();
    std::size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto monitor = std::make_unique<Monitor>();
        if (!monitor->ready()) {
            state.SkipWithError("libusb cannot start on the testbed");
            return;
        }
        state.ResumeTiming();
        monitor->refresh();
        state.PauseTiming();
        listed = monitor->listed();
        monitor.reset();
        state.ResumeTiming();
    }
    report(state, bus, requests, opens, listed);
}

void steadyRefresh(benchmark::State& state, const EmulatedBus& bus) {
    Monitor monitor;
    if (!monitor.ready()) {
        state.SkipWithError("libusb cannot start on the testbed");
        return;
    }
    monitor.refresh();
    const std::size_t requests = bus.requests();
    const int opens = bus.opens();
    for (auto _ : state)
        monitor.refresh();
    report(state, bus, requests, opens, monitor.listed());
}

} // namespace

int main(int argc, char** argv) {
    testing::runWithUmockdevPreload(argc, argv);
    moorline::test::shareTemporaryLayout();
    benchmark::Initialize(&argc, argv);
    std::string error;
    const auto recording = RecordedBusReader::readFile(
        std::string(MOORLINE_SOURCE_DIR) + "/tests/fixtures/usb/dock-20.json", &error);
    if (!recording) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    EmulatedBus bus(*recording);
    benchmark::RegisterBenchmark("BM_FirstRefreshOfDock20", firstRefresh, std::cref(bus))
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("BM_SteadyRefreshOfDock20", steadyRefresh, std::cref(bus))
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
