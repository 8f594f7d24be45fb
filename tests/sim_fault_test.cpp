// The simulated board's faults (DIO_SIM_FAULTS) and pull (DIO_SIM_PULL): the
// list's grammar, each fault's effect, the order in which they combine, the
// flaky wire, the counter and the analog wires.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "sim_fixture.h"

namespace {

using namespace sim_test;
using SimFault = Fixture;

// Every one of the seven calls, valid as called, returns `status`.
void expectEveryCallReturns(int status) {
    // The order matters when success is expected: A has to become an output before the write to
    // it, which would otherwise be refused with SIM_PORT_IS_INPUT. The analog write sends 0x8000,
    // which is 0 V.
    std::uint16_t value = 0;
    std::uint32_t count = 0;
    EXPECT_EQ(cbDConfigPort(0, kA, kOut), status);
    EXPECT_EQ(cbDOut(0, kA, 0x01), status);
    EXPECT_EQ(cbDIn(0, kB, &value), status);
    EXPECT_EQ(cbAIn(0, 0, 1, &value), status);
    EXPECT_EQ(cbAOut(0, 0, 0, 0x8000), status);
    EXPECT_EQ(cbCIn32(0, 0, &count), status);
    EXPECT_EQ(cbCClear(0, 0), status);
}

// Used for lists that must be accepted and lists that must be refused. Port B's setting is part of
// the case because a list that is valid alone can clash with it.
struct ListCase {
    const char *faults;
    const char *portB;  // DIO_SIM_PORTB, nullptr: unset
};

// What the grammar allows beyond single items: different faults on one line, a pair written in
// either order, a wire that takes part in two shorts, two swaps with no wire in common, and a
// short and a swap on the same pair. Offsets run up to 10000 mV either way. The last entry shows
// that line, counter and analog faults go together with a held port B.
const ListCase kGoodLists[] = {
    {"", nullptr},
    {"A0:stuck=0", nullptr},
    {"B7:stuck=1", nullptr},
    {"A3:no-drive,B3:no-drive", nullptr},
    {"A1:reads=1,B1:reads=0", nullptr},
    {"A1:stuck=0,B1:stuck=1", nullptr},  // two lines, one wire: low wins
    {"A1:stuck=0,A1:reads=1,A1:no-drive", nullptr},
    {"wire0:open,wire7:flaky", nullptr},
    {"wire2:open,wire2:flaky", nullptr},
    {"wire5-2:short,wire2-6:short", nullptr},
    {"wire2-5:swap,wire3-4:swap", nullptr},
    {"wire2-5:short,wire2-5:swap", nullptr},
    {"counter:open,counter:no-clear", nullptr},
    {"analog0:open,analog1:offset=+120", nullptr},
    {"analog0:offset=-10000,analog1:offset=+1", nullptr},
    {"analog0-1:swap", nullptr},
    {"analog1-0:swap", nullptr},
    {"A0:stuck=1,B2:no-drive,A4:reads=0,wire1:open,wire3:flaky,wire5-6:short,wire0-7:swap,"
     "counter:no-clear,analog0:offset=-35,analog0-1:swap",
     nullptr},
    {"A1:stuck=0,B2:reads=1,counter:open,analog0:open", "0x55"},
};

// The seven calls must succeed and print nothing. Capture begins after the settings are made and
// covers the calls, where a complaint about a bad list would come out.
TEST_F(SimFault, WellFormedListsAreTakenSilently) {
    for (const ListCase &c : kGoodLists) {
        SCOPED_TRACE(c.faults);
        use({.portB = c.portB, .faults = c.faults});
        testing::internal::CaptureStderr();
        expectEveryCallReturns(SIM_NO_ERROR);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// Rules the entries pin down: no empty items, no spaces, exact case, one digit for a line or wire
// without sign or leading zero, and no fault given twice for one place, even with another value.
// wire5-2 is the same pair as wire2-5, so repeating it reversed is a duplicate, and a wire may be
// in one swap at most. An offset needs its sign, a whole number from 1 to 10000 and no unit. The
// last three are well formed but refused because a held port B leaves no cable for wire faults to
// act on.
const ListCase kMalformedLists[] = {
    {",", nullptr},
    {"A1:stuck=0,", nullptr},
    {",A1:stuck=0", nullptr},
    {"A1:stuck=0,,B1:stuck=0", nullptr},
    {"A8:stuck=0", nullptr},
    {"A01:stuck=0", nullptr},
    {"A+1:stuck=0", nullptr},
    {"A-1:stuck=0", nullptr},
    {"A10:stuck=0", nullptr},
    {"a1:stuck=0", nullptr},
    {"C1:stuck=0", nullptr},
    {"A:stuck=0", nullptr},
    {"A1:stuck=2", nullptr},
    {"A1:stuck=01", nullptr},
    {"A1:stuck", nullptr},
    {"A1:STUCK=0", nullptr},
    {"A1:", nullptr},
    {"A1", nullptr},
    {":stuck=0", nullptr},
    {" A1:stuck=0", nullptr},
    {"A1:stuck=0 ", nullptr},
    {"A1: stuck=0", nullptr},
    {"A1:stuck=0, B1:stuck=0", nullptr},
    {"A1:stuck=0;B1:stuck=0", nullptr},
    {"A1:stuck=0\n", nullptr},
    {"A1:stuck=0,A1:stuck=0", nullptr},
    {"A1:stuck=0,A1:stuck=1", nullptr},
    {"B1:reads=1,B1:reads=0", nullptr},
    {"A1:no-drive,A1:no-drive", nullptr},
    {"A1:no-drive=1", nullptr},
    {"A1:open", nullptr},
    {"wire8:open", nullptr},
    {"wire02:open", nullptr},
    {"wire:open", nullptr},
    {"wire2:short", nullptr},
    {"wire2-5:open", nullptr},
    {"wire2-8:swap", nullptr},
    {"wire2-2:short", nullptr},
    {"wire2-+5:short", nullptr},
    {"wire2-5:short,wire5-2:short", nullptr},
    {"wire2-5:swap,wire5-2:swap", nullptr},
    {"wire2-5:swap,wire5-6:swap", nullptr},
    {"wire0-1:swap,wire2-1:swap", nullptr},  // the second wire already in a swap
    {"wire1:open,wire1:open", nullptr},
    {"wire1:flaky,wire1:flaky", nullptr},
    {"wire3:stuck=0", nullptr},
    {"counter:open,counter:open", nullptr},
    {"counter:no-clear,counter:no-clear", nullptr},
    {"counter:stuck=0", nullptr},
    {"counter0:open", nullptr},
    {"analog2:open", nullptr},
    {"analog0:open,analog0:open", nullptr},
    {"analog0-1:open", nullptr},
    {"analog0-0:swap", nullptr},
    {"analog0-1:swap,analog1-0:swap", nullptr},
    {"analog0:offset=120", nullptr},
    {"analog0:offset=+0", nullptr},
    {"analog0:offset=+012", nullptr},
    {"analog0:offset=+10001", nullptr},
    {"analog0:offset=-99999999999999999999", nullptr},
    {"analog0:offset=+1.5", nullptr},
    {"analog0:offset=+", nullptr},
    {"analog0:offset=+5mV", nullptr},
    {"analog0:offset=+1,analog0:offset=+1", nullptr},
    {"analog0:offset=+1,analog0:offset=-1", nullptr},
    {"wire2:open", "0x55"},
    {"A1:stuck=0,wire2-5:short", "0"},
    {"wire0-1:swap", "255"},
};

TEST_F(SimFault, MalformedListFailsEveryCallWithOneLineNamingIt) {
    for (const ListCase &c : kMalformedLists) {
        // Port B's text is added to the trace only when there is one, since a std::string must not
        // be built from a null pointer.
        SCOPED_TRACE(std::string("DIO_SIM_FAULTS=") + c.faults +
                     (c.portB != nullptr ? std::string(" DIO_SIM_PORTB=") + c.portB : ""));
        use({.portB = c.portB, .faults = c.faults});
        testing::internal::CaptureStderr();
        expectEveryCallReturns(SIM_BAD_SETTING);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("DIO_SIM_FAULTS=\""), std::string::npos) << message;
        EXPECT_NE(message.find("is not valid (item "), std::string::npos)
            << "names the item: " << message;
        EXPECT_NE(message.find("(docs/simulator.md)"), std::string::npos)
            << "points to the forms: " << message;
        // For these cases the list alone would be accepted, so the message has to name the other
        // setting it clashes with.
        if (c.portB != nullptr) {
            EXPECT_NE(message.find("DIO_SIM_PORTB"), std::string::npos) << message;
        }
        // Seven refused calls, one line in all: the first newline is also the last character.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
    }
}

// Unlike the malformed lists above, these cases also fix the exact reason and the item number,
// counted from 1.
struct GluedCase {
    const char *faults;
    const char *problem;  // what the message says is wrong with the item
};

// Each item kind glued to another word, or with a piece after it: a failed
// alternative must not leave the rest to the next one.
const GluedCase kGluedItems[] = {
    {"A1:stuck=0reads=1", "(item 1: not a fault this board knows)"},
    {"A1:stuck=0:no-drive", "(item 1: not a fault this board knows)"},
    {"B2:reads=1no-drive", "(item 1: not a fault this board knows)"},
    {"B2:reads=1:x", "(item 1: not a fault this board knows)"},
    {"A3:no-drivestuck=0", "(item 1: not a fault this board knows)"},
    {"A3:no-drive:stuck=0", "(item 1: not a fault this board knows)"},
    {"wire1:openflaky", "(item 1: not a fault this board knows)"},
    {"wire1:open:flaky", "(item 1: not a fault this board knows)"},
    {"wire1:flakyopen", "(item 1: not a fault this board knows)"},
    {"wire1:flaky-2", "(item 1: not a fault this board knows)"},
    {"wire1-2:shortswap", "(item 1: not a fault this board knows)"},
    {"wire1-2:short:swap", "(item 1: not a fault this board knows)"},
    {"wire1-2:swapshort", "(item 1: not a fault this board knows)"},
    {"wire1-2:swap:open", "(item 1: not a fault this board knows)"},
    {"counter:openno-clear", "(item 1: not a fault this board knows)"},
    {"counter:open:no-clear", "(item 1: not a fault this board knows)"},
    {"counter:no-clearopen", "(item 1: not a fault this board knows)"},
    {"counter:no-clear:open", "(item 1: not a fault this board knows)"},
    {"analog0:openoffset=+500", "(item 1: not a fault this board knows)"},
    {"analog0:open:offset=+500", "(item 1: not a fault this board knows)"},
    {"analog1:offset=+500open", "(item 1: an offset is a sign and 1 to 10000 mV)"},
    {"analog1:offset=+500:open", "(item 1: an offset is a sign and 1 to 10000 mV)"},
    {"analog0-1:swapopen", "(item 1: not a fault this board knows)"},
    {"analog0-1:swap:offset=+5", "(item 1: not a fault this board knows)"},
    {"A1:stuck=0,wire1:openflaky", "(item 2: not a fault this board knows)"},
};

// Matches the whole phrase from the setting's name to the semicolon, not just pieces of it. For
// the last entry that is the full list in quotes, then "is not valid (item 2: not a fault this
// board knows); ", so the sound first item must be counted but not blamed.
TEST_F(SimFault, AnItemGluedToAnotherWordIsRefusedWithItsOneMessage) {
    for (const GluedCase &c : kGluedItems) {
        SCOPED_TRACE(c.faults);
        use({.faults = c.faults});
        testing::internal::CaptureStderr();
        expectEveryCallReturns(SIM_BAD_SETTING);
        const std::string message = testing::internal::GetCapturedStderr();
        const std::string expected =
            std::string("DIO_SIM_FAULTS=\"") + c.faults + "\" is not valid " + c.problem + "; ";
        EXPECT_NE(message.find(expected), std::string::npos)
            << "expected " << expected << "\nin " << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
    }
}

// What the reading port reads while the other drives 0x5A, then 0xA5.
struct Reads {
    std::uint8_t aToB[2];  // A drives, B reads
    std::uint8_t bToA[2];  // B drives, A reads
};

// The two sets of reads differ only where a fault leaves a line with nothing driving it. A stuck,
// shorted or swapped line has a level of its own whatever the pull.
struct DigitalCase {
    const char *faults;
    Reads pulledDown;
    Reads pulledUp;
};

// The two values are complements, so each of the eight lines is driven both low and high, and a
// fault that forces one level shows in at least one of them.
const std::uint16_t kDriven[] = {0x5A, 0xA5};

// Runs one list on four boards: each pull with A driving, then with B driving. The ASSERTs return
// from this function only, so after a failure the calling test still goes on to its next case.
void expectReads(const DigitalCase &c) {
    for (const char *pull : {"down", "up"}) {
        const Reads &expected = std::string(pull) == "up" ? c.pulledUp : c.pulledDown;
        for (const bool aDrives : {true, false}) {
            const int driver = aDrives ? kA : kB;
            const int reader = aDrives ? kB : kA;
            const std::uint8_t *reads = aDrives ? expected.aToB : expected.bToA;
            SCOPED_TRACE(testing::Message() << c.faults << ", pull " << pull << ", "
                                            << (aDrives ? "A drives" : "B drives"));
            // Begins again with both ports as inputs. Only the driver is configured below, so the
            // reader depends on this, above all when B takes over from A as driver.
            Fixture::use({.faults = c.faults, .pull = pull});
            ASSERT_EQ(cbDConfigPort(0, driver, kOut), SIM_NO_ERROR);
            for (int i = 0; i < 2; ++i) {
                ASSERT_EQ(cbDOut(0, driver, kDriven[i]), SIM_NO_ERROR);
                // No 8-bit port can deliver 0xDEAD, so a read that reports success without storing
                // anything is caught.
                std::uint16_t value = 0xDEAD;
                ASSERT_EQ(cbDIn(0, reader, &value), SIM_NO_ERROR);
                EXPECT_EQ(value, reads[i]) << "driven " << kDriven[i];
                ASSERT_EQ(cbDIn(0, driver, &value), SIM_NO_ERROR);
                EXPECT_EQ(value, kDriven[i]) << "an output reads back its latch";
            }
        }
    }
}

// 0x5A drives lines 1, 3, 4 and 6 high, 0xA5 lines 0, 2, 5 and 7.
const DigitalCase kSingleFaults[] = {
    {"", {{0x5A, 0xA5}, {0x5A, 0xA5}}, {{0x5A, 0xA5}, {0x5A, 0xA5}}},
    {"A3:stuck=0", {{0x52, 0xA5}, {0x52, 0xA5}}, {{0x52, 0xA5}, {0x52, 0xA5}}},
    {"A2:stuck=1", {{0x5E, 0xA5}, {0x5E, 0xA5}}, {{0x5E, 0xA5}, {0x5E, 0xA5}}},
    {"A7:stuck=0", {{0x5A, 0x25}, {0x5A, 0x25}}, {{0x5A, 0x25}, {0x5A, 0x25}}},
    {"B3:stuck=0", {{0x52, 0xA5}, {0x52, 0xA5}}, {{0x52, 0xA5}, {0x52, 0xA5}}},
    {"B2:stuck=1", {{0x5E, 0xA5}, {0x5E, 0xA5}}, {{0x5E, 0xA5}, {0x5E, 0xA5}}},
    {"B0:stuck=1", {{0x5B, 0xA5}, {0x5B, 0xA5}}, {{0x5B, 0xA5}, {0x5B, 0xA5}}},
    {"A3:no-drive", {{0x52, 0xA5}, {0x5A, 0xA5}}, {{0x5A, 0xAD}, {0x5A, 0xA5}}},
    {"B3:no-drive", {{0x5A, 0xA5}, {0x52, 0xA5}}, {{0x5A, 0xA5}, {0x5A, 0xAD}}},
    {"A3:reads=0", {{0x5A, 0xA5}, {0x52, 0xA5}}, {{0x5A, 0xA5}, {0x52, 0xA5}}},
    {"A3:reads=1", {{0x5A, 0xA5}, {0x5A, 0xAD}}, {{0x5A, 0xA5}, {0x5A, 0xAD}}},
    {"B3:reads=0", {{0x52, 0xA5}, {0x5A, 0xA5}}, {{0x52, 0xA5}, {0x5A, 0xA5}}},
    {"B3:reads=1", {{0x5A, 0xAD}, {0x5A, 0xA5}}, {{0x5A, 0xAD}, {0x5A, 0xA5}}},
    {"wire3:open", {{0x52, 0xA5}, {0x52, 0xA5}}, {{0x5A, 0xAD}, {0x5A, 0xAD}}},
    {"wire2-3:short", {{0x52, 0xA1}, {0x52, 0xA1}}, {{0x52, 0xA1}, {0x52, 0xA1}}},
    {"wire0-6:short", {{0x1A, 0xA4}, {0x1A, 0xA4}}, {{0x1A, 0xA4}, {0x1A, 0xA4}}},
    {"wire2-3:swap", {{0x56, 0xA9}, {0x56, 0xA9}}, {{0x56, 0xA9}, {0x56, 0xA9}}},
    {"wire3-2:swap", {{0x56, 0xA9}, {0x56, 0xA9}}, {{0x56, 0xA9}, {0x56, 0xA9}}},
    {"wire0-6:swap", {{0x1B, 0xE4}, {0x1B, 0xE4}}, {{0x1B, 0xE4}, {0x1B, 0xE4}}},
};

TEST_F(SimFault, EachDigitalFaultShowsInItsDirectionsAndPulls) {
    for (const DigitalCase &c : kSingleFaults) {
        expectReads(c);
    }
}

// The documented order: drivers, then the cable (joins, AND), then stuck
// lines, then the reading ends.
const DigitalCase kCombinations[] = {
    // The stuck line forces the shorted node after the AND.
    {"wire2-3:short,A2:stuck=1", {{0x5E, 0xAD}, {0x5E, 0xAD}}, {{0x5E, 0xAD}, {0x5E, 0xAD}}},
    // Two stuck lines on one node: low wins.
    {"A2:stuck=1,B3:stuck=0,wire2-3:short",
     {{0x52, 0xA1}, {0x52, 0xA1}},
     {{0x52, 0xA1}, {0x52, 0xA1}}},
    // B's line 2 reads 0 whichever of A's lines the swap brings it.
    {"wire2-3:swap,B2:reads=0", {{0x52, 0xA9}, {0x56, 0xA9}}, {{0x52, 0xA9}, {0x56, 0xA9}}},
    // A's dead line 2 leaves B's line 3 undriven through the swap.
    {"wire2-3:swap,A2:no-drive", {{0x56, 0xA1}, {0x56, 0xA9}}, {{0x5E, 0xA9}, {0x56, 0xA9}}},
    // The short is at A's connector: it joins the A end of open wire 2 to
    // wire 3, and B's line 2 is left alone.
    {"wire2:open,wire2-3:short", {{0x52, 0xA1}, {0x5E, 0xA1}}, {{0x56, 0xA5}, {0x5E, 0xA1}}},
    // A stuck line does not reach across its open wire.
    {"wire3:open,A3:stuck=1", {{0x52, 0xA5}, {0x5A, 0xAD}}, {{0x5A, 0xAD}, {0x5A, 0xAD}}},
    // The reading end comes last: it overrides a stuck node.
    {"A3:stuck=0,A3:reads=1", {{0x52, 0xA5}, {0x5A, 0xAD}}, {{0x52, 0xA5}, {0x5A, 0xAD}}},
};

TEST_F(SimFault, FaultsCombineInTheDocumentedOrder) {
    for (const DigitalCase &c : kCombinations) {
        expectReads(c);
    }
}

// Neither port is configured, so both only listen. Pulled down, B3 stuck high lifts the whole wire
// and A sees 0x08 too; pulled up, the line is already high and both read 0xFF.
TEST_F(SimFault, StuckLineForcesAnUndrivenWire) {
    for (const auto &[pull, a, b] :
         {std::tuple{"down", 0x08, 0x08}, std::tuple{"up", 0xFF, 0xFF}}) {
        SCOPED_TRACE(pull);
        use({.faults = "B3:stuck=1", .pull = pull});
        EXPECT_EQ(read(kA), a);
        EXPECT_EQ(read(kB), b);
    }
}

struct FlakyCase {
    const char *pull;
    std::uint16_t driven;
    std::uint8_t read[9];       // by B after A's writes 1 to 9
    std::uint8_t beforeWrites;  // by B once A drives, before its first write: 0x00, whole
};

const FlakyCase kFlakyCases[] = {
    {"down", 0xFF, {0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xF7}, 0x00},
    {"up", 0x00, {0x00, 0x00, 0x08, 0x00, 0x00, 0x08, 0x00, 0x00, 0x08}, 0x00},
};

// The wire is open from a third write until the next one: writes 3, 6 and 9 open it, writes 4 and
// 7 close it. Zero is a multiple of three as well, so the read before the first write checks that
// the wire starts whole; pulled up, an open wire would show 0x08 there.
TEST_F(SimFault, FlakyWireOpensAfterEveryThirdWrite) {
    for (const FlakyCase &c : kFlakyCases) {
        use({.faults = "wire3:flaky", .pull = c.pull});
        ASSERT_EQ(cbDConfigPort(0, kA, kOut), SIM_NO_ERROR);
        EXPECT_EQ(read(kB), c.beforeWrites) << "pull " << c.pull << ", no write yet";
        for (int write = 1; write <= 9; ++write) {
            SCOPED_TRACE(testing::Message() << "pull " << c.pull << ", write " << write);
            ASSERT_EQ(cbDOut(0, kA, c.driven), SIM_NO_ERROR);
            EXPECT_EQ(read(kB), c.read[write - 1]);
            EXPECT_EQ(read(kB), c.read[write - 1]) << "reading changes nothing";
        }
    }
}

// Each port has a count of its own, and it survives changes of direction. With one shared count,
// B's 1st write would be the third overall and A would read 0xF7. A's count waits at 2 while B
// writes, so A's next write is its 3rd and opens the wire.
TEST_F(SimFault, FlakyWireCountsTheWritesOfEachPortSinceTheReset) {
    use({.faults = "wire3:flaky"});
    cbDConfigPort(0, kA, kOut);
    cbDOut(0, kA, 0xFF);
    cbDOut(0, kA, 0xFF);  // A's 2nd
    // The driver is released before the other port takes over. B still has a low latch when it
    // becomes an output, and a wire with two drivers is low if either is.
    cbDConfigPort(0, kA, kIn);
    cbDConfigPort(0, kB, kOut);
    cbDOut(0, kB, 0xFF);
    EXPECT_EQ(read(kA), 0xFF) << "B's 1st write";
    cbDOut(0, kB, 0xFF);
    cbDOut(0, kB, 0xFF);
    EXPECT_EQ(read(kA), 0xF7) << "B's 3rd write";
    cbDConfigPort(0, kB, kIn);
    cbDConfigPort(0, kA, kOut);
    EXPECT_EQ(read(kB), 0xFF) << "A drives again after its 2nd write";
    cbDOut(0, kA, 0xFF);
    EXPECT_EQ(read(kB), 0xF7) << "A's 3rd write";

    simReset();
    cbDConfigPort(0, kA, kOut);
    for (int write = 1; write <= 2; ++write) {
        cbDOut(0, kA, 0xFF);
        EXPECT_EQ(read(kB), 0xFF) << "write " << write << " after the reset";
    }
}

// End has to stay the first enumerator, with the value 0: steps left out of a table entry are
// zero-filled and so become End, which is what stops the loop.
enum class Op { End, Output, Input, Write, Hold, Clear };

// One call on the board. The fields an operation does not use are written as 0 in the tables and
// ignored by run().
struct Step {
    Op op;
    int port;   // Output, Input, Write
    int value;  // Write, Hold
};

struct CounterCase {
    const char *name;
    Settings settings;
    // Room for 12 steps. An entry that filled them all would need no End, since the loop also
    // stops at the end of the array.
    Step steps[12];  // up to the first End
    std::uint32_t count;
};

// The counter watches the level at A's end of wire 0, whatever moves it: a write, a change of
// direction, a hold or a fault. In "direction turned twice" the write raises the line (1), turning
// to input lets it fall, and turning back puts the kept high latch on it again (2). In the flaky
// case writes 1, 4 and 7 raise it, because writes 3 and 6 open the wire and A's end drops to the
// pull. With pull "up" the line is high from the start, which is no edge.
const CounterCase kCounterCases[] = {
    {"dio-test's run",
     {},
     {{Op::Output, kA, 0},
      {Op::Input, kB, 0},
      {Op::Write, kA, 0xFF},
      {Op::Write, kA, 0xFF},
      {Op::Write, kA, 0xFF}},
     1},
    {"A's latch high, its direction turned twice",
     {},
     {{Op::Output, kA, 0}, {Op::Write, kA, 1}, {Op::Input, kA, 0}, {Op::Output, kA, 0}},
     2},
    {"B drives high, A as output with a low latch pulls it down",
     {},
     {{Op::Output, kB, 0}, {Op::Write, kB, 1}, {Op::Output, kA, 0}, {Op::Input, kA, 0}},
     2},
    {"both outputs: a low on either wins",
     {},
     {{Op::Output, kA, 0}, {Op::Output, kB, 0}, {Op::Write, kA, 1}, {Op::Write, kB, 1}},
     1},
    {"pulled up: the idle line is high from the start", {.pull = "up"}, {{Op::Input, kA, 0}}, 0},
    {"pulled up: turning to input raises the line",
     {.pull = "up"},
     {{Op::Output, kA, 0},
      {Op::Input, kA, 0},
      {Op::Output, kB, 0},
      {Op::Write, kB, 1},
      {Op::Write, kB, 0},
      {Op::Input, kB, 0}},
     3},
    {"holding B takes the cable away, and putting it back raises the line",
     {},
     {{Op::Output, kB, 0},
      {Op::Write, kB, 1},
      {Op::Hold, 0, 0},
      {Op::Hold, 0, -1},
      {Op::Hold, 0, 0xFF}},
     2},
    {"a pattern held on B does not reach A", {.portB = "0xFF"}, {{Op::Hold, 0, 0x01}}, 0},
    {"clearing",
     {},
     {{Op::Output, kA, 0},
      {Op::Write, kA, 1},
      {Op::Clear, 0, 0},
      {Op::Write, kA, 0},
      {Op::Write, kA, 1}},
     1},
    {"counter:no-clear",
     {.faults = "counter:no-clear"},
     {{Op::Output, kA, 0},
      {Op::Write, kA, 1},
      {Op::Clear, 0, 0},
      {Op::Write, kA, 0},
      {Op::Write, kA, 1}},
     2},
    {"counter:open",
     {.faults = "counter:open"},
     {{Op::Output, kA, 0}, {Op::Write, kA, 1}, {Op::Write, kA, 0}, {Op::Write, kA, 1}},
     0},
    {"A0 stuck high",
     {.faults = "A0:stuck=1"},
     {{Op::Output, kA, 0}, {Op::Write, kA, 1}, {Op::Write, kA, 0}, {Op::Write, kA, 1}},
     0},
    {"A0 stuck low", {.faults = "A0:stuck=0"}, {{Op::Output, kB, 0}, {Op::Write, kB, 1}}, 0},
    {"B0 stuck low holds the whole wire",
     {.faults = "B0:stuck=0"},
     {{Op::Output, kA, 0}, {Op::Write, kA, 1}},
     0},
    {"wire 0 open, B drives",
     {.faults = "wire0:open"},
     {{Op::Output, kB, 0}, {Op::Write, kB, 1}},
     0},
    {"wire 0 open, A drives",
     {.faults = "wire0:open"},
     {{Op::Output, kA, 0}, {Op::Write, kA, 1}},
     1},
    {"A0's output stage dead, then B drives",
     {.faults = "A0:no-drive"},
     {{Op::Output, kA, 0}, {Op::Write, kA, 1}, {Op::Output, kB, 0}, {Op::Write, kB, 1}},
     1},
    {"A0's input stage is not the counter's",
     {.faults = "A0:reads=0"},
     {{Op::Output, kB, 0}, {Op::Write, kB, 1}},
     1},
    {"swap: B's line 1 reaches a0",
     {.faults = "wire0-1:swap"},
     {{Op::Output, kB, 0}, {Op::Write, kB, 0x01}, {Op::Write, kB, 0x02}},
     1},
    {"short: A's line 1 low holds a0 low",
     {.faults = "wire0-1:short"},
     {{Op::Output, kA, 0}, {Op::Write, kA, 0x01}, {Op::Write, kA, 0x03}},
     1},
    {"flaky wire 0: B's 3rd and 6th writes open it",
     {.faults = "wire0:flaky"},
     {{Op::Output, kB, 0},
      {Op::Write, kB, 1},
      {Op::Write, kB, 1},
      {Op::Write, kB, 1},
      {Op::Write, kB, 1},
      {Op::Write, kB, 1},
      {Op::Write, kB, 1},
      {Op::Write, kB, 1}},
     3},
};

// Carries out one step and hands back the call's own status, so the test can require success from
// each step.
int run(const Step &step) {
    switch (step.op) {
        case Op::Output:
            return cbDConfigPort(0, step.port, kOut);
        case Op::Input:
            return cbDConfigPort(0, step.port, kIn);
        case Op::Write:
            return cbDOut(0, step.port, static_cast<std::uint16_t>(step.value));
        // Takes the pattern as an int, since -1 is the value that puts the cable back.
        case Op::Hold:
            return simHoldPortB(step.value);
        case Op::Clear:
            return cbCClear(0, 0);
        case Op::End:
            break;
    }
    // Reached for End, which stands for no call. The test leaves its loop before passing End here.
    return -1;
}

// Settings are applied anew for each case, so its count starts from 0 and its ports from inputs.
TEST_F(SimFault, CounterCountsRisingEdgesAtAsLineZeroEnd) {
    for (const CounterCase &c : kCounterCases) {
        SCOPED_TRACE(c.name);
        use(c.settings);
        for (const Step &step : c.steps) {
            if (step.op == Op::End) {
                break;
            }
            // A refused step would leave a different sequence than the table describes, and the
            // count below would mean nothing, so the test stops here.
            ASSERT_EQ(run(step), SIM_NO_ERROR);
        }
        EXPECT_EQ(count(), c.count);
    }
}

// Both arrays are indexed by channel: the codes written to the two outputs, and the codes the two
// inputs must then read.
struct AnalogCase {
    const char *faults;
    std::uint16_t out[2];
    std::uint16_t in[2];
};

// An input has 65536 steps over 20 V, or 3.2768 per mV: +120 mV is 393.2, rounded to 393, and -35
// mV is -114.7, rounded to -115. Results are held within 0 to 65535: 49151 + 32768 reads 65535,
// and 16384 - 32768 reads 0. An open wire reads 0 V, code 32768. In the last entry the swap brings
// output 1 (32768) to input 0, whose offset makes it 33161, while input 1 is open and does not
// show output 0's -5 V.
const AnalogCase kAnalogCases[] = {
    {"", {0, 65535}, {16384, 49151}},
    {"analog0:open", {0, 65535}, {32768, 49151}},
    {"analog1:open", {65535, 0}, {49151, 32768}},
    {"analog1:offset=+120", {32768, 32768}, {32768, 32768 + 393}},
    {"analog0:offset=-35", {32768, 32768}, {32768 - 115, 32768}},
    // 3.2768 and 6.5536 counts, rounded.
    {"analog0:offset=+1,analog1:offset=-1", {32768, 32768}, {32771, 32765}},
    {"analog0:offset=+2,analog1:offset=-2", {32768, 32768}, {32775, 32761}},
    {"analog0:offset=+10000,analog1:offset=-10000", {0, 65535}, {49152, 16383}},
    {"analog0:offset=+10000,analog1:offset=-10000", {65535, 0}, {65535, 0}},
    {"analog0-1:swap", {0, 65535}, {49151, 16384}},
    {"analog1-0:swap", {0, 65535}, {49151, 16384}},
    {"analog0-1:swap,analog0:offset=+120,analog1:open", {0, 32768}, {33161, 32768}},
};

// Both outputs are written before either input is read, because a swap makes each input depend on
// the other channel's output.
TEST_F(SimFault, AnalogFaultsChangeWhatTheInputsRead) {
    for (const AnalogCase &c : kAnalogCases) {
        SCOPED_TRACE(testing::Message() << c.faults << ", out " << c.out[0] << " " << c.out[1]);
        use({.faults = c.faults});
        ASSERT_EQ(cbAOut(0, 0, 0, c.out[0]), SIM_NO_ERROR);
        ASSERT_EQ(cbAOut(0, 1, 0, c.out[1]), SIM_NO_ERROR);
        EXPECT_EQ(sample(0), c.in[0]);
        EXPECT_EQ(sample(1), c.in[1]);
        // Inputs 2 to 7 have no output wired to them, so no fault in the table may move them from
        // 0 V.
        for (int channel = 2; channel < 8; ++channel) {
            EXPECT_EQ(sample(channel), 32768) << "input " << channel;
        }
    }
}

// Settings for a board on which no port is configured, and what its idle lines then read.
struct PullCase {
    Settings settings;
    std::uint16_t a;  // what each port reads as an input, nothing driving
    std::uint16_t b;
};

// A pattern held on B overrides the pull there but not on A. With the cable gone, A's lines are
// left to the pull: 0x55 and "up" give 0xFF on A and 0x55 on B.
const PullCase kPullCases[] = {
    {{}, 0x00, 0x00},
    {{.pull = ""}, 0x00, 0x00},
    {{.pull = "down"}, 0x00, 0x00},
    {{.pull = "up"}, 0xFF, 0xFF},
    {{.portB = "0x55", .pull = "up"}, 0xFF, 0x55},
    {{.portB = "0x55", .pull = "down"}, 0x00, 0x55},
};

// No port is turned to output, so both stay the inputs they are at the start and the reads show
// idle levels.
TEST_F(SimFault, UndrivenLinesReadThePullLevel) {
    for (const PullCase &c : kPullCases) {
        SCOPED_TRACE(testing::Message()
                     << "pull " << (c.settings.pull != nullptr ? c.settings.pull : "unset")
                     << ", port B " << (c.settings.portB != nullptr ? c.settings.portB : "unset"));
        use(c.settings);
        EXPECT_EQ(read(kA), c.a);
        EXPECT_EQ(read(kB), c.b);
    }
}

// No pull: an undriven node keeps the level it had, all-high at the start;
// an open wire's two ends each keep what their own port drove last.
TEST_F(SimFault, WithNoPullAnUndrivenLineKeepsItsLastLevel) {
    use({.pull = "none"});
    EXPECT_EQ(read(kA), 0xFF) << "at the start";
    EXPECT_EQ(read(kB), 0xFF);
    ASSERT_EQ(cbDConfigPort(0, kA, kOut), SIM_NO_ERROR);
    ASSERT_EQ(cbDOut(0, kA, 0x0F), SIM_NO_ERROR);
    // Releases the lines without changing their level. With a pull of "down" they would fall to 0;
    // here both ends of the cable go on showing 0x0F.
    ASSERT_EQ(cbDConfigPort(0, kA, kIn), SIM_NO_ERROR);
    EXPECT_EQ(read(kA), 0x0F) << "A no longer drives";
    EXPECT_EQ(read(kB), 0x0F);
    EXPECT_EQ(read(kB), 0x0F) << "reading changes nothing";

    // With wire 3 open its two ends are separate nodes, and each keeps a level of its own. The
    // other seven wires still join the ports.
    use({.faults = "wire3:open", .pull = "none"});
    ASSERT_EQ(cbDConfigPort(0, kA, kOut), SIM_NO_ERROR);
    ASSERT_EQ(cbDOut(0, kA, 0x00), SIM_NO_ERROR);
    // A has to let go before B drives. Its latch is all low, and a low from either port wins, so
    // the shared wires would stay low; A would also read its own latch instead of the lines.
    ASSERT_EQ(cbDConfigPort(0, kA, kIn), SIM_NO_ERROR);
    ASSERT_EQ(cbDConfigPort(0, kB, kOut), SIM_NO_ERROR);
    ASSERT_EQ(cbDOut(0, kB, 0xFF), SIM_NO_ERROR);
    EXPECT_EQ(read(kA), 0xF7) << "A3 keeps A's low";
    ASSERT_EQ(cbDConfigPort(0, kB, kIn), SIM_NO_ERROR);
    EXPECT_EQ(read(kA), 0xF7);
    EXPECT_EQ(read(kB), 0xFF) << "B3 keeps B's high";
}

// The word must match exactly: other case, added spaces, a list, a number or a shortened "none"
// are refused, and the board does not fall back to a default pull. The message has to quote the
// bad setting and name accepted words.
TEST_F(SimFault, MalformedPullFailsEveryCallWithOneLine) {
    for (const char *pull : {"UP", "Up", " up", "up ", "high", "1", "down,up", "None", "no"}) {
        SCOPED_TRACE(pull);
        use({.pull = pull});
        testing::internal::CaptureStderr();
        expectEveryCallReturns(SIM_BAD_SETTING);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("DIO_SIM_PULL=\""), std::string::npos) << message;
        EXPECT_NE(message.find("\"up\""), std::string::npos) << message;
        EXPECT_NE(message.find("\"none\""), std::string::npos) << message;
        // All seven calls fail, yet the complaint appears once, as a single line ending in the
        // only newline.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
    }
}

}  // namespace
