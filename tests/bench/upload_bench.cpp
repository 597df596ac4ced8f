// A backlog of waiting event records drains to a local moorline-loghost, with the monitor's
// pass once a second (and at the simulator's 100 ms). Reported: the time until the event log
// file is empty and the host has printed every record, the client's CPU time, its peak
// resident memory while draining, and the rewrites of the file.
#include "tests/support/EventLogBacklog.h"
#include "tests/support/ProcessUsage.h"
#include "tests/unit/upload/UploadRig.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

using moorline::test::LogHostProcess;
using moorline::test::UploadRig;
using moorline::test::waitUntil;

// Arguments: the records waiting, the time between two passes in milliseconds.
void BM_DrainBacklogToLogHost(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const std::chrono::milliseconds pace(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        UploadRig rig;
        LogHostProcess host;
        if (!host.start(rig.root.path())) {
            state.SkipWithError("moorline-loghost did not start");
            return;
        }
        rig.setHost("127.0.0.1", host.port());
        rig.dock();
        if (!moorline::test::writeEventLogBacklog(rig.logPath(), records)) {
            state.SkipWithError("the backlog could not be written");
            return;
        }
        moorline::test::resetPeakResident(getpid());
        const double cpuBefore = moorline::test::cpuSeconds(getpid());
        state.ResumeTiming();

        int passes = 0;
        bool drained = false;
        const int maxPasses = static_cast<int>(std::chrono::seconds(60) / pace);
        while (!drained && passes < maxPasses) {
            rig.pass();
            ++passes;
            // Watched by size: reading the file every poll would contend for its lock.
            drained =
                waitUntil([&] { return std::filesystem::file_size(rig.logPath()) < 16; }, pace);
        }
        drained = drained && waitUntil([&] { return host.recordLines() >= records; });
        state.PauseTiming();
        if (!drained)
            state.SkipWithError("the backlog did not drain");
        const auto figures = rig.manager->statistics();
        state.counters["passes"] = passes;
        state.counters["file_rewrites"] = static_cast<double>(rig.logFile.rewrites());
        state.counters["frames_written"] = static_cast<double>(figures.framesWritten);
        state.counters["cpu_s"] = moorline::test::cpuSeconds(getpid()) - cpuBefore;
        state.counters["peak_rss_MB"] = moorline::test::statusKilobytes(getpid(), "VmHWM") / 1024.0;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrainBacklogToLogHost)
    ->Args({10000, 1000})
    ->Args({100000, 1000})
    ->Args({100000, 100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
