// A backlog of 10,000 event records drains to a local moorline-loghost with the monitor's pass
// once a second. Reported: the time until the event log file is empty and the host has printed
// every record, the rewrites of the file, and the process's peak resident memory.
#include "tests/unit/upload/UploadRig.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <numeric>
#include <sys/resource.h>

namespace {

using moorline::test::LogHostProcess;
using moorline::test::UploadRig;
using moorline::test::waitUntil;

constexpr std::int64_t kRecords = 10000;

void BM_DrainBacklogToLogHost(benchmark::State& state) {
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
        std::vector<std::int64_t> pks(kRecords);
        std::iota(pks.begin(), pks.end(), 1);
        rig.writeRecords(pks, 200);
        state.ResumeTiming();

        int passes = 0;
        bool drained = false;
        while (!drained && passes < 30) {
            rig.pass();
            ++passes;
            // Watched by size: parsing the file every poll would contend for its lock.
            drained = waitUntil([&] { return std::filesystem::file_size(rig.logPath()) < 16; },
                                std::chrono::seconds(1));
        }
        drained = drained && waitUntil([&] {
                      return host.records().size() >= static_cast<std::size_t>(kRecords);
                  });
        state.PauseTiming();
        if (!drained)
            state.SkipWithError("the backlog did not drain");
        const auto figures = rig.manager->statistics();
        state.counters["passes"] = passes;
        state.counters["file_rewrites"] = static_cast<double>(figures.fileRewrites);
        state.counters["frames_written"] = static_cast<double>(figures.framesWritten);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrainBacklogToLogHost)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
