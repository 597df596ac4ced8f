// A docked tick with nothing changing: moorline-sim runs a docking (dock plugged at tick 2,
// link up at tick 3, auto switch, MAC clone and the event log on) for 20 and for 520 ticks; the
// difference is 500 docked ticks. Reported per docked tick: CPU time, fsync calls and files
// replaced. Target: a docked tick with nothing changed writes no file.
#include "common/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {

using Figures = std::map<std::string, double>;

// Runs a docking of this many ticks; the counts the preloaded counter wrote (empty on failure).
Figures runDocking(int ticks) {
    moorline::test::TempDir dir;
    const std::string scenario = dir / "scenario.json";
    const std::string counts = dir / "counts";
    std::ofstream(scenario) << R"({"settings": {"kUserDefaultsKeyIsAppLaunched": true,
                                             "EnableAutoSwitch": true, "EnableMacClone": true,
                                             "AutoUploadLog": true},
                                "ticks": )"
                            << ticks << R"(, "events": [{"tick": 2, "event": "dock-plug"},
                                               {"tick": 3, "event": "link-up"}]})";
    moorline::ChildProcess::Options options;
    options.path = std::string(MOORLINE_BIN_DIR) + "/moorline-sim";
    options.arguments = {"--root", dir / "root", scenario};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    environment.push_back(std::string("LD_PRELOAD=") + MOORLINE_SYNC_COUNTER);
    environment.push_back("MOORLINE_SYNC_COUNTS=" + counts);
    options.environment = environment;
    options.captureOutput = true;
    options.captureError = true;
    if (moorline::ChildProcess::run(options).exitStatus != 0)
        return {};
    Figures figures;
    std::ifstream in(counts);
    std::string name;
    for (double value = 0; in >> name >> value;)
        figures[name] = value;
    return figures;
}

void BM_DockedTick(benchmark::State& state) {
    constexpr int kDockedTicks = 500;
    for (auto _ : state) {
        const Figures shortRun = runDocking(20);
        const Figures longRun = runDocking(20 + kDockedTicks);
        if (shortRun.size() != 3 || longRun.size() != 3) {
            state.SkipWithError("moorline-sim did not run the docking");
            return;
        }
        const auto perTick = [&](const char* name) {
            return (longRun.at(name) - shortRun.at(name)) / kDockedTicks;
        };
        state.counters["cpu_us_per_tick"] = perTick("cpu") * 1e6;
        state.counters["fsyncs_per_tick"] = perTick("fsync");
        state.counters["files_replaced_per_tick"] = perTick("rename");
    }
}
BENCHMARK(BM_DockedTick)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
