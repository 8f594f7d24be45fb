// board-check's checks on the simulated board: the library calls each makes,
// and the time a check takes here. On a real USB board every call costs
// roughly 0.6 to 4 ms, so the calls are what a bench engineer waits for.
// And the digital diagnosis alone, over readings of many kinds: its worst
// time must stay far below the calls' (1 ms at most).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "checks.h"
#include "diagnosis.h"
#include "guide_plan.h"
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

struct Read {
    digital::Readings aToB{};
    digital::Readings bToA{};
    digital::Idle idle{};
};

// What the simulated board reads with `faults` set, under either pull.
void readBoard(const std::string &faults, std::vector<Read> &reads) {
    for (const char *pull : {"down", "up"}) {
        setenv("DIO_SIM_FAULTS", faults.c_str(), 1);
        setenv("DIO_SIM_PULL", pull, 1);
        simReset();
        checks::Session session;
        Read read;
        if (checks::digital(session, read.aToB, read.bToA, read.idle) == checks::Outcome::Done) {
            reads.push_back(read);
        }
    }
}

// The pairs the simulator refuses: a line stuck or reading both ways, and a
// wire in two swaps.
bool refused(const std::string &a, const std::string &b) {
    const auto levelled = [](const std::string &item) {
        return item.find(":stuck=") != std::string::npos ||
               item.find(":reads=") != std::string::npos;
    };
    if (levelled(a) && levelled(b)) {
        return a.substr(0, a.size() - 1) == b.substr(0, b.size() - 1);
    }
    // "wire2-5:swap": its wires are the characters at 4 and 6.
    const auto swap = [](const std::string &item) {
        return item.find(":swap") != std::string::npos;
    };
    return swap(a) && swap(b) && (a[4] == b[4] || a[4] == b[6] || a[6] == b[4] || a[6] == b[6]);
}

// The simulator's single faults.
std::vector<std::string> singleItems() {
    std::vector<std::string> items;
    for (int n = 0; n < 8; ++n) {
        const std::string w = std::to_string(n);
        for (const char *port : {"A", "B"}) {
            for (const char *fault :
                 {":stuck=0", ":stuck=1", ":reads=0", ":reads=1", ":no-drive"}) {
                items.push_back(port + w + fault);
            }
        }
        items.push_back("wire" + w + ":open");
        for (int m = n + 1; m < 8; ++m) {
            items.push_back("wire" + w + "-" + std::to_string(m) + ":short");
            items.push_back("wire" + w + "-" + std::to_string(m) + ":swap");
        }
    }
    return items;
}

std::vector<Read> singleReadings() {
    std::vector<Read> reads;
    for (const std::string &item : singleItems()) {
        readBoard(item, reads);
    }
    unsetenv("DIO_SIM_FAULTS");
    unsetenv("DIO_SIM_PULL");
    simReset();
    return reads;
}

// The simulator's single faults, and every pair of them it accepts.
std::vector<Read> pairReadings() {
    const std::vector<std::string> items = singleItems();
    std::vector<Read> reads;
    for (std::size_t i = 0; i < items.size(); ++i) {
        readBoard(items[i], reads);
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            if (!refused(items[i], items[j])) {
                readBoard(items[i] + "," + items[j], reads);
            }
        }
    }
    unsetenv("DIO_SIM_FAULTS");
    unsetenv("DIO_SIM_PULL");
    simReset();
    return reads;
}

// A fixed sample of 300 sets of three of the simulator's faults, each
// under both pulls: the grouped search's.
std::vector<Read> threeReadings() {
    const std::vector<std::string> items = singleItems();
    std::mt19937 draw(21);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same draws each run
    std::uniform_int_distribution<std::size_t> any(0, items.size() - 1);
    std::vector<Read> reads;
    for (int sets = 0; sets < 300;) {
        const std::size_t a = any(draw);
        const std::size_t b = any(draw);
        const std::size_t c = any(draw);
        if (a == b || b == c || a == c || refused(items[a], items[b]) ||
            refused(items[a], items[c]) || refused(items[b], items[c])) {
            continue;
        }
        readBoard(items[a] + "," + items[b] + "," + items[c], reads);
        ++sets;
    }
    unsetenv("DIO_SIM_FAULTS");
    unsetenv("DIO_SIM_PULL");
    simReset();
    return reads;
}

// Bytes drawn at random: readings that nothing fits.
std::vector<Read> randomReadings() {
    std::vector<Read> reads;
    std::mt19937 draw(7);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same draws each run
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 2000; ++i) {
        Read read;
        for (std::size_t p = 0; p < read.aToB.size(); ++p) {
            read.aToB[p] = static_cast<std::uint8_t>(byte(draw));
            read.bToA[p] = static_cast<std::uint8_t>(byte(draw));
        }
        read.idle = {.a = static_cast<std::uint8_t>(byte(draw)),
                     .b = static_cast<std::uint8_t>(byte(draw)),
                     .lowA = static_cast<std::uint8_t>(byte(draw)),
                     .lowB = static_cast<std::uint8_t>(byte(draw))};
        reads.push_back(read);
    }
    return reads;
}

// Readings one good cable away from several of its lines reading alike,
// one way or both: many shorts to try.
std::vector<Read> alikeReadings() {
    std::vector<Read> reads;
    const digital::Readings good = digital::goodReadings();
    for (unsigned lines = 1; lines < 256; ++lines) {
        // The chosen lines all read line 0's bits, one way, or both.
        for (int way = 0; way < 3; ++way) {
            Read read{good, good, {}};
            for (std::size_t p = 0; p < good.size(); ++p) {
                const unsigned bit = good[p] & 1U;
                const auto same =
                    static_cast<std::uint8_t>((good[p] & ~lines) | (bit != 0 ? lines : 0));
                read.aToB[p] = way != 1 ? same : good[p];
                read.bToA[p] = way != 0 ? same : good[p];
            }
            reads.push_back(read);
        }
    }
    return reads;
}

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
        setenv("DIO_SIM_FAULTS",
               "wire2-5:short,wire0-7:swap,A3:stuck=1,counter:no-clear,"
               "analog1:offset=+50",
               1);
        simReset();
        command_line::Options options;
        options.checks = {true, true, true};
        runner::run(options, report);
        const char serial[] = "SN <&\"'> 0042";
        std::copy(std::begin(serial), std::end(serial), report.serial.begin());
        report.version = "1.0.0";
        unsetenv("DIO_SIM_FAULTS");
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
    static const std::vector<Read> reads = pairReadings();
    diagnoseAll(state, reads);
}
void diagnose_three_faults(benchmark::State &state) {
    static const std::vector<Read> reads = threeReadings();
    diagnoseAll(state, reads);
}
void diagnose_random_bytes(benchmark::State &state) {
    static const std::vector<Read> reads = randomReadings();
    diagnoseAll(state, reads);
}
void diagnose_lines_alike(benchmark::State &state) {
    static const std::vector<Read> reads = alikeReadings();
    diagnoseAll(state, reads);
}
// The guide's first step over every single fault under both pulls: the
// boards multiplied out and the search, as the technician waits for it
// after the check. us_worst is the slowest board's.
void guide_first_step_single_faults(benchmark::State &state) {
    static const std::vector<Read> reads = singleReadings();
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
