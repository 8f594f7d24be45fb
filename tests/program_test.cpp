// dio-test end to end, by what it shows and its exit status, against the
// simulated board and against a recording stand-in library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "recording_library.h"
#include "run_program.h"

namespace {

// The build must define both macros as strings: the path of the program under test and that of the
// shared object that counts its write calls.
const std::string kProgram = DIO_TEST_PROGRAM;
const std::string kWriteCounter = WRITE_COUNTER;

// The lines of a run, each without its closing carriage return; a trailing
// piece with no carriage return is kept so that it shows in a failure.
std::vector<std::string> lines(const std::string &terminal) {
    std::vector<std::string> result;
    std::size_t start = 0;
    // Stepping to end + 1 leaves the return out of both neighbours: "a\rb\rc" gives "a", "b" and
    // the unfinished "c".
    for (std::size_t end = 0; (end = terminal.find('\r', start)) != std::string::npos;
         start = end + 1) {
        result.push_back(terminal.substr(start, end - start));
    }
    // Text that ends in a return leaves start at its size, so no empty last line is added and 1000
    // whole lines count as 1000.
    if (start < terminal.size()) {
        result.push_back(terminal.substr(start));
    }
    return result;
}

std::string lineFor(unsigned int cycle, const char *hex) {
    // Five places for the cycle, three for the separator and eight hex digits make 16 characters,
    // well inside the buffer. With the carriage return a line is 17.
    char line[32];
    std::snprintf(line, sizeof line, "%5u : %s", cycle, hex);
    return line;
}

void expectEveryLineShows(const run::Result &result, const char *hex) {
    const std::vector<std::string> shown = lines(result.terminal);
    // The size is asserted first because the loop indexes 1000 lines. An ASSERT in a helper leaves
    // the helper alone, so the calling test goes on after it fails.
    ASSERT_EQ(shown.size(), 1000U);
    for (unsigned int cycle = 0; cycle < 1000; ++cycle) {
        ASSERT_EQ(shown[cycle], lineFor(cycle, hex)) << "cycle " << cycle;
    }
}

using Program = RecordingLibraryTest;

TEST_F(Program, LoopbackRunWritesTheExactBytesToTheTerminalOnly) {
    const run::Result result = run::program(kProgram, {}, run::Terminal::Controlling);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "");
    // 1000 lines of 17 characters. The first 34 are therefore the first two lines, and the last
    // line starts at 17000 - 17 = 16983.
    ASSERT_EQ(result.terminal.size(), 17000U);
    EXPECT_EQ(result.terminal.substr(0, 34), "    0 : 000000FF\r    1 : 000000FF\r");
    EXPECT_EQ(result.terminal.substr(16983), "  999 : 000000FF\r");
    EXPECT_EQ(result.terminal.find('\n'), std::string::npos) << "no line feed, ever";
    expectEveryLineShows(result, "000000FF");
}

TEST_F(Program, WritesTheTerminalOneCharacterPerCall) {
    const std::string countPath = work.path + "/writes";
    run::Environment environment = {{"LD_PRELOAD", kWriteCounter},
                                    {"WRITE_COUNTER_LOG", countPath}};
    // Under AddressSanitizer the preloaded counter comes before its runtime.
    const char *asan = std::getenv("ASAN_OPTIONS");
    // The option is appended to those already in the environment, so a setting made for the whole
    // test run still holds.
    environment.emplace_back(
        "ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
    const run::Result result = run::program(kProgram, environment, run::Terminal::Controlling);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.terminal.size(), 17000U);
    std::ifstream counts(countPath);
    // When the counter left no log, the reads fail and -1 stays, so the 0 expected of the third
    // number cannot be met by a missing file.
    long calls = -1;
    long bytes = -1;
    long longer = -1;
    counts >> calls >> bytes >> longer;
    EXPECT_EQ(calls, 17000) << "one write call a character";
    EXPECT_EQ(bytes, 17000);
    EXPECT_EQ(longer, 0) << "no call carried more than one character";
}

struct ValueCase {
    const char *name;
    bool fake;
    const char *variable;
    const char *setting;
    const char *shown;
};

// Port A drives 0xFF, so a faulty line shows as its bit missing: 0xFF without bit 3 is F7, without
// bit 6 BF. The setting 170 is 0xAA in decimal. The 16-bit values come from the recording library,
// as a simulated port gives eight bits.
const ValueCase kValueCases[] = {
    {"port B held low", false, "DIO_SIM_PORTB", "0", "00000000"},
    {"port B held at 0x55", false, "DIO_SIM_PORTB", "0x55", "00000055"},
    {"port B held at 0xAA", false, "DIO_SIM_PORTB", "170", "000000AA"},
    {"line A3 stuck low", false, "DIO_SIM_FAULTS", "A3:stuck=0", "000000F7"},
    {"line B6 reads low", false, "DIO_SIM_FAULTS", "B6:reads=0", "000000BF"},
    {"largest 16-bit value", true, "FAKE_CBW32_VALUE", "0xFFFF", "0000FFFF"},
    {"upper byte only", true, "FAKE_CBW32_VALUE", "0xA500", "0000A500"},
};

TEST_F(Program, ShowsTheValueReadAsEightUpperCaseHexDigits) {
    for (const ValueCase &c : kValueCases) {
        SCOPED_TRACE(c.name);
        const run::Environment setting = {{c.variable, c.setting}};
        const run::Result result = run::program(kProgram, c.fake ? withFake(setting) : setting,
                                                run::Terminal::Controlling);
        EXPECT_EQ(result.exitStatus, 0);
        expectEveryLineShows(result, c.shown);
    }
}

TEST_F(Program, CallsTheLibraryInOrderThroughTheSearchPath) {
    const run::Result result = run::program(kProgram, withFake(), run::Terminal::Controlling);
    EXPECT_EQ(result.exitStatus, 0);
    const std::vector<std::string> calls = readLog(logPath);
    // Two configuration calls, then a write and a read in each of 1000 cycles. The even count also
    // keeps calls[i + 1] in range below.
    ASSERT_EQ(calls.size(), 2002U) << "the recording library was not the one loaded";
    EXPECT_EQ(calls[0], "cbDConfigPort 0 10 1");
    EXPECT_EQ(calls[1], "cbDConfigPort 0 11 2");
    for (std::size_t i = 2; i < calls.size(); i += 2) {
        ASSERT_EQ(calls[i], "cbDOut 0 10 255") << "call " << i;
        ASSERT_EQ(calls[i + 1], "cbDIn 0 11") << "call " << i + 1;
    }
}

struct FailureCase {
    const char *name;
    const char *fail;  // FAKE_CBW32_FAIL
    int exitStatus;
    const char *lastLine;
};

// The number is the place of the failing call among the 2002: 1 and 2 are the port configurations,
// 3 the first write and 2002 the read of the last cycle.
const FailureCase kFailureCases[] = {
    {"every call succeeds", nullptr, 0, "  999 : 000000FF"},
    {"port A refused", "1", 1, "  999 : 000000FF"},
    {"port B refused", "2", 1, "  999 : 000000FF"},
    {"first write fails", "3", 1, "  999 : 000000FF"},
    // The value is not reset between cycles: a failed read shows the last one.
    {"last read fails", "2002", 1, "  999 : 000000FF"},
    // It starts at 0, so reads that never succeed show 0.
    {"every call fails", "all", 1, "  999 : 00000000"},
};

TEST_F(Program, RunsAllCyclesAndExitsOneIfAnyCallFailed) {
    for (const FailureCase &c : kFailureCases) {
        SCOPED_TRACE(c.name);
        run::Environment environment =
            c.fail ? withFake({{"FAKE_CBW32_FAIL", c.fail}}) : withFake();
        const run::Result result = run::program(kProgram, environment, run::Terminal::Controlling);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        const std::vector<std::string> shown = lines(result.terminal);
        ASSERT_EQ(shown.size(), 1000U);
        EXPECT_EQ(shown.back(), c.lastLine);
        // The cases share one log path, so this count also needs the log to start afresh with each
        // run.
        EXPECT_EQ(readLog(logPath).size(), 2002U);
    }
}

TEST_F(Program, AbsentBoardStillRunsAllCyclesAndExitsOne) {
    const run::Result result =
        run::program(kProgram, {{"DIO_SIM_BOARD", "absent"}}, run::Terminal::Controlling);
    // The failed calls change the exit status and leave the shown value at zero, but the number of
    // cycles stays the same.
    EXPECT_EQ(result.exitStatus, 1);
    expectEveryLineShows(result, "00000000");
}

TEST_F(Program, GoesOnToTheEndWhenItsTerminalGoesAway) {
    const run::Result result =
        run::program(kProgram, withFake(), run::Terminal::HungUpAfterFirstLine);
    // One line is enough here: the terminal hangs up after it, and the log then proves that the
    // remaining cycles still ran.
    EXPECT_EQ(result.terminal.substr(0, 17), "    0 : 000000FF\r");
    EXPECT_EQ(result.exitStatus, 0) << "it must exit by itself, and soon";
    EXPECT_EQ(readLog(logPath).size(), 2002U);
}

struct ArgumentCase {
    const char *name;
    run::Arguments arguments;
    int exitStatus;
    bool usageOnStandardOutput;  // else on standard error
};

const ArgumentCase kArgumentCases[] = {
    {"--help", {"--help"}, 0, true},
    {"-h", {"-h"}, 0, true},
    {"/?", {"/?"}, 0, true},
    {"unknown option", {"--cycles"}, 2, false},
    {"help with more", {"--help", "x"}, 2, false},
    {"empty argument", {""}, 2, false},
    {"plain word", {"run"}, 2, false},
};

TEST_F(Program, ArgumentsShowTheUsageAndNeverTouchTheBoard) {
    for (const ArgumentCase &c : kArgumentCases) {
        SCOPED_TRACE(c.name);
        // A log left by the case before would hide or fake a library call. With the file gone,
        // readLog gives an empty list unless this run wrote one.
        std::remove(logPath.c_str());
        const run::Result result =
            run::program(kProgram, withFake(), run::Terminal::Controlling, c.arguments);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        const std::string &usage =
            c.usageOnStandardOutput ? result.standardOutput : result.standardError;
        const std::string &other =
            c.usageOnStandardOutput ? result.standardError : result.standardOutput;
        // Searching backwards from position 0 can match at the very start alone, so the usage must
        // be the first thing written.
        EXPECT_EQ(usage.rfind("usage: dio-test", 0), 0U) << usage;
        EXPECT_NE(usage.find("loopback cable"), std::string::npos) << "says how to wire it";
        EXPECT_NE(usage.find("Exit status"), std::string::npos);
        EXPECT_EQ(other, "");
        EXPECT_EQ(result.terminal, "") << "no status line";
        EXPECT_TRUE(readLog(logPath).empty()) << "no library call at all";
    }
}

TEST_F(Program, WithoutATerminalRunsSilentlyToTheEnd) {
    const run::Result result = run::program(kProgram, withFake(), run::Terminal::None);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(readLog(logPath).size(), 2002U);

    // With no terminal and an empty standard output, the exit status is what tells a failed run
    // from a good one.
    const run::Result absent =
        run::program(kProgram, {{"DIO_SIM_BOARD", "absent"}}, run::Terminal::None);
    EXPECT_EQ(absent.exitStatus, 1);
    EXPECT_EQ(absent.standardOutput, "");
}

}  // namespace
