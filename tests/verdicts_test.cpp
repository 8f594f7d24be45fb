// The counter's and the analog loop's readings turned into faults, and
// whether board-check waits for Enter on Windows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "console_pause.h"
#include "verdicts.h"

namespace {

// Runs tables of readings through the counter and analog verdict functions, and tables of console
// situations through the pause decision, and compares each outcome with its row. Faults are first
// flattened into short strings, so one vector comparison checks their kinds, their key numbers,
// their count and their order. Analog readings come either from a small model of the loop's wiring
// or from a good loop with some counts of input 0 replaced. The wiring kinds share one word
// because no table here expects them.
std::string describe(const report::Fault &fault) {
    switch (fault.kind) {
        case report::Kind::CounterMiscount:
            return "miscount " + std::to_string(fault.counted);
        case report::Kind::CounterNoClear:
            return "no-clear " + std::to_string(fault.counted);
        case report::Kind::AnalogCrossed:
            return "crossed";
        case report::Kind::AnalogOpen:
            return "open " + std::to_string(fault.channel);
        case report::Kind::AnalogError:
            return "error " + std::to_string(fault.channel);
        case report::Kind::AnalogOutOfRange: {
            std::string text = "out-of-range " + std::to_string(fault.channel);
            // Both masks are walked together, bit 0 being step 1, so the words follow the sweep
            // and not the mask: bit 0 at the bottom and bit 4 at the top give "bottom1 top5".
            for (unsigned step = 0; step < 5; ++step) {
                if (((fault.stepsAtTop >> step) & 1U) != 0) {
                    text += " top" + std::to_string(step + 1);
                }
                if (((fault.stepsAtBottom >> step) & 1U) != 0) {
                    text += " bottom" + std::to_string(step + 1);
                }
            }
            return text;
        }
        case report::Kind::Wiring:
        case report::Kind::WiringAmbiguous:
        case report::Kind::WiringUnexplained:
        case report::Kind::Intermittent:
            break;
    }
    // Reached by the kinds that break above and by a value outside the enumeration, so the
    // function returns a string in either case.
    return "wiring";
}

// The three readings follow the first clear, the pulses and the second clear. The faults are in
// describe's words and in the order reported; an empty list means the counter passes.
struct CounterCase {
    const char *name;
    verdicts::CounterReadings read;
    std::vector<std::string> faults;
};

// A miscount carries the difference of the first two readings, not the second reading itself: {7,
// 7, 7} gives "miscount 0". The difference is taken modulo 2^32, so from 0xFFFFFFFE to 3 is 5 and
// no miscount. When both clears fail, as in {7, 12, 12}, a single no-clear is reported, with the
// first reading.
const CounterCase kCounterCases[] = {
    {"counts 5 and clears", {0, 5, 0}, {}},
    {"counts nothing", {0, 0, 0}, {"miscount 0"}},
    {"counts one edge too few", {0, 4, 0}, {"miscount 4"}},
    {"counts every write", {0, 10, 0}, {"miscount 10"}},
    {"the second clear fails", {0, 5, 5}, {"no-clear 5"}},
    {"no clear works, edges still add 5", {7, 12, 12}, {"no-clear 7"}},
    {"no clear and no count", {7, 7, 7}, {"no-clear 7", "miscount 0"}},
    {"a count that wraps still adds 5", {0xFFFFFFFEU, 3, 0}, {"no-clear 4294967294"}},
};

TEST(CounterVerdict, NamesEachWayTheCounterFails) {
    for (const CounterCase &c : kCounterCases) {
        SCOPED_TRACE(c.name);
        // Two slots are enough for the longest expected list, one no-clear and one miscount.
        std::array<report::Fault, 2> faults{};
        const int count = verdicts::counterFaults(c.read, faults);
        std::vector<std::string> shown;
        // Only the first count entries were filled in; the rest of the array is still
        // value-initialized and must not be described.
        for (int i = 0; i < count; ++i) {
            shown.push_back(describe(faults[static_cast<std::size_t>(i)]));
        }
        EXPECT_EQ(shown, c.faults);
    }
}

// Output codes span 10 V from -5 V and input codes span 20 V from -10 V, both over 65536 codes. So
// 49152 is -5 + 10 * 0.75 = 2.5 V, and the top input code 65535 stays one count short of +10 V.
TEST(AnalogVolts, CountsSpanTheirRangeFromItsLowEnd) {
    EXPECT_DOUBLE_EQ(verdicts::outputVolts(0), -5.0);
    EXPECT_DOUBLE_EQ(verdicts::outputVolts(32768), 0.0);
    EXPECT_DOUBLE_EQ(verdicts::outputVolts(49152), 2.5);
    EXPECT_DOUBLE_EQ(verdicts::inputVolts(0), -10.0);
    EXPECT_DOUBLE_EQ(verdicts::inputVolts(16384), -5.0);
    EXPECT_DOUBLE_EQ(verdicts::inputVolts(65535), 10.0 - 20.0 / 65536);
}

// A model of the analog loop: what each input reads for what the sweep
// drives, through its own wiring. Counts of the input range, rounded.
struct Loop {
    int source[2] = {0, 1};  // which output each input sees; -1: open (0 V)
    // Added after the gain, in millivolts. The rows in kAnalogCases fill source, offset and gain
    // by position, so the order of these three members matters.
    double offsetMv[2] = {0, 0};
    double gain[2] = {1, 1};
};

// Turns each output code into volts, passes it through the input's gain and offset, and converts
// it back to counts. For an input wired straight, output code 32768 is 0 V and reads 32768; with
// 120 mV added it is 10.12 / 20 * 65536 = 33161.2 and reads 33161.
verdicts::AnalogReadings readThrough(const Loop &loop) {
    verdicts::AnalogReadings read{};
    for (std::size_t step = 0; step < verdicts::kSteps; ++step) {
        for (std::size_t input = 0; input < 2; ++input) {
            const int source = loop.source[input];
            const double out =
                source < 0
                    ? 0.0
                    : -5.0 + verdicts::kSweep[step][static_cast<std::size_t>(source)] / 6553.6;
            const double volts = out * loop.gain[input] + loop.offsetMv[input] / 1000.0;
            const double counts = std::round((volts + 10.0) / 20.0 * 65536.0);
            // The clamp comes before the cast because converting a double outside the 16-bit range
            // is undefined. It also makes a voltage past either end read as 0 or 65535, which the
            // out-of-range rows depend on.
            read[step][input] = static_cast<std::uint16_t>(std::fmin(std::fmax(counts, 0), 65535));
        }
    }
    return read;
}

// One loop, the tolerance it is judged by and the verdict expected. An empty loop initializer
// keeps the defaults: straight wiring, no offset, gain 1.
struct AnalogCase {
    const char *name;
    Loop loop;
    double toleranceMv;
    std::vector<std::string> faults;
    double worst0;  // expected worst error of channel 0, mV (within 0.35)
    double worst1;
};

// Many rows come in pairs that bracket a limit. An error equal to the tolerance passes and one
// just above it fails; an input that moves 0.4 of the swing is open, one that moves 0.6 is merely
// in error. A crossing needs both channels to see the other's output, so one output feeding both
// inputs is an error on the channel that is wired wrongly.
const AnalogCase kAnalogCases[] = {
    {"a good loop", {}, 20, {}, 0, 0},
    {"input 1 reads 120 mV high", {{0, 1}, {0, 120}, {1, 1}}, 20, {"error 1"}, 0, 120},
    {"input 0 reads 25 mV low", {{0, 1}, {-25, 0}, {1, 1}}, 20, {"error 0"}, -25, 0},
    {"25 mV low within a 30 mV tolerance", {{0, 1}, {-25, 0}, {1, 1}}, 30, {}, -25, 0},
    {"15 mV high within the default", {{0, 1}, {15, 0}, {1, 1}}, 20, {}, 15, 0},
    {"2.5 mV high beyond a 2 mV tolerance", {{0, 1}, {2.5, 0}, {1, 1}}, 2, {"error 0"}, 2.5, 0},
    // One input count is 20 V / 65536 = 0.30517578125 mV, exact in binary.
    {"one count high, at the tolerance",
     {{0, 1}, {0.30517578125, 0}, {1, 1}},
     0.30517578125,
     {},
     0.305,
     0},
    {"one count high, just past the tolerance",
     {{0, 1}, {0.30517578125, 0}, {1, 1}},
     0.3051,
     {"error 0"},
     0.305,
     0},
    {"input 0 open", {{-1, 1}, {0, 0}, {1, 1}}, 20, {"open 0"}, 0, 0},
    {"both open", {{-1, -1}, {0, 0}, {1, 1}}, 20, {"open 0", "open 1"}, 0, 0},
    {"crossed", {{1, 0}, {0, 0}, {1, 1}}, 20, {"crossed"}, 0, 0},
    {"crossed, a little off", {{1, 0}, {5, -8}, {1, 1}}, 20, {"crossed"}, 0, 0},
    {"input 1 follows at 0.4 of the swing", {{0, 1}, {0, 0}, {1, 0.4}}, 20, {"open 1"}, 0, 0},
    {"input 1 follows at 0.6 of the swing", {{0, 1}, {0, 0}, {1, 0.6}}, 20, {"error 1"}, 0, 0},
    {"both inputs see output 0", {{0, 0}, {0, 0}, {1, 1}}, 20, {"error 1"}, 0, 0},
    {"a good loop within a tolerance that fits crossed too", {}, 8000, {}, 0, 0},
    // Input 0 fits output 1 as well at 7400 mV; input 1 fits output 0 only.
    {"input 1 sees output 0, 100 mV high: one channel crossed is no crossing",
     {{0, 0}, {0, 100}, {1, 1}},
     7400,
     {"error 1"},
     0,
     0},
    {"input 0 sees output 1, 100 mV low: the same the other way round",
     {{1, 1}, {-100, 0}, {1, 1}},
     7400,
     {"error 0"},
     0,
     0},
    // A channel passes when every error is within the tolerance, whatever
    // it would be called beyond: an open input reads 0 V, 4843.75 mV off
    // output 0 at worst; crossed inputs are 7343.75 mV off at worst.
    {"input 0 open, within a tolerance wider than its worst error",
     {{-1, 1}, {0, 0}, {1, 1}},
     4844,
     {},
     -4843.75,
     0},
    {"input 0 open, beyond a tolerance just below its worst error",
     {{-1, 1}, {0, 0}, {1, 1}},
     4843,
     {"open 0"},
     -4843.75,
     0},
    {"crossed, within a tolerance wider than the worst error",
     {{1, 0}, {0, 0}, {1, 1}},
     7344,
     {},
     0,
     0},
    {"crossed, beyond a tolerance just below it",
     {{1, 0}, {0, 0}, {1, 1}},
     7343,
     {"crossed"},
     0,
     0},
    // An input pushed past an end of its range reads that end: out of range
    // at those steps, not open, though it moves less than half as far.
    {"input 0 10 V high: the top at steps 3 to 5",
     {{0, 1}, {10000, 0}, {1, 1}},
     20,
     {"out-of-range 0 top3 top4 top5"},
     10000,
     0},
    {"input 1 10 V low: the bottom at steps 1, 4 and 5",
     {{0, 1}, {0, -10000}, {1, 1}},
     20,
     {"out-of-range 1 bottom1 bottom4 bottom5"},
     0,
     -10000},
    {"input 0 at twice its output: the top at step 5 alone",
     {{0, 1}, {0, 0}, {2.1, 1}},
     20,
     {"out-of-range 0 bottom1 top5"},
     0,
     0},
};

TEST(AnalogVerdict, NamesAtMostOneFaultAChannelInOrderOfPrecedence) {
    for (const AnalogCase &c : kAnalogCases) {
        SCOPED_TRACE(c.name);
        const verdicts::AnalogVerdict verdict =
            verdicts::analogVerdict(readThrough(c.loop), c.toleranceMv);
        std::vector<std::string> shown;
        for (int i = 0; i < verdict.faultCount; ++i) {
            shown.push_back(describe(verdict.faults[static_cast<std::size_t>(i)]));
        }
        EXPECT_EQ(shown, c.faults);
        // The worst errors are compared only for straight wiring at gain 1, where the offset alone
        // sets them. For other loops the two worst values of the row take no part. Where a large
        // offset clips some steps, the steps still in range show the full 10000 mV.
        const bool wiredStraight = c.loop.source[0] == 0 && c.loop.source[1] == 1 &&
                                   c.loop.gain[0] == 1 && c.loop.gain[1] == 1;
        if (wiredStraight) {
            // Readings are whole counts of about 0.305 mV, so an offset comes back slightly
            // rounded; 0.35 mV leaves room for that.
            EXPECT_NEAR(verdict.worstErrorMv[0], c.worst0, 0.35);
            EXPECT_NEAR(verdict.worstErrorMv[1], c.worst1, 0.35);
        }
    }
}

// The sign has to survive into the fault: an input that reads low gives a negative error. 64 mV is
// 209.7 input counts, so the readings cannot show it exactly.
TEST(AnalogVerdict, AnErrorFaultCarriesTheSignedWorstError) {
    const verdicts::AnalogVerdict verdict =
        verdicts::analogVerdict(readThrough({{0, 1}, {-64, 0}, {1, 1}}), 20);
    // Stops the test if no fault was counted, as the fields of the first entry would then say
    // nothing.
    ASSERT_EQ(verdict.faultCount, 1);
    EXPECT_EQ(verdict.faults[0].channel, 0);
    EXPECT_NEAR(verdict.faults[0].errorMv, -64, 0.35);
}

// Readings the loop model cannot make: a good loop, one channel's counts
// changed at some steps. A good input reads 16384 + out / 2.
struct ReadCase {
    const char *name;
    std::array<int, verdicts::kSteps> input0;  // -1: as a good loop reads
    std::vector<std::string> faults;
};

const ReadCase kReadCases[] = {
    {"input 0 held at -4.84 V until step 5, then +4.84 V: it moves the whole swing",
     {16896, 16896, 16896, 16896, 48640},
     {"error 0"}},
    {"input 0 one count below the top at step 5: off, not out of range",
     {-1, -1, -1, -1, 0xFFFE},
     {"error 0"}},
    {"input 0 at the top at step 5", {-1, -1, -1, -1, 0xFFFF}, {"out-of-range 0 top5"}},
};

TEST(AnalogVerdict, JudgesTheWholeSweepAndOnlyTheEndsOfTheRange) {
    for (const ReadCase &c : kReadCases) {
        SCOPED_TRACE(c.name);
        verdicts::AnalogReadings read{};
        for (std::size_t step = 0; step < verdicts::kSteps; ++step) {
            for (std::size_t channel = 0; channel < 2; ++channel) {
                // The loop model's formulas reduce to this: (5 + out / 6553.6) / 20 * 65536 is
                // 16384 + out / 2, so output code 0 reads 16384 and 32768 reads 32768.
                read[step][channel] =
                    static_cast<std::uint16_t>(16384 + verdicts::kSweep[step][channel] / 2);
            }
            // Zero is a valid count and can be given as a reading, which is why the mark for
            // "leave as it is" is negative.
            if (c.input0[step] >= 0) {
                read[step][0] = static_cast<std::uint16_t>(c.input0[step]);
            }
        }
        const verdicts::AnalogVerdict verdict = verdicts::analogVerdict(read, 20);
        std::vector<std::string> shown;
        for (int i = 0; i < verdict.faultCount; ++i) {
            shown.push_back(describe(verdict.faults[static_cast<std::size_t>(i)]));
        }
        EXPECT_EQ(shown, c.faults);
    }
}

// The first row is the one that waits, and each later row differs from it in a single field, so a
// failure points at the condition that was not honoured. A new field in the situation changes the
// positional initializers of all rows.
struct PauseCase {
    const char *name;
    console_pause::Situation situation;
    bool waits;
};

// json, noPause, input, output and error on the console, processes, Wine.
const PauseCase kPauseCases[] = {
    {"double-clicked: a console of its own", {false, false, true, true, true, 1, false}, true},
    {"started from cmd.exe: the shell shares it",
     {false, false, true, true, true, 2, false},
     false},
    {"no console at all", {false, false, true, true, true, 0, false}, false},
    {"--json", {true, false, true, true, true, 1, false}, false},
    {"--no-pause", {false, true, true, true, true, 1, false}, false},
    {"standard input redirected", {false, false, false, true, true, 1, false}, false},
    {"standard output redirected", {false, false, true, false, true, 1, false}, false},
    {"standard error redirected", {false, false, true, true, false, 1, false}, false},
    {"Wine from a Unix terminal also counts 1", {false, false, true, true, true, 1, true}, false},
};

TEST(ConsolePause, WaitsOnlyInAConsoleWindowOfItsOwn) {
    for (const PauseCase &c : kPauseCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(console_pause::shouldWait(c.situation), c.waits);
    }
}

}  // namespace
