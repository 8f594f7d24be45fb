// board-check end to end, by what it prints and its exit status: on the
// simulated board, and against the recording library for the calls it
// makes (or does not make) and for signals that arrive mid-run.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "direction_replay.h"
#include "recording_library.h"
#include "run_program.h"

namespace {

const std::string kProgram = BOARD_CHECK_PROGRAM;
const std::string kFakeLibraryDir = FAKE_LIBRARY_DIR;

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

using BoardCheckProgram = RecordingLibraryTest;

TEST_F(BoardCheckProgram, PassesOnTheSimulatedBoardAndSaysWhichLibraryAnswered) {
    const run::Result result = run::program(kProgram, {}, run::Terminal::None);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "");
    const std::string &out = result.standardOutput;
    EXPECT_TRUE(contains(out, "board 0")) << out;
    EXPECT_TRUE(contains(out, "/lib/libcbw32.so (simulated board)")) << out;
    EXPECT_TRUE(contains(out, "digital: PASS, 36 calls")) << out;
    EXPECT_TRUE(contains(out, "\nresult: PASS\n")) << out;
}

TEST_F(BoardCheckProgram, JsonIsOneDocumentOnStandardOutput) {
    const run::Result result = run::program(kProgram, {}, run::Terminal::None, {"--json"});
    EXPECT_EQ(result.exitStatus, 0);
    const std::string &out = result.standardOutput;
    EXPECT_EQ(out.rfind("{\"format\": 1, \"board\": 0, \"library\": \"/", 0), 0U) << out;
    EXPECT_TRUE(contains(out, "/lib/libcbw32.so\", \"simulated\": true")) << out;
    EXPECT_TRUE(contains(out,
                         "\"checks\": [{\"name\": \"digital\", \"result\": \"pass\", "
                         "\"calls\": 36, \"faults\": []}]}"))
        << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line, one document";
    EXPECT_EQ(out.back(), '\n');
}

struct RunCase {
    const char *name;
    run::Environment environment;
    run::Arguments arguments;
    int exitStatus;
    const char *shown;  // part of the JSON
};

const RunCase kRunCases[] = {
    {"short",
     {{"DIO_SIM_FAULTS", "wire2-5:short"}},
     {"--json"},
     3,
     R"({"kind": "short", "wires": [2, 5], "direction": "both"})"},
    {"reversed connector",
     {{"DIO_SIM_FAULTS", "wire0-7:swap,wire1-6:swap,wire2-5:swap,wire3-4:swap"}},
     {"--json"},
     3,
     R"("faults": [{"kind": "swap", "wires": [0, 7], "direction": "both"}, )"
     R"({"kind": "swap", "wires": [1, 6], "direction": "both"}, )"
     R"({"kind": "swap", "wires": [2, 5], "direction": "both"}, )"
     R"({"kind": "swap", "wires": [3, 4], "direction": "both"}])"},
    {"absent board",
     {{"DIO_SIM_BOARD", "absent"}},
     {"--json"},
     1,
     R"({"name": "digital", "result": "error", "calls": 3, "status": 1002, )"},
    {"another board number", {}, {"--json", "--board", "3"}, 1, R"("board": 3, )"},
    {"B's output dead",
     {{"DIO_SIM_FAULTS", "B6:no-drive"}},
     {"--json", "digital"},
     3,
     R"({"kind": "stuck-low", "wires": [6], "direction": "b-to-a"})"},
};

TEST_F(BoardCheckProgram, ExitStatusAndReportFollowWhatTheBoardShows) {
    for (const RunCase &c : kRunCases) {
        SCOPED_TRACE(c.name);
        const run::Result result =
            run::program(kProgram, c.environment, run::Terminal::None, c.arguments);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
        EXPECT_TRUE(contains(result.standardOutput, c.shown)) << result.standardOutput;
        // Nothing was driven on a board that never answered.
        EXPECT_FALSE(contains(result.standardError, "may still be driven")) << result.standardError;
    }
}

TEST_F(BoardCheckProgram, HelpAndVersionTouchNoBoard) {
    const run::Result help = run::program(kProgram, withFake(), run::Terminal::None, {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.standardOutput.rfind("usage: board-check", 0), 0U) << help.standardOutput;
    EXPECT_TRUE(contains(help.standardOutput, "drive")) << "warns that it drives the lines";
    const run::Result version =
        run::program(kProgram, withFake(), run::Terminal::None, {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.standardOutput, "board-check 1.0.0\n");
    EXPECT_TRUE(readLog(logPath).empty()) << "no library call";
}

const run::Arguments kBadLines[] = {
    {"--bogus"},
    {"--board"},
    {"--board", "x"},
    {"--board", "-1"},
    {"--board", "1x"},
    {"--board", "2147483648"},
    {"digitl"},
    {"--repeat", "0"},
    {"--repeat", "1001"},
    {"--tolerance-mv", "0"},
    {"--tolerance-mv", "-5"},
    {"--tolerance-mv", "inf"},
    {"--tolerance-mv", "nan"},
    {"--tolerance-mv", "1e999"},
    {"--tolerance-mv", "abc"},
    {"--tolerance-mv", "0.0001"},
    {"--tolerance-mv", "20001"},
};

TEST_F(BoardCheckProgram, UsageErrorsGetOneMessageAndMakeNoCall) {
    for (const run::Arguments &arguments : kBadLines) {
        std::string line;
        for (const std::string &argument : arguments) {
            line += argument + " ";
        }
        SCOPED_TRACE(line);
        const run::Result result =
            run::program(kProgram, withFake(), run::Terminal::None, arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError.rfind("board-check: ", 0), 0U) << result.standardError;
        EXPECT_TRUE(contains(result.standardError, "board-check --help")) << result.standardError;
        EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1)
            << "one line: " << result.standardError;
        EXPECT_TRUE(readLog(logPath).empty()) << "no library call";
    }
}

TEST_F(BoardCheckProgram, NamesTheLibraryThatAnswersWhenItIsNotTheSimulator) {
    const run::Result result = run::program(kProgram, withFake(), run::Terminal::None, {"--json"});
    EXPECT_EQ(result.exitStatus, 3) << "the fake reads 0xFF on every line";
    EXPECT_TRUE(contains(result.standardOutput, "\"library\": \"" + kFakeLibraryDir +
                                                    "/libcbw32.so\", \"simulated\": false"))
        << result.standardOutput;
}

// A library built for another architecture (here a bare 32-bit ELF header)
// first on the search path is skipped by the loader: the report must say
// that the simulated board answered instead.
TEST_F(BoardCheckProgram, SaysSoWhenTheSimulatorAnswersInPlaceOfALibraryTheLoaderSkipped) {
    std::ofstream library(work.path + "/libcbw32.so", std::ios::binary);
    const unsigned char header[52] = {
        0x7F, 'E', 'L', 'F', 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,  0, 3,  0, 3, 0, 1,  0, 0, 0, 0, 0,
        0,    0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 52, 0, 32, 0, 0, 0, 40, 0, 0, 0, 0, 0};
    library.write(reinterpret_cast<const char *>(header), sizeof header);
    library.write(std::string(200, '\0').data(), 200);
    library.close();
    const run::Result result =
        run::program(kProgram, {{"LD_LIBRARY_PATH", work.path}}, run::Terminal::None);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(contains(result.standardOutput, "/lib/libcbw32.so (simulated board)"))
        << result.standardOutput;
    EXPECT_FALSE(contains(result.standardOutput, work.path)) << result.standardOutput;
}

TEST_F(BoardCheckProgram, AReportThatCannotBeWrittenIsAnError) {
    // A full disk, and a reader that went away: SIGPIPE would end the
    // program with no word.
    for (const char *to : {"/dev/full", run::kClosedPipe.c_str()}) {
        SCOPED_TRACE(to);
        const run::Result result = run::program(kProgram, {}, run::Terminal::None, {"--json"}, to);
        EXPECT_EQ(result.exitStatus, 1) << "a pass nobody could read is no pass";
        EXPECT_EQ(result.standardError, "board-check: could not write the report\n");
    }
}

// The loader's path of the library, up to the longest a path can be: 4095
// bytes and its terminating zero.
TEST_F(BoardCheckProgram, NamesALibraryWhosePathIsAsLongAsAPathCanBe) {
    std::string folder = std::filesystem::canonical(work.path).string();
    const std::string file = "/libcbw32.so";
    while (folder.size() + file.size() < 4095) {
        const std::size_t room = 4095 - file.size() - folder.size() - 1;
        folder += "/" + std::string(std::min<std::size_t>(room == 0 ? 1 : room, 200), 'd');
    }
    ASSERT_EQ(folder.size() + file.size(), 4095U);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kFakeLibraryDir + file, folder + file);
    const run::Result result = run::program(
        kProgram, {{"LD_LIBRARY_PATH", folder}, {"FAKE_CBW32_LOG", logPath}}, run::Terminal::None);
    EXPECT_EQ(result.exitStatus, 3) << result.standardError;
    EXPECT_EQ(result.standardOutput.rfind(
                  "board-check: board 0, driver library " + folder + file + "\n", 0),
              0U)
        << result.standardOutput.substr(0, 200);
}

struct SignalCase {
    const char *name;
    const char *signal;  // FAKE_CBW32_SIGNAL
    int exitStatus;
    std::size_t calls;
    const char *stopped;  // the signal's name in the message
};

const SignalCase kSignals[] = {
    {"SIGINT during the first pattern", "5:2", 130, 7, "SIGINT"},
    {"SIGTERM while B drives", "25:15", 143, 27, "SIGTERM"},
    {"SIGINT during the port set-up", "3:2", 130, 5, "SIGINT"},
    {"SIGHUP: the terminal closed", "9:1", 129, 11, "SIGHUP"},
    {"SIGQUIT", "30:3", 131, 32, "SIGQUIT"},
};

TEST_F(BoardCheckProgram, ASignalStopsTheRunWithBothPortsAsInputs) {
    for (const SignalCase &c : kSignals) {
        SCOPED_TRACE(c.name);
        const run::Result result = run::program(
            kProgram, withFake({{"FAKE_CBW32_SIGNAL", c.signal}}), run::Terminal::None, {"--json"});
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(result.standardOutput, "") << "no report for a run that was stopped";
        EXPECT_EQ(result.standardError, std::string("board-check: stopped by ") + c.stopped +
                                            "; the board is at rest (ports as inputs, analog "
                                            "outputs at 0 V).\n");
        const std::vector<std::string> calls = readLog(logPath);
        ASSERT_EQ(calls.size(), c.calls);
        EXPECT_EQ(calls[c.calls - 2], "cbDConfigPort 0 10 2");
        EXPECT_EQ(calls[c.calls - 1], "cbDConfigPort 0 11 2");
    }
}

TEST_F(BoardCheckProgram, ARefusedCallNeverLeavesBothPortsDriving) {
    const run::Arguments all = {"--json", "all"};
    run::program(kProgram, withFake(), run::Terminal::None, all);
    const std::vector<std::string> good = readLog(logPath);
    ASSERT_EQ(good.size(), 79U) << "36 + 21 + 22 calls";
    ASSERT_EQ(replay::bothOutputs(good, 0), "");
    // Where each check's calls end; its last two put the board at rest.
    const std::size_t checkEnds[] = {36, 57, 79};
    for (std::size_t failing = 1; failing <= good.size(); ++failing) {
        SCOPED_TRACE(testing::Message() << "call " << failing << " refused");
        const run::Result result =
            run::program(kProgram, withFake({{"FAKE_CBW32_FAIL", std::to_string(failing)}}),
                         run::Terminal::None, all);
        EXPECT_EQ(result.exitStatus, 1);
        const std::vector<std::string> calls = readLog(logPath);
        EXPECT_EQ(replay::bothOutputs(calls, static_cast<long>(failing)), "");
        std::size_t end = 0;
        for (const std::size_t checkEnd : checkEnds) {
            if (end == 0 && failing <= checkEnd) {
                end = checkEnd;
            }
        }
        const bool inRestore = failing > end - 2;
        EXPECT_EQ(calls.size(), inRestore ? end : failing + 2)
            << "the run stops at the refused call and restores";
    }
}

TEST_F(BoardCheckProgram, ARestoreThatFailsSaysLinesMayStillBeDriven) {
    // SIGINT during call 5; the restore is calls 6 and 7, and 7 fails: the
    // ports as inputs, or analog output 1 at 0 V.
    for (const char *check : {"digital", "analog"}) {
        SCOPED_TRACE(check);
        const run::Result result = run::program(
            kProgram, withFake({{"FAKE_CBW32_SIGNAL", "5:2"}, {"FAKE_CBW32_FAIL", "7"}}),
            run::Terminal::None, {"--json", check});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError,
                  "board-check: stopped by SIGINT; putting the board back at rest failed: lines "
                  "may still be driven.\n");
        EXPECT_EQ(result.standardOutput, "");
    }
}

}  // namespace
