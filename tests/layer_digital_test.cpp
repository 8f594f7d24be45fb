// The digital operations against the recording fake: the codes they pass,
// their order, the 16-bit narrowing and the statuses handed back.
#include <gtest/gtest.h>

#include <cstdint>

#include "drv1208do.h"
#include "recording_fake.h"
#include "value_cases.h"

namespace {

class LayerDigital : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
};

// The flags are what the caller gives, the directions what the library must receive: 0 becomes 2,
// and a flag other than 0, such as 2 or -1, becomes 1.
struct ConfigCase {
    const char *name;
    int flagA;
    int flagB;
    int directionA;
    int directionB;
};

// The library's direction codes: 1 output, 2 input.
const ConfigCase kConfigCases[] = {
    {"A out, B in", 1, 0, 1, 2},         {"both in", 0, 0, 2, 2},
    {"A in, B out", 0, 1, 2, 1},         {"flag 2 is output", 2, 0, 1, 2},
    {"flag -1 is output", -1, -1, 1, 1},
};

// Port A is selector 10 and must come first, port B is 11. The two rows with unlike flags would
// fail if the flags were swapped.
TEST_F(LayerDigital, ConfigPortsSetsAThenBWithDirectionFromFlag) {
    for (const ConfigCase &c : kConfigCases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        drvDConfigPorts(3, c.flagA, c.flagB);
        ASSERT_EQ(fake::calls.size(), 2U);
        EXPECT_EQ(fake::calls[0].name, "cbDConfigPort");
        EXPECT_EQ(fake::calls[0].board, 3);
        EXPECT_EQ(fake::calls[0].selector, 10);
        EXPECT_EQ(fake::calls[0].code, c.directionA);
        EXPECT_EQ(fake::calls[1].name, "cbDConfigPort");
        EXPECT_EQ(fake::calls[1].board, 3);
        EXPECT_EQ(fake::calls[1].selector, 11);
        EXPECT_EQ(fake::calls[1].code, c.directionB);
    }
}

// The expected status is A's unless that is 0, and then B's: 7 and 9 give 7, while 0 and 9 give 9.
// The -4 row shows that a refusal is a status other than 0, not just a positive one.
struct ConfigStatusCase {
    const char *name;
    int statusA;
    int statusB;
    int expected;
};

const ConfigStatusCase kConfigStatusCases[] = {
    {"both succeed", 0, 0, 0},      {"A refused", 7, 0, 7},
    {"B refused", 0, 9, 9},         {"both refused: A's status", 7, 9, 7},
    {"negative status", -4, 0, -4},
};

TEST_F(LayerDigital, ConfigPortsTriesBothAndReportsFirstRefusal) {
    for (const ConfigStatusCase &c : kConfigStatusCases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        // Handed out in call order, so the first goes to port A's call and the second to port B's.
        fake::statuses = {c.statusA, c.statusB};
        EXPECT_EQ(drvDConfigPorts(0, 1, 0), c.expected);
        // Holds for the rows where A is refused too: port B must still be configured.
        EXPECT_EQ(fake::calls.size(), 2U);
    }
}

// The direction is the code expected in the recorded call. It depends on the flag alone, so a
// refused call still has to carry it.
struct OnePortCase {
    const char *name;
    int board;
    int port;
    int flag;
    int status;  // what the library returns
    int direction;
};

// One call each, with the port passed as given and the status handed back.
const OnePortCase kOnePortCases[] = {
    {"A out", 0, 10, 1, 0, 1},
    {"A in", 0, 10, 0, 0, 2},
    {"B out, board 4", 4, 11, 1, 0, 1},
    {"B in", 0, 11, 0, 0, 2},
    {"flag 2 is output", 0, 10, 2, 0, 1},
    {"flag -1 is output", 0, 11, -1, 0, 1},
    {"refused", 0, 10, 0, 7, 2},
    {"negative status", 0, 11, 1, -4, 1},
    {"port passed unchecked", 0, 12, 0, 0, 2},
};

TEST_F(LayerDigital, ConfigPortSetsOnePortAndReturnsTheLibraryStatus) {
    for (const OnePortCase &c : kOnePortCases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        // The 99 waits for a second call that must not happen; a layer that tried again and
        // returned the later status would hand back 99 instead of the row's status.
        fake::statuses = {c.status, 99};
        EXPECT_EQ(drvDConfigPort(c.board, c.port, c.flag), c.status);
        ASSERT_EQ(fake::calls.size(), 1U) << "exactly one call, also when refused";
        EXPECT_EQ(fake::calls[0].name, "cbDConfigPort");
        EXPECT_EQ(fake::calls[0].board, c.board);
        EXPECT_EQ(fake::calls[0].selector, c.port);
        EXPECT_EQ(fake::calls[0].code, c.direction);
    }
}

TEST_F(LayerDigital, OutPassesLow16BitsToTheGivenPort) {
    for (const NarrowingCase &c : kNarrowingCases) {
        SCOPED_TRACE(c.name);
        // Both ports are tried with each value, and the reset inside this loop keeps the record at
        // one call per port.
        for (const int port : {DRV_PORT_A, DRV_PORT_B}) {
            fake::reset();
            drvDOut(2, port, c.given);
            ASSERT_EQ(fake::calls.size(), 1U);
            EXPECT_EQ(fake::calls[0].name, "cbDOut");
            EXPECT_EQ(fake::calls[0].board, 2);
            EXPECT_EQ(fake::calls[0].selector, port);
            EXPECT_EQ(fake::calls[0].value, c.passed);
        }
    }
}

TEST_F(LayerDigital, OutAndInReturnTheLibraryStatusUnchanged) {
    for (const int status : kStatuses) {
        SCOPED_TRACE(status);
        fake::reset();
        // One status per call, first for drvDOut and then for drvDIn; a retry of either would
        // raise the count above 2.
        fake::statuses = {status, status};
        std::uint16_t value = 0;
        EXPECT_EQ(drvDOut(0, DRV_PORT_A, 255), status);
        EXPECT_EQ(drvDIn(0, DRV_PORT_B, &value), status);
        EXPECT_EQ(fake::calls.size(), 2U) << "a failing call is not retried";
    }
}

TEST_F(LayerDigital, InHandsTheCallersPlaceToTheLibrary) {
    // Starts with a value other than 0xBEEF, so the last check can pass only if something was
    // stored here. Comparing the recorded place with &value also rules out a detour through a
    // local copy.
    std::uint16_t value = 0x1234;
    fake::value16 = 0xBEEF;
    EXPECT_EQ(drvDIn(5, DRV_PORT_B, &value), 0);
    ASSERT_EQ(fake::calls.size(), 1U);
    EXPECT_EQ(fake::calls[0].name, "cbDIn");
    EXPECT_EQ(fake::calls[0].board, 5);
    EXPECT_EQ(fake::calls[0].selector, DRV_PORT_B);
    EXPECT_EQ(fake::calls[0].place, &value);
    EXPECT_EQ(value, 0xBEEF) << "the value is left where the library put it";
}

TEST_F(LayerDigital, InLeavesThePlaceAloneWhenTheLibraryDoesNotStore) {
    std::uint16_t value = 0x1234;
    // A status other than 0 makes the fake store nothing, so a change to value could come only
    // from the layer. The start value is not 0, which lets a clearing show as well.
    fake::statuses = {3};
    EXPECT_EQ(drvDIn(0, DRV_PORT_B, &value), 3);
    EXPECT_EQ(value, 0x1234) << "the layer must neither clear nor write the place";
}

}  // namespace
