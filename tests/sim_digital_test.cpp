// The simulated board on its own: directions, the loopback cable, its status
// codes and its settings.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sim_fixture.h"

namespace {

using namespace sim_test;
using SimBoard = Fixture;

// 0x55 and 0xAA put opposite levels on neighbouring lines, so crossed or joined neighbours show.
// 0x01 and 0x80 single out the two end lines, and 0x00 and 0xFF move all eight together.
const std::uint16_t kPatterns[] = {0x00, 0xFF, 0x55, 0xAA, 0x01, 0x80};

TEST_F(SimBoard, PortsStartAsUndrivenInputs) {
    EXPECT_EQ(simDirection(kA), kIn);
    EXPECT_EQ(simDirection(kB), kIn);
    EXPECT_EQ(read(kB), 0);
    EXPECT_EQ(cbDOut(0, kA, 0xFF), SIM_PORT_IS_INPUT);
}

TEST_F(SimBoard, LoopbackCarriesEachPortsOutputToTheOther) {
    for (const auto &[driver, reader] : {std::pair{kA, kB}, std::pair{kB, kA}}) {
        // Turns both ports back to inputs before the second direction, so the earlier driver's
        // latch plays no part in it.
        simReset();
        ASSERT_EQ(cbDConfigPort(0, driver, kOut), SIM_NO_ERROR);
        ASSERT_EQ(cbDConfigPort(0, reader, kIn), SIM_NO_ERROR);
        for (const std::uint16_t pattern : kPatterns) {
            SCOPED_TRACE(testing::Message() << "driver " << driver << " pattern " << pattern);
            ASSERT_EQ(cbDOut(0, driver, pattern), SIM_NO_ERROR);
            EXPECT_EQ(simLatch(driver), pattern);
            EXPECT_EQ(read(reader), pattern);
            EXPECT_EQ(read(driver), pattern) << "an output reads back its latch";
        }
    }
}

// The direction decides whether a latch reaches the cable. Once A is an input nothing drives the
// wires, and with no pull set they fall to 0 even though 0xFF was the last value written.
TEST_F(SimBoard, InputReadsZeroOnceItsDriverTurnsToInput) {
    cbDConfigPort(0, kA, kOut);
    cbDOut(0, kA, 0xFF);
    cbDConfigPort(0, kA, kIn);
    EXPECT_EQ(read(kB), 0);
}

struct ErrorCase {
    const char *name;
    // Takes no arguments and no captures, so each case carries its whole call, and any setup it
    // needs, inside its lambda.
    int (*call)();
    int expected;
};

// Receives what the read cases store. It is at namespace scope so that lambdas without captures
// can pass its address.
std::uint16_t place = 0;

const ErrorCase kErrorCases[] = {
    {"config, board 1", [] { return cbDConfigPort(1, kA, kOut); }, SIM_BAD_BOARD},
    {"out, board -1", [] { return cbDOut(-1, kA, 0); }, SIM_BAD_BOARD},
    {"in, board 1", [] { return cbDIn(1, kB, &place); }, SIM_BAD_BOARD},
    {"config, port 12", [] { return cbDConfigPort(0, 12, kOut); }, SIM_BAD_PORT},
    {"out, port 9", [] { return cbDOut(0, 9, 0); }, SIM_BAD_PORT},
    {"in, port 0", [] { return cbDIn(0, 0, &place); }, SIM_BAD_PORT},
    {"direction 0", [] { return cbDConfigPort(0, kA, 0); }, SIM_BAD_DIRECTION},
    {"direction 3", [] { return cbDConfigPort(0, kB, 3); }, SIM_BAD_DIRECTION},
    {"write to input B", [] { return cbDOut(0, kB, 1); }, SIM_PORT_IS_INPUT},
    {"null place", [] { return cbDIn(0, kB, nullptr); }, SIM_BAD_POINTER},
    {"value past 8 lines",
     [] {
         // The port must be an output first, or the call could be refused for its direction
         // instead of its value. 0x100 is the smallest value that needs a ninth line.
         cbDConfigPort(0, kA, kOut);
         return cbDOut(0, kA, 0x100);
     },
     SIM_BAD_VALUE},
};

TEST_F(SimBoard, BadArgumentsGetTheirOwnStatus) {
    for (const ErrorCase &c : kErrorCases) {
        SCOPED_TRACE(c.name);
        // Both ports are inputs again before each case. "write to input B" depends on that, and
        // the last case leaves A as an output.
        simReset();
        EXPECT_EQ(c.call(), c.expected);
    }
}

// A refused call must leave both direction and latch as they were. 0x1FF is a telling value: cut
// to eight bits it would store 0xFF, which the final check for 0x55 would catch.
TEST_F(SimBoard, RefusedCallsChangeNothing) {
    cbDConfigPort(0, kA, kOut);
    cbDOut(0, kA, 0x55);
    EXPECT_EQ(cbDConfigPort(0, kA, 3), SIM_BAD_DIRECTION);
    EXPECT_EQ(cbDOut(0, kA, 0x1FF), SIM_BAD_VALUE);
    EXPECT_EQ(simDirection(kA), kOut);
    EXPECT_EQ(simLatch(kA), 0x55);
}

struct PatternSetting {
    const char *text;
    std::uint16_t pattern;
};

// Decimal and 0x forms of the same byte must agree (85 and 0x55), and hex digits may be in either
// case.
const PatternSetting kPatternSettings[] = {
    {"0", 0x00},    {"255", 0xFF},  {"85", 0x55},   {"0x55", 0x55},
    {"0xAA", 0xAA}, {"0xff", 0xFF}, {"0x00", 0x00}, {"7", 7},
};

TEST_F(SimBoard, PortBSettingHoldsTheLinesWhateverADrives) {
    for (const PatternSetting &s : kPatternSettings) {
        SCOPED_TRACE(s.text);
        use({.portB = s.text});
        ASSERT_EQ(cbDConfigPort(0, kA, kOut), SIM_NO_ERROR);
        ASSERT_EQ(cbDConfigPort(0, kB, kIn), SIM_NO_ERROR);
        // A drives the complement of the held pattern, so each line would read wrong if the cable
        // still worked. For 0x55 A drives 0xAA, and B must read 0x55 all the same.
        ASSERT_EQ(cbDOut(0, kA, s.pattern ^ 0xFFU), SIM_NO_ERROR);
        EXPECT_EQ(read(kB), s.pattern);
    }
}

// 0x3C arriving at B shows two things at once: the calls are accepted, so the board is there, and
// A's output crosses the cable, so no pattern is held on B.
TEST_F(SimBoard, EmptySettingsMeanTheDefaults) {
    use({.portB = "", .board = ""});
    cbDConfigPort(0, kA, kOut);
    cbDOut(0, kA, 0x3C);
    EXPECT_EQ(read(kB), 0x3C);
}

TEST_F(SimBoard, AbsentBoardFailsEveryCall) {
    use({.board = "absent"});
    std::uint16_t value = 0x77;
    EXPECT_EQ(cbDConfigPort(0, kA, kOut), SIM_NO_BOARD);
    EXPECT_EQ(cbDOut(0, kA, 1), SIM_NO_BOARD);
    EXPECT_EQ(cbDIn(0, kB, &value), SIM_NO_BOARD);
    // A failed read must not write to the caller's variable. The initial 0x77 would show it if it
    // did.
    EXPECT_EQ(value, 0x77);
    use({.board = "present"});
    EXPECT_EQ(cbDConfigPort(0, kA, kOut), SIM_NO_ERROR);
}

// One setting that must be refused, with the piece of the message that tells the user what is
// accepted.
struct BadSetting {
    const char *name;
    const char *value;
    const char *accepted;  // part of the message that names the accepted forms
};

// The port B values probe the parser's edges: one past the range, a sign, a prefix with no digits,
// spaces on either side, a letter that is no hex digit. 4294967296 and 0x100000000 are both 2 to
// the 32nd, which would come out as a valid 0 if the number wrapped in 32 bits. The board setting
// is matched with its case.
const BadSetting kBadSettings[] = {
    {"DIO_SIM_PORTB", "256", "0 to 255"},        {"DIO_SIM_PORTB", "-1", "0 to 255"},
    {"DIO_SIM_PORTB", "0x", "0x00 to 0xFF"},     {"DIO_SIM_PORTB", "0x100", "0x00 to 0xFF"},
    {"DIO_SIM_PORTB", " 5", "0 to 255"},         {"DIO_SIM_PORTB", "5 ", "0 to 255"},
    {"DIO_SIM_PORTB", "0xAG", "0 to 255"},       {"DIO_SIM_PORTB", "loopback", "unset"},
    {"DIO_SIM_PORTB", "4294967296", "0 to 255"}, {"DIO_SIM_PORTB", "0x100000000", "0x00 to 0xFF"},
    {"DIO_SIM_BOARD", "yes", "\"absent\""},      {"DIO_SIM_BOARD", "Absent", "\"present\""},
};

TEST_F(SimBoard, MalformedSettingFailsEveryCallWithOneMessage) {
    for (const BadSetting &s : kBadSettings) {
        SCOPED_TRACE(std::string(s.name) + "=" + s.value);
        const bool isPortB = std::string(s.name) == "DIO_SIM_PORTB";
        use(isPortB ? Settings{.portB = s.value} : Settings{.board = s.value});
        std::uint16_t value = 0;
        // Capture starts after the settings are in place, so the message has to come out during
        // the three calls below.
        testing::internal::CaptureStderr();
        EXPECT_EQ(cbDConfigPort(0, kA, kOut), SIM_BAD_SETTING);
        EXPECT_EQ(cbDOut(0, kA, 1), SIM_BAD_SETTING);
        EXPECT_EQ(cbDIn(0, kB, &value), SIM_BAD_SETTING);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(s.name), std::string::npos) << message;
        EXPECT_NE(message.find(s.accepted), std::string::npos) << message;
        // The first newline must be the last character, so three failing calls print one line
        // between them. The two searches above have to pass as well: for an empty message both
        // sides here would be equal.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
    }
}

TEST_F(SimBoard, BackDoorHoldsPortBAndPutsTheCableBack) {
    cbDConfigPort(0, kA, kOut);
    cbDOut(0, kA, 0x0F);
    EXPECT_EQ(simHoldPortB(0xA5), SIM_NO_ERROR);
    EXPECT_EQ(read(kB), 0xA5);
    // -1 releases the hold. A's latch still holds 0x0F, so B reads it again without another write.
    EXPECT_EQ(simHoldPortB(-1), SIM_NO_ERROR);
    EXPECT_EQ(read(kB), 0x0F);
}

// Both starting states are tried, cable in place (-1) and pattern held (0x3C), as a refusal must
// keep either. The bad values would turn into plausible bytes if cut to eight bits: 256 and
// 0x10000 to 0, -2 to 0xFE. -2 also shows that not every negative number means release.
TEST_F(SimBoard, BackDoorRefusesPatternsPastEightLinesAndChangesNothing) {
    cbDConfigPort(0, kA, kOut);
    cbDOut(0, kA, 0x0F);
    for (const int held : {-1, 0x3C}) {
        for (const int bad : {-2, 256, 0x10000, -0x7FFFFFFF}) {
            SCOPED_TRACE(testing::Message() << "held " << held << ", then " << bad);
            ASSERT_EQ(simHoldPortB(held), SIM_NO_ERROR);
            EXPECT_EQ(simHoldPortB(bad), SIM_BAD_VALUE);
            EXPECT_EQ(read(kB), held == -1 ? 0x0F : 0x3C);
        }
    }
}

// A held pattern acts on B as an input. While B is an output it reads its own latch, yet the cable
// stays away, so A sees nothing of 0x0F. Turning B back to input brings 0x55 back without setting
// it again.
TEST_F(SimBoard, PortBSettingGivesWayToBsOwnOutput) {
    use({.portB = "0x55"});
    ASSERT_EQ(cbDConfigPort(0, kB, kOut), SIM_NO_ERROR);
    ASSERT_EQ(cbDOut(0, kB, 0x0F), SIM_NO_ERROR);
    EXPECT_EQ(read(kB), 0x0F) << "an output reads back its latch";
    EXPECT_EQ(read(kA), 0x00) << "no cable: A's lines are undriven";
    ASSERT_EQ(cbDConfigPort(0, kB, kIn), SIM_NO_ERROR);
    EXPECT_EQ(read(kB), 0x55);
}

// Programs tell the simulated board from another library by this symbol.
TEST_F(SimBoard, LibraryExportsItsIdentity) {
    // Looks the name up at run time among the symbols of the loaded libraries, so it passes only
    // if the symbol is exported.
    void *symbol = dlsym(RTLD_DEFAULT, "simIdentify");
    // Has to stop the test here, since the pointer is called below.
    ASSERT_NE(symbol, nullptr) << "libcbw32.so does not export simIdentify";
    const auto identify = reinterpret_cast<const char *(*)()>(symbol);
    EXPECT_STREQ(identify(), "dio-test simulated board");
}

}  // namespace
