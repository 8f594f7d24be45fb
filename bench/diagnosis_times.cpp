// The digital diagnosis's time over the fixed sets of reading_sets.h, with
// no benchmark library, so that the 32-bit Windows build has the figures
// too. Per set: the readings, and the median and the slowest diagnosis in
// ms, each the best of three tries, as board_check_bench takes them.
// Figures only: nothing here passes or fails on a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "diagnosis.h"
#include "reading_sets.h"

namespace {

using reading_sets::Read;

// Keeps a diagnosis from being optimized away.
volatile unsigned sink = 0;

void timeSet(const char *name, const std::vector<Read> &reads) {
    std::vector<double> each;
    each.reserve(reads.size());
    for (const Read &read : reads) {
        double bestMs = 1e9;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto start = std::chrono::steady_clock::now();
            const digital::Diagnosis found = digital::diagnose(read.aToB, read.bToA, read.idle);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            sink = sink + static_cast<unsigned>(found.outcome);
            bestMs = std::min(bestMs, took.count());
        }
        each.push_back(bestMs);
    }
    std::sort(each.begin(), each.end());
    const double median = each.empty() ? 0.0 : each[each.size() / 2];
    const double slowest = each.empty() ? 0.0 : each.back();
    std::printf("%-26s %8ld %10.3f %10.3f\n", name, static_cast<long>(reads.size()), median,
                slowest);
    static_cast<void>(std::fflush(stdout));
}

}  // namespace

int main() {
    std::printf("%-26s %8s %10s %10s\n", "set", "readings", "median_ms", "slowest_ms");
    timeSet("diagnose_simulator_pairs", reading_sets::pairReadings());
    timeSet("diagnose_three_faults", reading_sets::threeReadings());
    timeSet("diagnose_random_bytes", reading_sets::randomReadings());
    timeSet("diagnose_lines_alike", reading_sets::alikeReadings());
    return 0;
}
