// The monitor when nothing is docked and the tray application does not run: every tick reloads
// the settings file and draws a number, nothing else. Targets: under 100 µs of CPU time per tick,
// under 10 MB resident. Beside it, what putting the status together costs after a pass, and a
// start with a large backlog of waiting records.
#include "common/ConfigWriter.h"
#include "common/LogOutput.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/NotificationCenter.h"
#include "common/SettingsKeys.h"
#include "monitor/core/MLProcess.h"
#include "monitor/core/MLUSBDetector.h"
#include "monitor/core/MLUserManager.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "monitor/status/MonitorStatusCollector.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/UsbHost.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeServiceManager.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/EventLogBacklog.h"
#include "tests/support/ProcessUsage.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace moorline {
namespace {

class QuietUsbHost : public UsbHost {
public:
    IOReturn devices(DeviceList& devices) override {
        devices.clear();
        return kIOReturnSuccess;
    }
    IOReturn addListener(UsbDeviceListener&) override { return kIOReturnSuccess; }
    void removeListener(UsbDeviceListener&) override {}
};

class QuietDistributedCenter : public DistributedNotificationCenter {
public:
    void post(const std::string&, const std::optional<std::string>&, const UserInfo&) override {}
    Token addObserver(const std::string&, Handler) override { return 1; }
    Token addAdministratorObserver(const std::string&, Handler) override { return 1; }
    void removeObserver(Token) override {}
};

// A monitor over a temporary install root whose settings file is the default one with the tray
// application not running, started and taken past its first (always polling) tick.
struct IdleMonitor {
    // beforeStart prepares the install root before the monitor starts.
    explicit IdleMonitor(const std::function<void(IdleMonitor&)>& beforeStart = {}) {
        if (beforeStart)
            beforeStart(*this);
        settings.reload(); // writes the defaults file
        settings.setBool(false, kUserDefaultsKeyIsAppLaunched);
        settings.synchronize();
        process.start();
        process.tick();
    }

    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    MLConfigurationManager settings{paths, MLConfigurationManager::Variant::Full};
    NotificationCenter center;
    QuietDistributedCenter distributed;
    FakeServiceManager services;
    QuietUsbHost usb;
    MLUSBDetector detector;
    MLUserManager users{center};
    FakeClock clock;
    MLProcess process{MLProcess::Environment{settings, paths, center, distributed, services, usb,
                                             detector, users, clock},
                      {}};
};

// The tick's own work.
void BM_IdleTick(benchmark::State& state) {
    IdleMonitor monitor;
    for (auto _ : state) {
        monitor.process.tick();
    }
    if (monitor.process.keepDoing()) {
        state.SkipWithError("the monitor was not idle");
    }
}
BENCHMARK(BM_IdleTick);

// One second of the main loop: the wait (virtual, so it costs only the poll), then the tick.
void BM_IdleLoopSecond(benchmark::State& state) {
    IdleMonitor monitor;
    for (auto _ : state) {
        monitor.process.mainLoop().runUntil(monitor.clock.now() + std::chrono::seconds(1));
    }
    if (monitor.clock.sleeps() < static_cast<unsigned long>(state.iterations())) {
        state.SkipWithError("the loop did not wait between ticks");
    }
}
BENCHMARK(BM_IdleLoopSecond);

// The status collector of an idle monitor, over its models and event log.
struct StatusOf {
    explicit StatusOf(IdleMonitor& monitor)
        : models(MLVarnholtDockManager::locatorForPaths(monitor.paths)),
          logFile([&monitor] { return monitor.paths.logFile(); }),
          recorder(
              logFile, [] { return false; }, monitor.center),
          collector(
              {monitor.settings, monitor.paths, monitor.process, models, recorder, logFile, log}) {}

    MLVarnholtDockManager models;
    MLEventLogFile logFile;
    MLLogRecorder recorder;
    LogOutput log{-1, false};
    MonitorStatusCollector collector;
};

// Putting the status together after a pass of the idle monitor, when nothing changed (what
// every pass costs) and when it changed (the start line and a publication).
void BM_IdleStatusPass(benchmark::State& state) {
    IdleMonitor monitor;
    StatusOf status(monitor);
    status.collector.update();
    for (auto _ : state) {
        status.collector.update();
    }
}
BENCHMARK(BM_IdleStatusPass);

// The start of a monitor that finds 50,000 records waiting in the event log (a laptop that
// was offline for a week): the start, its first tick and its first status, which counts the
// waiting records. Target: under 0.1 s of CPU time.
void BM_StartWithBacklog(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        test::TempDir backlog;
        const std::string file = backlog.path() + "/Moorline.log";
        test::writeEventLogBacklog(file, records);
        const auto placeBacklog = [&file](IdleMonitor& monitor) {
            const auto path = monitor.paths.logFile();
            std::filesystem::create_directories(std::filesystem::path(*path).parent_path());
            std::filesystem::copy_file(file, *path);
        };
        state.ResumeTiming();

        IdleMonitor monitor(placeBacklog);
        StatusOf status(monitor);
        status.collector.update();
        state.PauseTiming();
        if (status.logFile.recordCount() != records)
            state.SkipWithError("the waiting records were not counted");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWithBacklog)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Resident memory after an hour of idle ticks (virtual time).
void BM_IdleMonitorResidentMemory(benchmark::State& state) {
    IdleMonitor monitor;
    for (auto _ : state) {
        monitor.process.mainLoop().runUntil(monitor.clock.now() + std::chrono::hours(1));
    }
    state.counters["VmRSS_kB"] = test::statusKilobytes(getpid(), "VmRSS");
    state.counters["VmHWM_kB"] = test::statusKilobytes(getpid(), "VmHWM");
}
BENCHMARK(BM_IdleMonitorResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moorline
