// Google Benchmark's main for the benchmark programs: the shared paths get a temporary layout
// first, as in the test programs.
#include "tests/support/SharedLayout.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    moorline::test::shareTemporaryLayout();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
