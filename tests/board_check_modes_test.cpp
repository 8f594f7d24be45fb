// board-check end to end at the bench: soak runs, the report's lines as each
// check ends, no progress line where no person sees it, and watch and hold
// in a terminal (here a pseudo-terminal) or refused without one.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <ctime>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "direction_replay.h"
#include "recording_library.h"
#include "run_program.h"

namespace {

const std::string kProgram = BOARD_CHECK_PROGRAM;

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// Now, as ISO 8601 in UTC to the second, by the C library.
std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text.data();
}

std::vector<std::string> all(const std::string &text, const std::regex &pattern) {
    std::vector<std::string> found;
    for (std::sregex_iterator i(text.begin(), text.end(), pattern), end; i != end; ++i) {
        found.push_back((*i)[1].str());
    }
    return found;
}

const std::vector<std::string> kAtRest = {"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2"};

std::vector<std::string> lastTwo(const std::vector<std::string> &lines) {
    return lines.size() < 2 ? lines : std::vector<std::string>(lines.end() - 2, lines.end());
}

using Modes = RecordingLibraryTest;

TEST_F(Modes, ASoakRunEndsWhenItsTimeIsUpAndDatesEachFault) {
    const std::string before = utcNow();
    const run::Result result = run::program(kProgram, {{"DIO_SIM_FAULTS", "wire2-5:short"}},
                                            run::Terminal::None, {"--for", "1s", "--json"});
    const std::string after = utcNow();
    EXPECT_EQ(result.exitStatus, 3) << result.standardError;
    EXPECT_EQ(result.standardError, "") << "no progress line without a terminal";
    const std::string &out = result.standardOutput;
    EXPECT_TRUE(contains(out,
                         "\"repeat\": null, \"for_seconds\": 1, \"until_fault\": false, "
                         "\"passes\": "))
        << out;
    const std::vector<std::string> passes =
        all(out, std::regex(R"("until_fault": false, "passes": (\d+))"));
    ASSERT_EQ(passes.size(), 1U) << out;
    EXPECT_GT(std::stol(passes[0]), 10) << "the simulated board makes many passes a second";
    const std::string start =
        R"({"kind": "short", "wires": [2, 5], "direction": "both", "settle": ["low"], "passes": )" +
        passes[0] + ", ";
    const std::size_t fault = out.find(start);
    ASSERT_NE(fault, std::string::npos) << out;
    const std::string seen = out.substr(fault, out.find('}', fault) - fault);
    EXPECT_TRUE(contains(seen, ", \"first_seen\": \"")) << seen;
    const std::regex iso(R"("(?:first|last)_seen": "(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)\")");
    const std::vector<std::string> times = all(out, iso);
    ASSERT_EQ(times.size(), 2U) << out;
    EXPECT_LE(before, times[0]);
    EXPECT_LE(times[0], times[1]);
    EXPECT_LE(times[1], after);
}

TEST_F(Modes, UntilFaultStopsAfterThePassThatFoundOne) {
    // The recording library reads 0xFF on every line: the first pass faults.
    const run::Result faulty =
        run::program(kProgram, withFake(), run::Terminal::None, {"--until-fault", "--json"});
    EXPECT_EQ(faulty.exitStatus, 3);
    EXPECT_TRUE(contains(faulty.standardOutput, "\"until_fault\": true, \"passes\": 1,"))
        << faulty.standardOutput;
    EXPECT_EQ(readLog(logPath).size(), 40U) << "one digital pass";

    // A good board: --repeat bounds it.
    const run::Result good = run::program(kProgram, {}, run::Terminal::None,
                                          {"all", "--until-fault", "--repeat", "3", "--json"});
    EXPECT_EQ(good.exitStatus, 0);
    EXPECT_TRUE(contains(good.standardOutput,
                         "\"repeat\": 3, \"for_seconds\": null, \"until_fault\": true, "
                         "\"passes\": 3,"))
        << good.standardOutput;

    // A wire that fails now and then is found without a pass limit.
    const run::Result flaky = run::program(kProgram, {{"DIO_SIM_FAULTS", "wire1:flaky"}},
                                           run::Terminal::None, {"--until-fault"});
    EXPECT_EQ(flaky.exitStatus, 3) << flaky.standardError;
    EXPECT_TRUE(contains(flaky.standardOutput, "passes until a fault\n")) << flaky.standardOutput;
    EXPECT_TRUE(contains(flaky.standardOutput, " passes made\nresult: FAULT"))
        << flaky.standardOutput;
}

// The header comes before the first call, each check's lines after its
// last pass; a stop then adds the stopped check's line and those not run,
// and the end says after how many passes it stopped. The recording library
// reads 0xFF on every line, which a finished digital pass finds a fault:
// that fault stands whatever stopped the run.
TEST_F(Modes, TheTextReportComesAsEachCheckEnds) {
    struct Case {
        const char *name;
        run::Arguments arguments;
        const char *signal;     // SIGTERM during this call
        const char *digital;    // the digital line's start; nullptr: no fault shown
        const char *counter;    // the counter's line after the stop
        const char *stoppedIn;  // how a stopped check's line ends; nullptr: none stopped
        const char *end;        // the stop and the result
    };
    // digital is 40 calls, counter 21.
    const Case cases[] = {
        {"during the first call",
         {"digital", "counter"},
         "1:15",
         nullptr,
         "\ncounter: NOT RUN: the run ended before it began\n",
         nullptr,
         "\nstopped by SIGTERM after 0 of 1 passes\nresult: STOPPED in "},
        {"during the counter check",
         {"digital", "counter"},
         "44:15",
         "\ndigital: FAULT, 40 calls in ",
         "\ncounter: STOPPED after 6 calls in ",  // 4, and 2 at rest
         " ms, in its pass 1\n",
         "\nstopped by SIGTERM after 0 of 1 passes\nresult: FAULT in "},
        {"the second pass's digital check",
         {"digital", "counter", "--repeat", "2"},
         "66:15",
         "\ndigital: FAULT (stopped in its pass 2), 47 calls in ",  // 40 + 5 + 2
         "\ncounter: FAULT, 21 calls in ",
         nullptr,
         "\nstopped by SIGTERM after 1 of 2 passes\nresult: FAULT in "},
        {"the second pass's counter check",
         {"digital", "counter", "--repeat", "2"},
         "106:15",
         "\ndigital: FAULT, 80 calls in ",
         "\ncounter: FAULT (stopped in its pass 2), 28 calls in ",  // 21 + 5 + 2
         nullptr,
         "\nstopped by SIGTERM after 1 of 2 passes\nresult: FAULT in "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const run::Result result =
            run::program(kProgram, withFake({{"FAKE_CBW32_SIGNAL", c.signal}}), run::Terminal::None,
                         c.arguments);
        EXPECT_EQ(result.exitStatus, 143);
        const std::string &out = result.standardOutput;
        EXPECT_EQ(out.rfind("board-check: board 0, driver library ", 0), 0U) << out;
        if (c.digital != nullptr) {
            EXPECT_TRUE(contains(out, c.digital)) << out;
        } else {
            EXPECT_FALSE(contains(out, "\ndigital: FAULT")) << out;
        }
        EXPECT_TRUE(contains(out, c.counter)) << out;
        if (c.stoppedIn != nullptr) {
            EXPECT_TRUE(contains(out, c.stoppedIn)) << out;
        }
        EXPECT_EQ(out.find("counter: "), out.rfind("counter: ")) << "one counter line: " << out;
        EXPECT_TRUE(contains(out, c.end)) << out;
        EXPECT_EQ(lastTwo(readLog(logPath)), kAtRest);
    }
}

TEST_F(Modes, NoProgressLineWhereStandardErrorIsNoTerminal) {
    // Over a second, slowed to 1 ms a call; standard error is a file.
    for (const run::Terminal terminal : {run::Terminal::Controlling, run::Terminal::None}) {
        const run::Result result =
            run::program(kProgram, withFake({{"FAKE_CBW32_DELAY_US", "1000"}}), terminal,
                         {"--repeat", "40", "--json"});
        EXPECT_EQ(result.exitStatus, 3);
        EXPECT_EQ(result.standardError, "");
        EXPECT_EQ(result.terminal, "");
        EXPECT_FALSE(contains(result.standardOutput, "pass 2")) << result.standardOutput;
    }
}

// watch points to the soak run that does its work without a terminal;
// nothing does hold's.
TEST_F(Modes, WatchAndHoldRefuseWithoutATerminal) {
    const std::pair<run::Arguments, std::string> cases[] = {
        {{"watch"},
         "board-check: watch needs a terminal, for its screen and its keys; for a run without "
         "one use --for, such as board-check all --for 10m\n"},
        {{"hold", "A=0x08"}, "board-check: hold needs a terminal, for its screen and its keys\n"},
    };
    for (const auto &[arguments, message] : cases) {
        SCOPED_TRACE(arguments[0]);
        const run::Result result =
            run::program(kProgram, withFake(), run::Terminal::None, arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, message);
        EXPECT_TRUE(readLog(logPath).empty()) << "no library call";
    }
}

// Ctrl-C ends a watch as its keys do, with the report; another signal is a
// stop. The recording library reads 0xFF on every line: every wire wrong.
TEST_F(Modes, WatchInATerminalEndsWithItsReport) {
    const run::Result interrupted =
        run::program(kProgram, withFake({{"FAKE_CBW32_SIGNAL", "45:2"}}),
                     run::Terminal::Controlling, {"watch", "--json"});
    EXPECT_EQ(interrupted.exitStatus, 3) << interrupted.standardError;
    EXPECT_TRUE(contains(interrupted.terminal, "board-check watch: board 0"))
        << interrupted.terminal;
    EXPECT_TRUE(
        contains(interrupted.standardOutput,
                 "\"mode\": \"watch\", \"cycles\": 1, \"passes\": 1, \"result\": \"fault\""))
        << interrupted.standardOutput;
    EXPECT_TRUE(contains(interrupted.standardOutput, "\"cycles_wrong\": [1, 1, 1, 1, 1, 1, 1, 1]"))
        << interrupted.standardOutput;
    std::vector<std::string> calls = readLog(logPath);
    EXPECT_EQ(calls.size(), 47U) << "38 of the first cycle, 7 of the second, 2 at rest";
    EXPECT_EQ(lastTwo(calls), kAtRest);
    EXPECT_EQ(replay::bothOutputs(calls, 0), "");

    const run::Result stopped = run::program(kProgram, withFake({{"FAKE_CBW32_SIGNAL", "10:15"}}),
                                             run::Terminal::Controlling, {"watch", "--json"});
    EXPECT_EQ(stopped.exitStatus, 143);
    EXPECT_EQ(stopped.standardOutput, "");
    EXPECT_EQ(lastTwo(readLog(logPath)), kAtRest);

    const run::Result failed = run::program(kProgram, withFake({{"FAKE_CBW32_FAIL", "22"}}),
                                            run::Terminal::Controlling, {"watch"});
    EXPECT_EQ(failed.exitStatus, 1);
    // Call 22 is B's first write, "cbDOut 0 11 0" in the log.
    EXPECT_TRUE(contains(failed.standardOutput, "digital: ERROR after 24 calls in "))
        << failed.standardOutput;
    EXPECT_TRUE(contains(failed.standardOutput, " ms: cbDOut(board 0, port B, 0x00) returned 5\n"))
        << failed.standardOutput;
    EXPECT_EQ(readLog(logPath)[21], "cbDOut 0 11 0");
    EXPECT_EQ(lastTwo(readLog(logPath)), kAtRest);
}

TEST_F(Modes, HoldInATerminalDrivesOnePortUntilCtrlC) {
    const run::Result held =
        run::program(kProgram, withFake({{"FAKE_CBW32_SIGNAL", "5:2"}, {"FAKE_CBW32_VALUE", "8"}}),
                     run::Terminal::Controlling, {"hold", "A=0x08"});
    EXPECT_EQ(held.exitStatus, 0) << held.standardError;
    EXPECT_EQ(held.standardOutput, "");
    EXPECT_TRUE(contains(held.terminal, "port A drives 0x08 =   8, lines 7..0 00001000"))
        << held.terminal;
    EXPECT_EQ(readLog(logPath),
              (std::vector<std::string>{"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2",
                                        "cbDConfigPort 0 10 1", "cbDOut 0 10 8", "cbDIn 0 11",
                                        "cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2"}));

    const run::Result stopped = run::program(kProgram, withFake({{"FAKE_CBW32_SIGNAL", "5:15"}}),
                                             run::Terminal::Controlling, {"hold", "B=255"});
    EXPECT_EQ(stopped.exitStatus, 143);
    EXPECT_EQ(stopped.standardError,
              "board-check: stopped by SIGTERM; the board is at rest (ports as inputs).\n");
    EXPECT_EQ(lastTwo(readLog(logPath)), kAtRest);

    const run::Result failed = run::program(kProgram, withFake({{"FAKE_CBW32_FAIL", "3"}}),
                                            run::Terminal::Controlling, {"hold", "B=1"});
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_EQ(failed.standardError,
              "board-check: cbDConfigPort(board 0, port B, output) returned 5; the board is at "
              "rest (ports as inputs).\n");
    EXPECT_EQ(readLog(logPath).size(), 5U);
}

// hold says the board is at rest only when the calls that put it there
// succeeded: with them refused, a line an earlier run drove may still be.
TEST_F(Modes, HoldSaysAtRestOnlyWhenItsRestoreSucceeded) {
    const struct {
        const char *name;
        run::Environment environment;
        int exitStatus;
        const char *message;
    } cases[] = {
        {"a library refusing every call",
         {{"FAKE_CBW32_FAIL", "all"}},
         1,
         "board-check: cbDConfigPort(board 0, port A, input) returned 5; putting the board back "
         "at rest failed: lines may still be driven.\n"},
        {"Ctrl-C, then the restore refused",
         {{"FAKE_CBW32_SIGNAL", "5:2"}, {"FAKE_CBW32_FAIL", "7"}},
         1,
         "board-check: cbDConfigPort(board 0, port B, input) returned 5; putting the board back "
         "at rest failed: lines may still be driven.\n"},
        {"SIGTERM, then the restore refused",
         {{"FAKE_CBW32_SIGNAL", "5:15"}, {"FAKE_CBW32_FAIL", "6"}},
         1,
         "board-check: cbDConfigPort(board 0, port A, input) returned 5; putting the board back "
         "at rest failed: lines may still be driven.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const run::Result held = run::program(kProgram, withFake(c.environment),
                                              run::Terminal::Controlling, {"hold", "A=0x08"});
        EXPECT_EQ(held.exitStatus, c.exitStatus);
        EXPECT_EQ(held.standardError, c.message);
        EXPECT_EQ(lastTwo(readLog(logPath)),
                  (std::vector<std::string>{"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2"}))
            << "the restore is tried whatever failed";
    }
}

}  // namespace
