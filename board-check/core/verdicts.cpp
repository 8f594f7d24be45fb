#include "verdicts.h"

#include <cmath>

namespace verdicts {

namespace {

constexpr double kCounts = 65536.0;
constexpr double kMillivolts = 1000.0;
constexpr std::uint16_t kInputTop = 0xFFFF;

double driven(std::size_t step, std::size_t channel) { return outputVolts(kSweep[step][channel]); }

double errorMv(const AnalogReadings &read, std::size_t step, std::size_t input,
               std::size_t output) {
    return (inputVolts(read[step][input]) - driven(step, output)) * kMillivolts;
}

// Whether `input` follows `output` within the tolerance at every step.
bool follows(const AnalogReadings &read, std::size_t input, std::size_t output,
             double toleranceMv) {
    for (std::size_t step = 0; step < kSteps; ++step) {
        if (std::fabs(errorMv(read, step, input, output)) > toleranceMv) {
            return false;
        }
    }
    return true;
}

// How far a channel moved over the sweep: its highest less its lowest.
template <typename Volts>
double swing(Volts volts) {
    double low = volts(0);
    double high = low;
    for (std::size_t step = 1; step < kSteps; ++step) {
        low = std::fmin(low, volts(step));
        high = std::fmax(high, volts(step));
    }
    return high - low;
}

}  // namespace

int counterFaults(const CounterReadings &read, std::array<report::Fault, 2> &faults) {
    int count = 0;
    if (read.afterClear != 0 || read.afterSecondClear != 0) {
        faults[0].kind = report::Kind::CounterNoClear;
        faults[0].counted = read.afterClear != 0 ? read.afterClear : read.afterSecondClear;
        count = 1;
    }
    // Edges counted from the first read on, so that a clear that does not
    // work shows as that alone. Unsigned: a count that wrapped still adds up.
    const std::uint32_t edges = read.afterEdges - read.afterClear;
    if (edges != static_cast<std::uint32_t>(report::kExpectedEdges)) {
        auto &fault = faults[static_cast<std::size_t>(count)];
        fault.kind = report::Kind::CounterMiscount;
        fault.counted = edges;
        ++count;
    }
    return count;
}

const std::array<std::array<std::uint16_t, report::kAnalogChannels>, kSteps> kSweep = {{
    {1024, 32768},   // -4.84 V and 0 V
    {16384, 49152},  // -2.5 V and +2.5 V
    {32768, 64512},  // 0 V and +4.84 V
    {49152, 1024},   // +2.5 V and -4.84 V
    {64512, 16384},  // +4.84 V and -2.5 V
}};

double outputVolts(std::uint16_t count) { return -5.0 + count * 10.0 / kCounts; }

double inputVolts(std::uint16_t count) { return -10.0 + count * 20.0 / kCounts; }

AnalogVerdict analogVerdict(const AnalogReadings &read, double toleranceMv) {
    AnalogVerdict verdict;
    for (std::size_t channel = 0; channel < report::kAnalogChannels; ++channel) {
        for (std::size_t step = 0; step < kSteps; ++step) {
            const double error = errorMv(read, step, channel, channel);
            if (std::fabs(error) > std::fabs(verdict.worstErrorMv[channel])) {
                verdict.worstErrorMv[channel] = error;
            }
        }
    }

    // Crossed only when neither channel fits the straight wiring: a
    // tolerance wide enough lets both fit, and a channel within it passes.
    if (!follows(read, 0, 0, toleranceMv) && !follows(read, 1, 1, toleranceMv) &&
        follows(read, 0, 1, toleranceMv) && follows(read, 1, 0, toleranceMv)) {
        verdict.faults[0].kind = report::Kind::AnalogCrossed;
        verdict.faultCount = 1;
        return verdict;
    }
    for (std::size_t channel = 0; channel < report::kAnalogChannels; ++channel) {
        if (follows(read, channel, channel, toleranceMv)) {
            continue;
        }
        report::Fault fault;
        fault.channel = static_cast<int>(channel);
        fault.errorMv = verdict.worstErrorMv[channel];
        for (std::size_t step = 0; step < kSteps; ++step) {
            // The outputs never drive an input to either end of its range.
            fault.stepsAtTop |= static_cast<unsigned>(read[step][channel] == kInputTop) << step;
            fault.stepsAtBottom |= static_cast<unsigned>(read[step][channel] == 0) << step;
        }
        const double in = swing([&](std::size_t step) { return inputVolts(read[step][channel]); });
        const double out = swing([&](std::size_t step) { return driven(step, channel); });
        if (fault.stepsAtTop != 0 || fault.stepsAtBottom != 0) {
            fault.kind = report::Kind::AnalogOutOfRange;
        } else if (in < out / 2.0) {
            fault.kind = report::Kind::AnalogOpen;
        } else {
            fault.kind = report::Kind::AnalogError;
        }
        verdict.faults[static_cast<std::size_t>(verdict.faultCount++)] = fault;
    }
    return verdict;
}

}  // namespace verdicts
