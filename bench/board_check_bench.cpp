// board-check's checks on the simulated board: the library calls each makes,
// and the time a check takes here. On a real USB board every call costs
// roughly 0.6 to 4 ms, so the calls are what a bench engineer waits for.
// And the digital diagnosis alone, over the fixed sets of reading_sets.h:
// its worst time must stay far below the calls' (1 ms at most).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "diagnosis.h"
#include "guide_plan.h"
#include "reading_sets.h"
#include "report_writers.h"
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

using reading_sets::Read;

void diagnoseAll(benchmark::State &state, const std::vector<Read> &reads) {
    // The slowest single diagnosis, timed one by one before the loop: the
    // best of three, so that a busy machine's pause is not taken for it.
    double worstUs = 0.0;
    std::vector<double> each;
    for (const Read &read : reads) {
        double bestUs = 1e9;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(digital::diagnose(read.aToB, read.bToA, read.idle));
            const std::chrono::duration<double, std::micro> took =
                std::chrono::steady_clock::now() - start;
            bestUs = std::min(bestUs, took.count());
        }
        worstUs = std::max(worstUs, bestUs);
        each.push_back(bestUs);
    }
    std::sort(each.begin(), each.end());
    for (auto _ : state) {
        for (const Read &read : reads) {
            benchmark::DoNotOptimize(digital::diagnose(read.aToB, read.bToA, read.idle));
        }
    }
    state.counters["readings"] = static_cast<double>(reads.size());
    // Diagnoses a second, shown by the benchmark as a rate.
    state.counters["diagnoses"] = benchmark::Counter(static_cast<double>(reads.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    state.counters["us_worst"] = worstUs;
    state.counters["us_median"] = each.empty() ? 0.0 : each[each.size() / 2];
}

// Every report form of one run of all three checks, with faults in each
// (the largest reports): formed and written to /dev/null, so that the
// figure is the forming and its writes, without a disk's sync.
const report::Report &faultyReport() {
    static report::Report report;
    static bool made = false;
    if (!made) {
        reading_sets::setSimSetting("DIO_SIM_FAULTS",
                                    "wire2-5:short,wire0-7:swap,A3:stuck=1,counter:no-clear,"
                                    "analog1:offset=+50");
        simReset();
        command_line::Options options;
        options.checks = {true, true, true};
        runner::run(options, report);
        const char serial[] = "SN <&\"'> 0042";
        std::copy(std::begin(serial), std::end(serial), report.serial.begin());
        report.version = "1.0.0";
        reading_sets::setSimSetting("DIO_SIM_FAULTS", nullptr);
        simReset();
        made = true;
    }
    return report;
}

using Writer = void (*)(std::FILE *out, const report::Report &report);

void writeForms(benchmark::State &state, const std::vector<Writer> &writers) {
    const report::Report &report = faultyReport();
    std::FILE *sink = std::fopen("/dev/null", "wb");
    if (sink == nullptr) {
        state.SkipWithError("no /dev/null");
        return;
    }
    for (auto _ : state) {
        for (const Writer write : writers) {
            write(sink, report);
        }
        static_cast<void>(std::fflush(sink));
    }
    static_cast<void>(std::fclose(sink));
    // The size of one of each, formed once more into memory.
    char *memory = nullptr;
    std::size_t bytes = 0;
    std::FILE *counted = open_memstream(&memory, &bytes);
    if (counted == nullptr) {
        return;
    }
    for (const Writer write : writers) {
        write(counted, report);
    }
    static_cast<void>(std::fclose(counted));
    std::free(memory);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// NOLINTBEGIN(readability-identifier-naming)
void check_digital(benchmark::State &state) { runCheck(state, report::Check::Digital); }
void check_counter(benchmark::State &state) { runCheck(state, report::Check::Counter); }
void check_analog(benchmark::State &state) { runCheck(state, report::Check::Analog); }
void report_text(benchmark::State &state) { writeForms(state, {report::writeText}); }
void report_json(benchmark::State &state) { writeForms(state, {report::writeJson}); }
void report_junit(benchmark::State &state) { writeForms(state, {report::writeJunit}); }
void report_html(benchmark::State &state) { writeForms(state, {report::writeHtml}); }
// A run with every record asked for: the text on standard output, then
// --json-file, --junit, --html and --append's line, each formed anew.
void report_every_form(benchmark::State &state) {
    writeForms(state, {report::writeText, report::writeJson, report::writeJunit, report::writeHtml,
                       report::writeJson});
}
void diagnose_simulator_pairs(benchmark::State &state) {
    static const std::vector<Read> reads = reading_sets::pairReadings();
    diagnoseAll(state, reads);
}
void diagnose_three_faults(benchmark::State &state) {
    static const std::vector<Read> reads = reading_sets::threeReadings();
    diagnoseAll(state, reads);
}
void diagnose_random_bytes(benchmark::State &state) {
    static const std::vector<Read> reads = reading_sets::randomReadings();
    diagnoseAll(state, reads);
}
void diagnose_lines_alike(benchmark::State &state) {
    static const std::vector<Read> reads = reading_sets::alikeReadings();
    diagnoseAll(state, reads);
}
// The guide's first step over every single fault under both pulls: the
// boards multiplied out and the search, as the technician waits for it
// after the check. us_worst is the slowest board's.
void guide_first_step_single_faults(benchmark::State &state) {
    static const std::vector<Read> reads = reading_sets::singleReadings();
    static guide::Guide g;
    double worstUs = 0.0;
    std::vector<double> each;
    for (const Read &read : reads) {
        const auto start = std::chrono::steady_clock::now();
        guide::start(digital::diagnose(read.aToB, read.bToA, read.idle), g);
        benchmark::DoNotOptimize(guide::nextStep(g));
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        worstUs = std::max(worstUs, took.count());
        each.push_back(took.count());
    }
    std::sort(each.begin(), each.end());
    for (auto _ : state) {
        for (const Read &read : reads) {
            guide::start(digital::diagnose(read.aToB, read.bToA, read.idle), g);
            benchmark::DoNotOptimize(guide::nextStep(g));
        }
    }
    state.counters["boards"] = static_cast<double>(reads.size());
    state.counters["us_worst"] = worstUs;
    state.counters["us_median"] = each.empty() ? 0.0 : each[each.size() / 2];
}
// NOLINTEND(readability-identifier-naming)

BENCHMARK(check_digital);
BENCHMARK(check_counter);
BENCHMARK(check_analog);
BENCHMARK(report_text)->Unit(benchmark::kMicrosecond);
BENCHMARK(report_json)->Unit(benchmark::kMicrosecond);
BENCHMARK(report_junit)->Unit(benchmark::kMicrosecond);
BENCHMARK(report_html)->Unit(benchmark::kMicrosecond);
BENCHMARK(report_every_form)->Unit(benchmark::kMicrosecond);
BENCHMARK(diagnose_simulator_pairs)->Unit(benchmark::kMillisecond);
BENCHMARK(diagnose_three_faults)->Unit(benchmark::kMillisecond);
BENCHMARK(diagnose_random_bytes)->Unit(benchmark::kMillisecond);
BENCHMARK(diagnose_lines_alike)->Unit(benchmark::kMillisecond);
BENCHMARK(guide_first_step_single_faults)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
