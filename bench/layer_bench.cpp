// Each layer operation against the direct driver-library call it wraps, on
// the simulated board. After the usual table it prints the layer's added
// cost per call: the median time of the operation less that of the call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "cbw32.h"
#include "drv1208do.h"
#include "simboard.h"

namespace {

// Every benchmark first calls setUpBoard, which resets the simulated board and makes port A an
// output and port B an input, then times its call in the loop, so the set-up stays out of the
// figures. DIO_BENCH registers the functions under their own names, and main runs them through a
// MedianReporter, which stores each median under that name. main then walks kPairs, looks both
// names up in that map and prints the difference. A name in kPairs therefore has to match its
// function exactly, or the pair gets no row.
void setUpBoard() {
    simReset();
    cbDConfigPort(0, DRV_PORT_A, DRV_OUTPUT);
    cbDConfigPort(0, DRV_PORT_B, DRV_INPUT);
}

// The benchmarks are named for the report's rows: the call or operation.
// NOLINTBEGIN(readability-identifier-naming)
void direct_cbDConfigPort(benchmark::State &state) {
    setUpBoard();
    for (auto _ : state) {
        // Two calls an iteration, one for each port, because layer_drvDConfigPorts covers both
        // ports with its one call. The difference for this pair is thus per configuration of both
        // ports, not per driver call.
        benchmark::DoNotOptimize(cbDConfigPort(0, DRV_PORT_A, DRV_OUTPUT));
        benchmark::DoNotOptimize(cbDConfigPort(0, DRV_PORT_B, DRV_INPUT));
    }
}
void layer_drvDConfigPorts(benchmark::State &state) {
    setUpBoard();
    for (auto _ : state) {
        benchmark::DoNotOptimize(drvDConfigPorts(0, 1, 0));
    }
}

void direct_cbDOut(benchmark::State &state) {
    setUpBoard();
    for (auto _ : state) {
        // DoNotOptimize makes the returned status count as used, so the compiler cannot discard
        // the call as having no effect.
        benchmark::DoNotOptimize(cbDOut(0, DRV_PORT_A, 0xFF));
    }
}
void layer_drvDOut(benchmark::State &state) {
    setUpBoard();
    for (auto _ : state) {
        benchmark::DoNotOptimize(drvDOut(0, DRV_PORT_A, 0xFF));
    }
}

void direct_cbDIn(benchmark::State &state) {
    setUpBoard();
    uint16_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cbDIn(0, DRV_PORT_B, &value));
    }
}
void layer_drvDIn(benchmark::State &state) {
    setUpBoard();
    uint16_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(drvDIn(0, DRV_PORT_B, &value));
    }
}

void direct_cbAIn(benchmark::State &state) {
    setUpBoard();
    uint16_t value = 0;
    for (auto _ : state) {
        // The range is an argument only on the direct side; drvAIn takes none.
        benchmark::DoNotOptimize(cbAIn(0, 0, DRV_AIN_RANGE, &value));
    }
}
void layer_drvAIn(benchmark::State &state) {
    setUpBoard();
    uint16_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(drvAIn(0, 0, &value));
    }
}

void direct_cbAOut(benchmark::State &state) {
    setUpBoard();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cbAOut(0, 0, DRV_AOUT_RANGE, 0x8000));
    }
}
void layer_drvAOut(benchmark::State &state) {
    setUpBoard();
    for (auto _ : state) {
        benchmark::DoNotOptimize(drvAOut(0, 0, 0x8000));
    }
}

void direct_cbCIn32(benchmark::State &state) {
    setUpBoard();
    uint32_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cbCIn32(0, 0, &count));
    }
}
void layer_drvCIn32(benchmark::State &state) {
    setUpBoard();
    uint32_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(drvCIn32(0, 0, &count));
    }
}

void direct_cbCClear(benchmark::State &state) {
    setUpBoard();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cbCClear(0, 0));
    }
}
void layer_drvCClear(benchmark::State &state) {
    setUpBoard();
    for (auto _ : state) {
        benchmark::DoNotOptimize(drvCClear(0, 0));
    }
}

// NOLINTEND(readability-identifier-naming)

// Pairs of (direct call, layer operation), in the order they are reported.
const char *const kPairs[][2] = {
    {"direct_cbDConfigPort", "layer_drvDConfigPorts"},
    {"direct_cbDOut", "layer_drvDOut"},
    {"direct_cbDIn", "layer_drvDIn"},
    {"direct_cbAIn", "layer_drvAIn"},
    {"direct_cbAOut", "layer_drvAOut"},
    {"direct_cbCIn32", "layer_drvCIn32"},
    {"direct_cbCClear", "layer_drvCClear"},
};

// Keeps the median CPU time of each benchmark as the console shows it.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // OO_Tabular alone leaves out the colour that the reporter's default options include.
    MedianReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            // Single repetitions carry an empty aggregate name, and the mean and deviation rows
            // carry other names, so only the median row is kept.
            if (run.aggregate_name == "median") {
                // function_name is the bare name, without suffixes such as "/repeats:20" that the
                // table shows; that is why it matches kPairs. The time is per iteration in the
                // benchmark's unit, which is nanoseconds as DIO_BENCH sets no other.
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
        // The base class prints the table; without this call the override would silence it.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;  // nanoseconds
};

}  // namespace

// The library computes aggregates only for repeated runs, so with one repetition medians would
// stay empty. Twenty repetitions of about 0.05 s make roughly a second for each benchmark.
#define DIO_BENCH(name) BENCHMARK(name)->Repetitions(20)->MinTime(0.05)->ReportAggregatesOnly(true)
DIO_BENCH(direct_cbDConfigPort);
DIO_BENCH(layer_drvDConfigPorts);
DIO_BENCH(direct_cbDOut);
DIO_BENCH(layer_drvDOut);
DIO_BENCH(direct_cbDIn);
DIO_BENCH(layer_drvDIn);
DIO_BENCH(direct_cbAIn);
DIO_BENCH(layer_drvAIn);
DIO_BENCH(direct_cbAOut);
DIO_BENCH(layer_drvAOut);
DIO_BENCH(direct_cbCIn32);
DIO_BENCH(layer_drvCIn32);
DIO_BENCH(direct_cbCClear);
DIO_BENCH(layer_drvCClear);

int main(int argc, char **argv) {
    // Takes the library's own flags out of argv, and must come before the run for a filter to have
    // effect.
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nAdded cost of the layer per call, median CPU time (goal: <= 1 ns)\n");
    for (const auto &[direct, layer] : kPairs) {
        // count does not insert, whereas operator[] on a missing name would add a zero and print a
        // false difference.
        if (reporter.medians.count(direct) == 0 || reporter.medians.count(layer) == 0) {
            continue;  // left out by --benchmark_filter
        }
        const double directNs = reporter.medians[direct];
        const double layerNs = reporter.medians[layer];
        // The sign is always shown: a layer at 12.50 ns against a call at 11.75 ns prints +0.75,
        // and noise can make the figure negative.
        std::printf("  %-22s %7.2f ns  vs %-21s %7.2f ns  added %+6.2f ns\n", layer, layerNs,
                    direct, directNs, layerNs - directNs);
    }
    return 0;
}
