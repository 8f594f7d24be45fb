// board-check's checks on the simulated board: the library calls each makes,
// and the time a check takes here. On a real USB board every call costs
// roughly 0.6 to 4 ms, so the calls are what a bench engineer waits for.
#include <benchmark/benchmark.h>

#include "runner.h"
#include "simboard.h"

namespace {

void runCheck(benchmark::State &state, report::Check check) {
    simReset();
    command_line::Options options;
    options.checks[static_cast<std::size_t>(check)] = true;
    static report::Report report;
    long calls = 0;
    for (auto _ : state) {
        runner::run(options, report);
        calls = report.checks[0].calls;
        benchmark::DoNotOptimize(report.result);
    }
    state.counters["calls"] = static_cast<double>(calls);
    // What the check would take at the fastest and slowest call seen on USB.
    state.counters["usb_ms_low"] = static_cast<double>(calls) * 0.6;
    state.counters["usb_ms_high"] = static_cast<double>(calls) * 4.0;
}

// NOLINTBEGIN(readability-identifier-naming)
void check_digital(benchmark::State &state) { runCheck(state, report::Check::Digital); }
void check_counter(benchmark::State &state) { runCheck(state, report::Check::Counter); }
void check_analog(benchmark::State &state) { runCheck(state, report::Check::Analog); }
// NOLINTEND(readability-identifier-naming)

BENCHMARK(check_digital);
BENCHMARK(check_counter);
BENCHMARK(check_analog);

}  // namespace

BENCHMARK_MAIN();
