// The analog and counter operations against the recording fake: range codes,
// 16-bit narrowing, the counter's full width and the statuses handed back.
#include <gtest/gtest.h>

#include <cstdint>

#include "drv1208do.h"
#include "recording_fake.h"
#include "value_cases.h"

namespace {

// The recorder's state is global to namespace fake, so it is reset before each test; tests that
// loop over cases reset it again inside the loop, because expectOneCall demands exactly one
// recorded call.
class LayerAnalog : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }

    // The size is asserted first, so an empty record ends the helper before calls[0] is read. The
    // counter tests pass -1 as code where the analog ones pass a range.
    static void expectOneCall(const char *name, int board, int selector, int code) {
        ASSERT_EQ(fake::calls.size(), 1U);
        EXPECT_EQ(fake::calls[0].name, name);
        EXPECT_EQ(fake::calls[0].board, board);
        EXPECT_EQ(fake::calls[0].selector, selector);
        EXPECT_EQ(fake::calls[0].code, code);
    }
};

// The -1 shows that a channel reaches the library as given, without a range check.
const int kChannels[] = {0, 1, 3, 7, 15, -1};

TEST_F(LayerAnalog, InputAsksForRangeOneOnEveryChannel) {
    for (const int channel : kChannels) {
        SCOPED_TRACE(channel);
        fake::reset();
        // The top bit is set, so scaling or sign extension on the way to the caller would change
        // the 43981 expected.
        fake::value16 = 0xABCD;
        std::uint16_t value = 0;
        EXPECT_EQ(drvAIn(4, channel, &value), 0);
        expectOneCall("cbAIn", 4, channel, 1);
        EXPECT_EQ(fake::calls[0].place, &value);
        EXPECT_EQ(value, 0xABCD) << "raw counts, unscaled";
    }
}

TEST_F(LayerAnalog, OutputAsksForRangeZeroAndPassesLow16Bits) {
    for (const int channel : kChannels) {
        for (const NarrowingCase &c : kNarrowingCases) {
            SCOPED_TRACE(testing::Message() << "channel " << channel << ", " << c.name);
            fake::reset();
            EXPECT_EQ(drvAOut(4, channel, c.given), 0);
            expectOneCall("cbAOut", 4, channel, 0);
            EXPECT_EQ(fake::calls[0].value, c.passed);
        }
    }
}

// Cut to 16 bits, 0x10000 would read as 0 and 0x80000001 as 1.
const std::uint32_t kCounts[] = {0, 1, 0xFFFF, 0x10000, 0x80000001, 0xFFFFFFFF};

TEST_F(LayerAnalog, CounterReadKeepsAll32Bits) {
    for (const std::uint32_t count : kCounts) {
        SCOPED_TRACE(count);
        fake::reset();
        fake::value32 = count;
        std::uint32_t read = 0;
        EXPECT_EQ(drvCIn32(2, 1, &read), 0);
        expectOneCall("cbCIn32", 2, 1, -1);
        EXPECT_EQ(fake::calls[0].place, &read);
        EXPECT_EQ(read, count);
    }
}

TEST_F(LayerAnalog, CounterClearPassesTheCounterNumber) {
    EXPECT_EQ(drvCClear(2, 3), 0);
    expectOneCall("cbCClear", 2, 3, -1);
}

TEST_F(LayerAnalog, EveryOperationReturnsTheLibraryStatusOnceUnchanged) {
    for (const int status : kStatuses) {
        SCOPED_TRACE(status);
        fake::reset();
        // One status for each of the four calls below, taken in call order.
        fake::statuses = {status, status, status, status};
        std::uint16_t sample = 0x1111;
        std::uint32_t count = 0x22222222;
        EXPECT_EQ(drvAIn(0, 0, &sample), status);
        EXPECT_EQ(drvAOut(0, 0, 0x8000), status);
        EXPECT_EQ(drvCIn32(0, 0, &count), status);
        EXPECT_EQ(drvCClear(0, 0), status);
        EXPECT_EQ(fake::calls.size(), 4U) << "nothing is retried";
        // With status 0 the fake stores its own value, so the starting values can be expected only
        // after a failure.
        if (status != 0) {
            EXPECT_EQ(sample, 0x1111) << "the layer does not touch the place";
            EXPECT_EQ(count, 0x22222222U) << "the layer does not touch the place";
        }
    }
}

}  // namespace
