// The counter's and the analog loop's readings turned into faults. Pure
// code: no I/O, no heap.
#ifndef BOARD_CHECK_VERDICTS_H
#define BOARD_CHECK_VERDICTS_H

#include <array>
#include <cstdint>

#include "report.h"

namespace verdicts {

// The counter read after the first clear, after the 5 rising edges, and
// after the second clear.
struct CounterReadings {
    std::uint32_t afterClear = 0;
    std::uint32_t afterEdges = 0;
    std::uint32_t afterSecondClear = 0;
};

// At most one fault of each kind: counter-no-clear when a read after a
// clear was not 0, counter-miscount when the edges did not add 5. Returns
// how many it wrote to `faults`.
int counterFaults(const CounterReadings &read, std::array<report::Fault, 2> &faults);

// The analog sweep: the output codes of channels 0 and 1 at each step.
// Both ends and mid-scale on each channel, and the two channels at
// different levels at every step, so that crossed wires show.
constexpr int kSteps = 5;
extern const std::array<std::array<std::uint16_t, report::kAnalogChannels>, kSteps> kSweep;

// What inputs 0 and 1 read at each step.
using AnalogReadings = std::array<std::array<std::uint16_t, report::kAnalogChannels>, kSteps>;

constexpr std::uint16_t kZeroVolts = 32768;

// Volts from counts: range low + count x span / 65536. Outputs span -5 V to
// +5 V, inputs -10 V to +10 V.
double outputVolts(std::uint16_t count);
double inputVolts(std::uint16_t count);

struct AnalogVerdict {
    // Read minus driven, in mV: the signed error of largest size.
    std::array<double, report::kAnalogChannels> worstErrorMv{};
    int faultCount = 0;
    // None for a channel whose every error is within the tolerance. Else at
    // most one a channel: crossed (for both), else out of range (an input
    // at an end of its range at some steps), else open, else error.
    std::array<report::Fault, report::kAnalogChannels> faults{};
};

AnalogVerdict analogVerdict(const AnalogReadings &read, double toleranceMv);

}  // namespace verdicts

#endif  // BOARD_CHECK_VERDICTS_H
