// The simulated board's analog channels and counter.
#include <gtest/gtest.h>

#include <cstdint>

#include "sim_fixture.h"

namespace {

using namespace sim_test;
using SimAnalog = Fixture;

// Both codes are 16-bit steps, but the input spans twice the voltage, so an output step is half an
// input step: input = 16384 + output / 2, rounded down. Output 49152 gives 16384 + 24576 = 40960.
struct Wiring {
    std::uint16_t output;
    std::uint16_t input;  // the same voltage through the wider input range
};

const Wiring kWirings[] = {
    {0, 16384},      // -5 V
    {32768, 32768},  // 0 V
    {65535, 49151},  // just under +5 V
    {1, 16384},      // below the input's resolution
    {49152, 40960},  // +2.5 V
};

// Channel 1 - channel must still read 32768 (0 V), which catches a write that lands on both wires.
TEST_F(SimAnalog, EachOutputIsWiredToTheInputOfTheSameNumber) {
    for (const int channel : {0, 1}) {
        for (const Wiring &w : kWirings) {
            SCOPED_TRACE(testing::Message() << "channel " << channel << " out " << w.output);
            ASSERT_EQ(cbAOut(0, channel, 0, w.output), SIM_NO_ERROR);
            EXPECT_EQ(simAnalogOutput(channel), w.output);
            EXPECT_EQ(sample(channel), w.input);
            EXPECT_EQ(sample(1 - channel), 32768) << "the other channel is untouched";
            // Puts this output back to 0 V. Without it, channel 0 would still hold its last value
            // when the loop turns to channel 1, and the check of the other channel would fail.
            cbAOut(0, channel, 0, 32768);
        }
    }
}

TEST_F(SimAnalog, EveryChannelStartsAtZeroVolts) {
    for (int channel = 0; channel < 8; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(sample(channel), 32768);
    }
}

struct ErrorCase {
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    int (*call)();
    int expected;
};

// These two stand at namespace scope because a lambda without captures can still name them there.
std::uint16_t sampleValue = 0;
std::uint32_t countValue = 0;

const ErrorCase kErrorCases[] = {
    {"input channel 8", [] { return cbAIn(0, 8, 1, &sampleValue); }, SIM_BAD_CHANNEL},
    {"input channel -1", [] { return cbAIn(0, -1, 1, &sampleValue); }, SIM_BAD_CHANNEL},
    {"output channel 2", [] { return cbAOut(0, 2, 0, 0); }, SIM_BAD_CHANNEL},
    {"input at range 0", [] { return cbAIn(0, 0, 0, &sampleValue); }, SIM_BAD_RANGE},
    {"output at range 1", [] { return cbAOut(0, 0, 1, 0); }, SIM_BAD_RANGE},
    {"null sample place", [] { return cbAIn(0, 0, 1, nullptr); }, SIM_BAD_POINTER},
    {"counter 1 read", [] { return cbCIn32(0, 1, &countValue); }, SIM_BAD_COUNTER},
    {"counter -1 clear", [] { return cbCClear(0, -1); }, SIM_BAD_COUNTER},
    {"null count place", [] { return cbCIn32(0, 0, nullptr); }, SIM_BAD_POINTER},
    {"input on board 2", [] { return cbAIn(2, 0, 1, &sampleValue); }, SIM_BAD_BOARD},
    {"output on board 1", [] { return cbAOut(1, 0, 0, 0); }, SIM_BAD_BOARD},
    {"count on board 1", [] { return cbCIn32(1, 0, &countValue); }, SIM_BAD_BOARD},
    {"clear on board 1", [] { return cbCClear(1, 0); }, SIM_BAD_BOARD},
};

TEST_F(SimAnalog, BadArgumentsGetTheirOwnStatus) {
    for (const ErrorCase &c : kErrorCases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the same board, so the order of the table does not matter.
        simReset();
        EXPECT_EQ(c.call(), c.expected);
    }
    EXPECT_EQ(simAnalogOutput(0), 32768) << "a refused write changes nothing";
}

// Board, channel, range and pointer are all valid here, which leaves the missing board as the one
// reason to refuse.
TEST_F(SimAnalog, AbsentBoardFailsTheseCallsToo) {
    use({.board = "absent"});
    EXPECT_EQ(cbAIn(0, 0, 1, &sampleValue), SIM_NO_BOARD);
    EXPECT_EQ(cbAOut(0, 0, 0, 0), SIM_NO_BOARD);
    EXPECT_EQ(cbCIn32(0, 0, &countValue), SIM_NO_BOARD);
    EXPECT_EQ(cbCClear(0, 0), SIM_NO_BOARD);
}

TEST_F(SimAnalog, CounterCountsRisingEdgesOfPortALineZero) {
    ASSERT_EQ(cbDConfigPort(0, kA, 1), SIM_NO_ERROR);
    EXPECT_EQ(count(), 0U);
    for (const int value : {0x01, 0x01, 0xFF, 0x00, 0xFE, 0x01, 0x00, 0x03}) {
        cbDOut(0, kA, static_cast<std::uint16_t>(value));
    }
    EXPECT_EQ(count(), 3U) << "edges at the 1st, 6th and 8th writes";
    EXPECT_EQ(cbCClear(0, 0), SIM_NO_ERROR);
    EXPECT_EQ(count(), 0U);
}

TEST_F(SimAnalog, CounterSeesPortBThroughTheCable) {
    ASSERT_EQ(cbDConfigPort(0, kB, 1), SIM_NO_ERROR);  // A stays an input
    cbDOut(0, kB, 0x01);
    cbDOut(0, kB, 0x00);
    cbDOut(0, kB, 0x01);
    EXPECT_EQ(count(), 2U);
}

TEST_F(SimAnalog, CounterIsThirtyTwoBitsWideAndWraps) {
    simSetCount(0xFFFFFFFEU);
    cbDConfigPort(0, kA, 1);
    cbDOut(0, kA, 1);
    EXPECT_EQ(count(), 0xFFFFFFFFU);
    // The line has to fall first, as a second high write is no edge. The next rise then takes
    // 0xFFFFFFFF to 0.
    cbDOut(0, kA, 0);
    cbDOut(0, kA, 1);
    EXPECT_EQ(count(), 0U);
}

}  // namespace
