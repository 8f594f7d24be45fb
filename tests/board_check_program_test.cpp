// board-check end to end, by what it prints and its exit status: on the
// simulated board, and against the recording library for the calls it
// makes (or does not make) and for signals that arrive mid-run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "direction_replay.h"
#include "recording_library.h"
#include "run_program.h"

namespace {

const std::string kProgram = BOARD_CHECK_PROGRAM;
const std::string kFakeLibraryDir = FAKE_LIBRARY_DIR;

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// An environment whose LD_PRELOAD comes before AddressSanitizer's runtime,
// which the sanitized build would otherwise refuse at its start.
run::Environment preloading(run::Environment environment) {
    const char *asan = std::getenv("ASAN_OPTIONS");
    environment.emplace_back(
        "ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
    return environment;
}

using BoardCheckProgram = RecordingLibraryTest;

TEST_F(BoardCheckProgram, PassesOnTheSimulatedBoardAndSaysWhichLibraryAnswered) {
    const run::Result result = run::program(kProgram, {}, run::Terminal::None);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "");
    const std::string &out = result.standardOutput;
    EXPECT_TRUE(contains(out, "board 0")) << out;
    EXPECT_TRUE(contains(out, "/dio-test/libcbw32.so (simulated board)")) << out;
    EXPECT_TRUE(contains(out, "digital: PASS, 40 calls in ")) << out;
    EXPECT_TRUE(contains(out, " ms\n  Undriven inputs read low.\nresult: ")) << out;
    EXPECT_TRUE(contains(out, "\nresult: PASS in ")) << out;
}

TEST_F(BoardCheckProgram, JsonIsOneDocumentOnStandardOutput) {
    const run::Result result = run::program(kProgram, {}, run::Terminal::None, {"--json"});
    EXPECT_EQ(result.exitStatus, 0);
    const std::string &out = result.standardOutput;
    EXPECT_TRUE(std::regex_search(
        out, std::regex(R"(^\{"format": 3, "version": "1\.0\.0", "started": "[-0-9T:]{19}Z", )"
                        R"("serial": null, "station": "[^"]+", "operator": null, "board": 0, )"
                        R"("library": "/)")))
        << out;
    EXPECT_TRUE(contains(out, "/dio-test/libcbw32.so\", \"simulated\": true")) << out;
    EXPECT_TRUE(std::regex_search(
        out, std::regex(R"("result": "pass", "duration_s": [0-9]\.[0-9]{6}, "checks": )"
                        R"(\[\{"name": "digital", "result": "pass", "calls": 40, )"
                        R"("duration_s": [0-9]\.[0-9]{6}, "faults": \[\], "readings": )"
                        R"(\[\{"passes": 1, "driven": \[0, 75, 149, 38, 56, 192, 255\], )"
                        R"("a_to_b": \[0, 75, 149, 38, 56, 192, 255\], )"
                        R"("b_to_a": \[0, 75, 149, 38, 56, 192, 255\], )"
                        R"("idle_a": 0, "idle_b": 0, "idle_low_a": 0, "idle_low_b": 0\}\], )"
                        R"("undriven": "low"\}\]\}\n$)")))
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
     R"({"kind": "short", "wires": [2, 5], "direction": "both", "settle": ["low"], "passes": 1, )"
     R"("text": "Wires 2 and 5 are shorted together."})"},
    {"reversed connector",
     {{"DIO_SIM_FAULTS", "wire0-7:swap,wire1-6:swap,wire2-5:swap,wire3-4:swap"}},
     {"--json"},
     3,
     R"("faults": [{"kind": "reversed", "wires": [0, 1, 2, 3, 4, 5, 6, 7], "direction": "both", )"
     R"("passes": 1, "text": "The connector is reversed: A0 reaches B7, A1 reaches B6, ..., A7 )"
     R"(reaches B0."}], )"},
    {"absent board",
     {{"DIO_SIM_BOARD", "absent"}},
     {"--json"},
     1,
     R"({"name": "digital", "result": "error", "calls": 3, "duration_s": )"},
    {"another board number", {}, {"--json", "--board", "3"}, 1, R"("board": 3, )"},
    {"B's output dead",
     {{"DIO_SIM_FAULTS", "B6:no-drive"}},
     {"--json", "digital"},
     3,
     R"({"kind": "stuck-low", "wires": [6], "direction": "b-to-a", )"
     R"("causes": ["output-dead", "input-dead"], "passes": 1, "text": )"},
    // Two flaky wires are never a short: in passes 1, 4, 7, ... they read
    // right, in the others wrong in two ways (the first read is first).
    {"two flaky wires",
     {{"DIO_SIM_FAULTS", "wire1:flaky,wire5:flaky"}},
     {"--json", "--repeat", "20"},
     3,
     R"("faults": [{"kind": "intermittent", "wires": [1, 5], "passes_wrong": [13, 13], )"
     R"("text": "Wires 1 and 5 read differently from pass to pass, an intermittent fault: )"
     R"(wire 1 read wrong in 13 of 20 passes, wire 5 in 13 of 20."}], )"
     R"("readings": [{"passes": 7, "driven": [0, 75, 149, 38, 56, 192, 255], )"
     R"("a_to_b": [0, 75, 149, 38, 56, 192, 255], "b_to_a": [0, 75, 149, 38, 56, 192, 255], )"
     R"("idle_a": 0, "idle_b": 0, "idle_low_a": 0, "idle_low_b": 0}, {"passes": 7, )"},
    {"a steady short beside a flaky wire",
     {{"DIO_SIM_FAULTS", "wire2-5:short,wire1:flaky"}},
     {"--json", "--repeat", "3"},
     3,
     R"("faults": [{"kind": "short", "wires": [2, 5], "direction": "both", "settle": ["low"], )"
     R"("passes": 3, )"
     R"("text": "Wires 2 and 5 are shorted together."}, )"
     R"({"kind": "intermittent", "wires": [1], "passes_wrong": [2], "text": "Wire 1 reads )"
     R"(differently from pass to pass, an intermittent fault: it read wrong in 2 of 3 )"
     R"(passes."}], "readings": [{"passes": 1, )"},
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
    EXPECT_TRUE(contains(result.standardOutput, "/dio-test/libcbw32.so (simulated board)"))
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
    for (const auto &[option, what] :
         {std::pair{"--help", "the usage"}, {"--version", "the version"}}) {
        SCOPED_TRACE(option);
        const run::Result result =
            run::program(kProgram, {}, run::Terminal::None, {option}, "/dev/full");
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError, std::string("board-check: could not write ") + what + "\n");
    }
    // The report files asked for are written all the same.
    const std::string file = work.path + "/r.json";
    const run::Result full =
        run::program(kProgram, {}, run::Terminal::None, {"--json-file", file}, "/dev/full");
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_TRUE(std::filesystem::exists(file)) << full.standardError;
    // Closed from the start: no file opened later takes its number and
    // receives the report.
    for (const char *form : {"--json", "--no-pause"}) {
        SCOPED_TRACE(form);
        const run::Result result = run::program("/bin/sh", {}, run::Terminal::None,
                                                {"-c", "exec \"$0\" \"$@\" >&-", kProgram, form});
        EXPECT_EQ(result.exitStatus, 1);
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
        // The record of the stopped run, on standard output as asked.
        EXPECT_TRUE(contains(result.standardOutput,
                             "\"passes\": 0, \"result\": \"stopped\", \"stopped\": true, "
                             "\"duration_s\": "))
            << result.standardOutput;
        EXPECT_TRUE(
            contains(result.standardOutput,
                     "{\"name\": \"digital\", \"result\": \"stopped\", \"stopped\": true, "))
            << result.standardOutput;
        EXPECT_EQ(result.standardError, std::string("board-check: stopped by ") + c.stopped +
                                            "; the board is at rest (ports as inputs).\n")
            << "the digital check never sets the analog outputs";
        const std::vector<std::string> calls = readLog(logPath);
        ASSERT_EQ(calls.size(), c.calls);
        EXPECT_EQ(calls[c.calls - 2], "cbDConfigPort 0 10 2");
        EXPECT_EQ(calls[c.calls - 1], "cbDConfigPort 0 11 2");
    }
}

// A stop with a record asked for that could not be written: an error, not
// the stop's own status.
TEST_F(BoardCheckProgram, AStoppedRunWhoseRecordCannotBeWrittenEndsInError) {
    const std::string file = work.path + "/missing/r.json";
    const run::Result result = run::program(kProgram, withFake({{"FAKE_CBW32_SIGNAL", "25:15"}}),
                                            run::Terminal::None, {"--json-file", file});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(
        contains(result.standardError, "board-check: could not write the JSON report to " + file))
        << result.standardError;
}

// The message names what the run's begun checks put back, and nothing a
// run leaves alone.
TEST_F(BoardCheckProgram, AStopSaysWhatWasPutAtRest) {
    struct Case {
        const char *name;
        run::Arguments arguments;
        const char *signal;  // FAKE_CBW32_SIGNAL
        const char *atRest;
    };
    const Case cases[] = {
        {"analog alone", {"analog"}, "4:2", "(analog outputs at 0 V)"},
        {"all, in the counter check", {"all"}, "44:2", "(ports as inputs)"},
        {"all, in the analog check", {"all"}, "66:2", "(ports as inputs, analog outputs at 0 V)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const run::Result result =
            run::program(kProgram, withFake({{"FAKE_CBW32_SIGNAL", c.signal}}), run::Terminal::None,
                         c.arguments);
        EXPECT_EQ(result.exitStatus, 130);
        EXPECT_EQ(result.standardError,
                  std::string("board-check: stopped by SIGINT; the board is at rest ") + c.atRest +
                      ".\n");
    }
}

TEST_F(BoardCheckProgram, ARefusedCallNeverLeavesBothPortsDriving) {
    const run::Arguments all = {"--json", "all"};
    run::program(kProgram, withFake(), run::Terminal::None, all);
    const std::vector<std::string> good = readLog(logPath);
    ASSERT_EQ(good.size(), 83U) << "40 + 21 + 22 calls";
    ASSERT_EQ(replay::bothOutputs(good, 0), "");
    // Where each check's calls end; its last two put the board at rest, but
    // for the digital check's two undriven reads after them.
    const std::size_t checkEnds[] = {40, 61, 83};
    const std::size_t afterRest[] = {2, 0, 0};
    for (std::size_t failing = 1; failing <= good.size(); ++failing) {
        SCOPED_TRACE(testing::Message() << "call " << failing << " refused");
        const run::Result result =
            run::program(kProgram, withFake({{"FAKE_CBW32_FAIL", std::to_string(failing)}}),
                         run::Terminal::None, all);
        EXPECT_EQ(result.exitStatus, 1);
        const std::vector<std::string> calls = readLog(logPath);
        EXPECT_EQ(replay::bothOutputs(calls, static_cast<long>(failing)), "");
        std::size_t end = 0;
        for (std::size_t check = 0; check < std::size(checkEnds); ++check) {
            if (end == 0 && failing <= checkEnds[check]) {
                end = checkEnds[check] - afterRest[check];
            }
        }
        const bool atRest = failing > end;
        const bool inRestore = !atRest && failing > end - 2;
        EXPECT_EQ(calls.size(), atRest      ? failing
                                : inRestore ? end
                                            : failing + 2)
            << "the run stops at the refused call and restores";
    }
}

// Stopped before anything drove, and the restore refused: an earlier run
// may have left a line driven, so the stop never says the board is at rest.
TEST_F(BoardCheckProgram, AStopSaysAtRestOnlyWhenTheRestoreSucceeded) {
    const run::Result result =
        run::program(kProgram, withFake({{"FAKE_CBW32_SIGNAL", "1:2"}, {"FAKE_CBW32_FAIL", "3"}}),
                     run::Terminal::None, {"--json", "digital"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError,
              "board-check: stopped by SIGINT; putting the board back at rest failed: lines may "
              "still be driven.\n");
    EXPECT_EQ(readLog(logPath).size(), 3U) << "the call it stopped in, and the restore's two";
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
        // The failed call outranks the stop in the record.
        EXPECT_TRUE(contains(result.standardOutput,
                             "\"result\": \"error\", \"stopped\": true, \"duration_s\": "))
            << result.standardOutput;
    }
}

}  // namespace

namespace {

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> folderEntries(const std::string &path) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The labels reach every form; the JSON file and the log hold exactly the
// document standard output got.
TEST_F(BoardCheckProgram, WritesReportFilesBesideStandardOutput) {
    const std::string serial = "SN <&\"'> \xc3\xbc";  // XML's specials and a letter beyond ASCII
    const std::string folder = work.path + "/report files \xc3\xa9";
    std::filesystem::create_directory(folder);
    const run::Arguments labels = {"--serial", serial, "--station", "bench 3", "--operator", "Ann"};
    run::Arguments arguments = labels;
    for (const char *more : {"--json", "--json-file", "r.json", "--append", "log.jsonl"}) {
        arguments.emplace_back(more);
    }
    arguments[8] = folder + "/r.json";
    arguments[10] = folder + "/log.jsonl";
    const run::Result first = run::program(kProgram, {}, run::Terminal::None, arguments);
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    EXPECT_EQ(first.standardError, "");
    EXPECT_TRUE(contains(first.standardOutput,
                         "\"serial\": \"SN <&\\\"'> \xc3\xbc\", "
                         "\"station\": \"bench 3\", \"operator\": \"Ann\""))
        << first.standardOutput;
    EXPECT_EQ(readFile(folder + "/r.json"), first.standardOutput);
    EXPECT_EQ(readFile(folder + "/log.jsonl"), first.standardOutput);

    // The text on standard output; the log grows by one line, the file is
    // replaced.
    arguments.erase(arguments.begin() + 6);
    const run::Result second = run::program(kProgram, {}, run::Terminal::None, arguments);
    ASSERT_EQ(second.exitStatus, 0) << second.standardError;
    EXPECT_TRUE(
        contains(second.standardOutput, ", station bench 3, serial " + serial + ", operator Ann\n"))
        << second.standardOutput;
    const std::string json = readFile(folder + "/r.json");
    EXPECT_EQ(json.find('\n'), json.size() - 1) << json;
    EXPECT_EQ(readFile(folder + "/log.jsonl"), first.standardOutput + json);
    EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"log.jsonl", "r.json"}))
        << "no temporary file stays";
    EXPECT_EQ(std::filesystem::status(folder + "/r.json").permissions(),
              std::filesystem::perms(0644))
        << "readable by others, as a new file under umask 022";
}

// The station defaults to the host name; the start is in UTC whatever the
// time zone.
TEST_F(BoardCheckProgram, NamesTheHostAsStationAndStartsInUtc) {
    std::array<char, 256> host{};
    ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
    const std::time_t before = std::time(nullptr);
    const run::Result result =
        run::program(kProgram, {{"TZ", "Asia/Kolkata"}}, run::Terminal::None, {"--json"});
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(contains(result.standardOutput,
                         std::string("\"serial\": null, \"station\": \"") + host.data() + "\""))
        << result.standardOutput;
    std::smatch started;
    ASSERT_TRUE(std::regex_search(result.standardOutput, started,
                                  std::regex(R"("started": "([-0-9T:]{19})Z")")));
    std::tm utc{};
    std::istringstream(started[1].str()) >> std::get_time(&utc, "%Y-%m-%dT%H:%M:%S");
    const std::time_t shown = timegm(&utc);
    EXPECT_GE(shown, before - 1);
    EXPECT_LE(shown, after);
}

struct FileFailure {
    const char *name;
    const char *option;
    std::string path;  // in the test's folder
    bool sizeLimit;    // ulimit -f 2: no file grows beyond 1024 bytes
};

// A file that cannot be written: one message, exit 1, the board at rest,
// and an earlier good file left as it was, with nothing new beside it.
TEST_F(BoardCheckProgram, AReportFileThatCannotBeWrittenLeavesTheEarlierOne) {
    const FileFailure cases[] = {
        {"no such folder", "--json-file", "missing/r.json", false},
        {"a folder in its place", "--json-file", "r.json", false},
        {"the log in a missing folder", "--append", "missing/log.jsonl", false},
        {"the file size limit, JSON", "--json-file", "r.json", true},
        {"the file size limit, the log", "--append", "log.jsonl", true},
    };
    for (const FileFailure &c : cases) {
        SCOPED_TRACE(c.name);
        const run::TempDir folder;
        const std::string path = folder.path + "/" + c.path;
        const std::string earlier = "{\"earlier\": true}\n";
        run::Result result;
        if (c.sizeLimit) {
            std::ofstream(path, std::ios::binary) << earlier;
            // One wire wrong both ways, in six ways that read alike: a
            // report of over 1024 bytes. The log would be cut as well.
            result = run::program(
                "/bin/sh", {{"DIO_SIM_FAULTS", "A3:reads=1,B3:reads=0"}}, run::Terminal::None,
                {"-c", "ulimit -f 2; exec \"$0\" \"$@\"", kProgram, "all", c.option, path},
                "/dev/null");
            EXPECT_EQ(readFile(path), earlier);
        } else {
            if (c.path.find('/') == std::string::npos) {
                std::filesystem::create_directory(path);
            }
            result = run::program(kProgram, withFake(), run::Terminal::None, {c.option, path},
                                  "/dev/null");
            const std::vector<std::string> calls = readLog(logPath);
            ASSERT_EQ(calls.size(), 40U);
            EXPECT_EQ(calls[37], "cbDConfigPort 0 11 2") << "the board is at rest";
        }
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError.rfind("board-check: could not ", 0), 0U)
            << result.standardError;
        EXPECT_TRUE(contains(result.standardError, path + ": ")) << result.standardError;
        EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1)
            << "one line: " << result.standardError;
        // Only the earlier file, or the folder in the file's place.
        EXPECT_EQ(folderEntries(folder.path).size(),
                  c.path.find('/') == std::string::npos ? 1U : 0U)
            << "nothing beside it";
    }
}

// A path that cannot be written, with a line end, a terminal's escape and a
// byte that is no UTF-8 in it: its message is still one line, those shown
// as \xNN and a letter beyond ASCII as it is.
TEST_F(BoardCheckProgram, AReportFilesPathIsShownOnOneLine) {
    const run::TempDir folder;
    const std::string path = folder.path + "/missing/a\nb\x1b[2J\xff\xc3\xbc";
    const std::string shown = folder.path + "/missing/a\\x0Ab\\x1B[2J\\xFF\xc3\xbc";
    const std::pair<const char *, const char *> cases[] = {
        {"--html", "board-check: could not write the HTML record to "},
        {"--append", "board-check: could not add the report to "},
    };
    for (const auto &[option, message] : cases) {
        SCOPED_TRACE(option);
        const run::Result result = run::program(kProgram, {}, run::Terminal::None, {option, path});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError,
                  std::string(message) + shown + ": No such file or directory\n");
    }
}

// A file name as long as a folder takes, 255 bytes: written, though the
// new file beside it cannot carry all of it (its name is cut, between
// letters), and nothing is left beside it.
TEST_F(BoardCheckProgram, AReportFileWithTheLongestNameIsWritten) {
    std::string letters;
    for (int i = 0; i < 85; ++i) {
        letters += "\xe6\x97\xa5";  // three bytes each
    }
    for (const std::string &name : {std::string(250, 'r') + ".json", letters}) {
        SCOPED_TRACE(name.substr(0, 12));
        ASSERT_EQ(name.size(), 255U);
        const run::TempDir folder;
        const std::string path = folder.path + "/" + name;
        const run::Result result =
            run::program(kProgram, {}, run::Terminal::None, {"--json", "--json-file", path});
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_EQ(readFile(path), result.standardOutput);
        EXPECT_EQ(folderEntries(folder.path), std::vector<std::string>{name});
    }
}

// The report replaces an earlier file with the earlier file's permissions:
// a private record stays private (it had become readable by all). A new
// file gets what the umask leaves.
TEST_F(BoardCheckProgram, AReportFileKeepsTheEarlierFilesPermissions) {
    const mode_t mask = umask(022);
    for (const mode_t earlier : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
        SCOPED_TRACE(earlier);
        const run::TempDir folder;
        const std::string path = folder.path + "/record.html";
        std::ofstream(path, std::ios::binary) << "earlier\n";
        ASSERT_EQ(chmod(path.c_str(), earlier), 0);
        const run::Result result =
            run::program(kProgram, {}, run::Terminal::None, {"--html", path});
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, earlier);
        EXPECT_NE(readFile(path), "earlier\n");
    }
    const run::TempDir folder;
    const std::string path = folder.path + "/record.html";
    const run::Result result = run::program(kProgram, {}, run::Terminal::None, {"--html", path});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644U);
    umask(mask);
}

// A report file's path that is a pipe (or a device, such as /dev/stdout)
// gets the report written into it; it is never replaced by a plain file.
TEST_F(BoardCheckProgram, AReportFileOnAPipeIsWrittenIntoIt) {
    for (const char *option : {"--json-file", "--junit", "--html", "--append"}) {
        SCOPED_TRACE(option);
        const run::TempDir folder;
        const std::string path = folder.path + "/report.pipe";
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        // Open for reading and writing, so that neither end waits for the
        // other; the report fits in the pipe's buffer.
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const run::Result result =
            run::program(kProgram, {}, run::Terminal::None, {"--json", option, path});
        std::string piped;
        std::array<char, 4096> buffer{};
        for (ssize_t got = 0; (got = read(fd, buffer.data(), buffer.size())) > 0;) {
            piped.append(buffer.data(), static_cast<std::size_t>(got));
        }
        close(fd);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_TRUE(std::filesystem::is_fifo(path)) << "still the pipe";
        EXPECT_EQ(folderEntries(folder.path), std::vector<std::string>{"report.pipe"});
        if (std::string(option) == "--json-file" || std::string(option) == "--append") {
            EXPECT_EQ(piped, result.standardOutput);
        } else {
            EXPECT_EQ(
                piped.rfind(std::string(option) == "--junit" ? "<?xml" : "<!DOCTYPE html>", 0), 0U)
                << piped.substr(0, 80);
        }
    }
}

// A link is written through: its file gets the report and the link stays
// (as root, a rename had put a plain file in place of /dev/stdout's link).
// A pipe that no program reads is an error, never a wait.
TEST_F(BoardCheckProgram, AReportFileOnALinkOrAnUnreadPipe) {
    struct Case {
        const char *name;
        bool link;
        const char *option;
        const char *error;  // for an unread pipe
    };
    const Case cases[] = {
        {"a link", true, "--json-file", nullptr},
        {"an unread pipe", false, "--json-file", "could not write the JSON report to "},
        {"an unread pipe for the log", false, "--append", "could not add the report to "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const run::TempDir folder;
        const std::string path = folder.path + "/report";
        if (c.link) {
            std::ofstream(folder.path + "/target", std::ios::binary) << "earlier\n";
            std::filesystem::create_symlink("target", path);
        } else {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        const run::Result result =
            run::program(kProgram, {}, run::Terminal::None, {"--json", c.option, path});
        if (c.link) {
            EXPECT_EQ(result.exitStatus, 0) << result.standardError;
            EXPECT_TRUE(std::filesystem::is_symlink(path)) << "the link stays a link";
            EXPECT_EQ(readFile(folder.path + "/target"), result.standardOutput);
        } else {
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(result.standardError, std::string("board-check: ") + c.error + path +
                                                ": no program reads that pipe\n");
            EXPECT_TRUE(std::filesystem::is_fifo(path));
        }
        EXPECT_EQ(folderEntries(folder.path).size(), c.link ? 2U : 1U) << "nothing beside it";
    }
}

// A link that names no file, or links in a loop: one message and exit 1,
// after the board is at rest, and the link left a link (a rename had put
// the report in its place).
TEST_F(BoardCheckProgram, AReportFileOnALinkToNothingIsAnError) {
    struct Case {
        const char *name;
        const char *option;
        const char *target;  // of the link "report", in the test's folder
        const char *reason;
    };
    const Case cases[] = {
        {"a link to nothing", "--junit", "missing/r.xml", "No such file or directory"},
        {"links in a loop", "--json-file", "loop", "Too many levels of symbolic links"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const run::TempDir folder;
        const std::string path = folder.path + "/report";
        std::filesystem::create_symlink(c.target, path);
        std::filesystem::create_symlink("report", folder.path + "/loop");
        const run::Result result =
            run::program(kProgram, withFake(), run::Terminal::None, {c.option, path});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(contains(result.standardError, path + ": " + c.reason + "\n"))
            << result.standardError;
        EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1)
            << "one line: " << result.standardError;
        const std::vector<std::string> calls = readLog(logPath);
        ASSERT_EQ(calls.size(), 40U);
        EXPECT_EQ(calls[37], "cbDConfigPort 0 11 2") << "the board is at rest";
        EXPECT_TRUE(std::filesystem::is_symlink(path)) << "the link stays a link";
        EXPECT_EQ(folderEntries(folder.path), (std::vector<std::string>{"loop", "report"}));
    }
}

// One file spelled two ways for two reports: the second would replace the
// first. A usage error before any call, the earlier file left as it was.
TEST_F(BoardCheckProgram, OneFileSpelledTwoWaysForTwoReportsIsRefused) {
    struct Case {
        const char *name;
        const char *second;  // names r.json in the test's folder
        const char *option;
        const char *error;
    };
    const Case cases[] = {
        {"through ./", "./r.json", "--junit", "--json-file and --junit name the same file: "},
        {"through its folder's ..", "sub/../r.json", "--html",
         "--json-file and --html name the same file: "},
        {"through a link", "link.json", "--append",
         "--json-file and --append name the same file: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const run::TempDir folder;
        const std::string path = folder.path + "/r.json";
        std::ofstream(path, std::ios::binary) << "earlier\n";
        std::filesystem::create_directory(folder.path + "/sub");
        std::filesystem::create_symlink("r.json", folder.path + "/link.json");
        const run::Result result =
            run::program(kProgram, withFake(), run::Terminal::None,
                         {"--json-file", path, c.option, folder.path + "/" + c.second});
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.standardError, std::string("board-check: ") + c.error + "\"" + path +
                                            "\" (board-check --help shows the usage)\n");
        EXPECT_TRUE(readLog(logPath).empty()) << "no library call";
        EXPECT_EQ(readFile(path), "earlier\n");
    }
    // Two files in one folder are two files.
    const run::TempDir folder;
    const run::Result result =
        run::program(kProgram, {}, run::Terminal::None,
                     {"--json-file", folder.path + "/r.json", "--junit", folder.path + "/./r.xml"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(folderEntries(folder.path), (std::vector<std::string>{"r.json", "r.xml"}));
    // Standard output and standard error on one pipe take both forms, and
    // replace neither.
    const run::Result piped =
        run::program("/bin/sh", {}, run::Terminal::None,
                     {"-c", "{ \"$0\" \"$@\" 2>&1; echo \"exit $?\"; } | cat", kProgram,
                      "--json-file", "/dev/stdout", "--junit", "/dev/stderr"});
    EXPECT_TRUE(contains(piped.standardOutput, "<testsuites")) << piped.standardOutput;
    EXPECT_TRUE(contains(piped.standardOutput, "\nexit 0\n")) << piped.standardOutput;
}

// A log whose last line has no line end, as another writer may leave it:
// the report still gets a line of its own, and that line stays as it was.
// A half line at the end, a JSON object never closed, as a writer killed in
// its midst left it, is cut off. A log this user may only write is added to
// all the same.
TEST_F(BoardCheckProgram, TheLogGetsALineOfItsOwn) {
    struct Case {
        const char *name;
        std::string earlier;
        std::string kept;  // what comes before the report
        bool writeOnly;
    };
    const Case cases[] = {
        {"a last line without its end", "{\"x\": 1}", "{\"x\": 1}\n", false},
        {"a whole line with braces in its strings and no end", "{\"x\": \"{[\\\"\"}",
         "{\"x\": \"{[\\\"\"}\n", false},
        {"text of another kind without its end", "done", "done\n", false},
        {"a half line", "{\"x\": 1}\n{\"x\": 2, \"y\": [", "{\"x\": 1}\n", false},
        {"a half line that ends in a brace", "{\"x\": 1}\n{\"x\": {\"y\": 2}", "{\"x\": 1}\n",
         false},
        {"a half line that ends in a string's brace", "{\"x\": \"}", "", false},
        {"a half line that ends in an escaped quote", "{\"x\": 1}\n{\"x\": \"\\\"}", "{\"x\": 1}\n",
         false},
        {"a half line over several reads", "{\"x\": 1}\n{\"x\": \"" + std::string(9000, 'a'),
         "{\"x\": 1}\n", false},
        {"a whole last line", "{\"x\": 1}\n", "{\"x\": 1}\n", false},
        {"an empty log", "", "", false},
        {"a log that may only be written", "{\"x\": 1}\n", "{\"x\": 1}\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const run::TempDir folder;
        const std::string log = folder.path + "/station.jsonl";
        std::ofstream(log, std::ios::binary) << c.earlier;
        if (c.writeOnly) {
            ASSERT_EQ(chmod(log.c_str(), 0200), 0);
        }
        const run::Result result =
            run::program(kProgram, {}, run::Terminal::None, {"--json", "--append", log});
        ASSERT_EQ(chmod(log.c_str(), 0600), 0);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_EQ(readFile(log), c.kept + result.standardOutput);
    }
}

// A report path of up to 4095 bytes, the longest the system takes, is
// written: the new file is made in the folder by its name alone, so that
// the longer name it has while it is written fits too.
TEST_F(BoardCheckProgram, AReportPathNearTheLongestIsWritten) {
    for (const std::size_t length : {4088U, 4091U, 4095U}) {
        SCOPED_TRACE(length);
        const run::TempDir folder;
        // Folders of 200 letters, then one that leaves a name of 100.
        std::string deep = folder.path;
        for (std::size_t room = length - 101 - deep.size(); room > 0;) {
            const std::size_t letters = room > 202 ? 200 : room - 1;
            deep += "/" + std::string(letters, 'd');
            room -= letters + 1;
        }
        std::filesystem::create_directories(deep);
        const std::string path = deep + "/" + std::string(100, 'r');
        ASSERT_EQ(path.size(), length);
        const run::Result result =
            run::program(kProgram, {}, run::Terminal::None, {"--json", "--json-file", path});
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_EQ(result.standardError, "");
        EXPECT_EQ(readFile(path), result.standardOutput);
        EXPECT_EQ(folderEntries(deep).size(), 1U) << "no temporary file stays";
    }
}

// New files that killed writers left in the report's folder, of this
// program's pattern, are removed by the next run; one whose writer still
// lives (its lock held) stays, and so does every other name.
TEST_F(BoardCheckProgram, LeftoversOfKilledWritersAreRemoved) {
    const std::string folder = work.path + "/reports";
    std::filesystem::create_directories(folder);
    const std::vector<std::string> left = {".r.json.board-check-Ab12Cd",
                                           ".other.xml.board-check-000000"};
    const std::vector<std::string> kept = {
        ".r.json.board-check-Held01",  // its writer lives
        "r.json.board-check-Ab12Cd",   // not hidden
        ".r.json.board-check-Ab12C",   // five letters
        ".r.json.board-check-Ab12C_",  // not a letter
        ".r.json.Ab12Cd",              // another program's pattern
        "notes.txt",
    };
    for (const std::string &name : left) {
        std::ofstream(folder + "/" + name) << "{\"half";
    }
    for (const std::string &name : kept) {
        std::ofstream(folder + "/" + name) << "kept";
    }
    const int held = open((folder + "/" + kept[0]).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const run::Result result =
        run::program(kProgram, {}, run::Terminal::None, {"--json-file", folder + "/r.json"});
    close(held);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    std::vector<std::string> expected = kept;
    expected.emplace_back("r.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(folder), expected);
    for (const std::string &name : kept) {
        EXPECT_EQ(readFile(folder + "/" + name), "kept") << name;
    }
}

// A line over 4 kB goes out in one write: a run killed right after its
// first write to the log leaves its whole line (a stream wrote 4 kB at a
// time, and left half a line). The report names a driver library deep in
// folders, for a long line.
TEST_F(BoardCheckProgram, ARunKilledAfterItsFirstWriteToTheLogLeavesAWholeLine) {
    std::string deep = work.path;
    for (int level = 0; level < 17; ++level) {
        deep += "/" + std::string(200, 'd');
    }
    std::filesystem::create_directories(deep);
    std::filesystem::copy_file(kFakeLibraryDir + "/libcbw32.so", deep + "/libcbw32.so");
    const std::string log = work.path + "/station.jsonl";
    std::ofstream(log, std::ios::binary) << "{\"x\": 1}\n";
    const run::Result killed = run::program(kProgram,
                                            preloading({{"LD_LIBRARY_PATH", deep},
                                                        {"LD_PRELOAD", WRITE_COUNTER},
                                                        {"WRITE_COUNTER_KILL_AFTER", log}}),
                                            run::Terminal::None, {"--append", log});
    EXPECT_EQ(killed.exitStatus, -1) << "not killed: " << killed.standardError;
    const std::string kept = readFile(log);
    ASSERT_GT(kept.size(), 4096U + 10U) << kept;
    EXPECT_EQ(kept.rfind("{\"x\": 1}\n{\"format\": ", 0), 0U) << kept.substr(0, 100);
    EXPECT_TRUE(contains(kept, "\"library\": \"" + deep + "/libcbw32.so\"")) << "a long line";
    EXPECT_EQ(kept.substr(kept.size() - 3), "]}\n") << "whole";
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 2);
}

// Runs appending at once each leave their line whole: one board a run, as
// a station with several boards would have it (the lock keeps one program
// a board). Only board 0 answers; the others' reports are errors.
TEST_F(BoardCheckProgram, RunsAppendingAtOnceLeaveEveryLineWhole) {
    constexpr int kRuns = 16;
    const std::string log = work.path + "/station.jsonl";
    std::vector<pid_t> children;
    for (int i = 0; i < kRuns; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            const std::string serial = "unit-" + std::to_string(i);
            const std::string board = std::to_string(i);
            setenv("DIO_LOCK_DIR", work.path.c_str(), 1);
            execl(kProgram.c_str(), kProgram.c_str(), "all", "--repeat", "50", "--board",
                  board.c_str(), "--serial", serial.c_str(), "--append", log.c_str(),
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        children.push_back(child);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (i == 0 ? 0 : 1)) << i;
    }
    std::ifstream in(log);
    std::vector<bool> seen(kRuns, false);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        std::smatch serial;
        ASSERT_TRUE(
            std::regex_match(line, serial,
                             std::regex(R"re(\{"format": [^{]*"serial": "unit-([0-9]+)", )re"
                                        R"re(.*"name": "digital", .*\}\]\})re")))
            << line;
        EXPECT_EQ(line.find("\"format\"", 2), std::string::npos) << "two lines in one: " << line;
        seen[static_cast<std::size_t>(std::stoi(serial[1].str()))] = true;
    }
    EXPECT_EQ(lines, kRuns);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kRuns);
}

// A pipe whose reader went away, as standard output or standard error: the
// write fails as any other, with its exit status, and the program is not
// ended by SIGPIPE (the usage and the version came before the run set it
// aside).
TEST_F(BoardCheckProgram, AStreamWhoseReaderWentAwayIsAFailedWrite) {
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        int stream;  // the one given the pipe
        int exitStatus;
        const char *error;  // standard error, when it is not the pipe
    };
    const Case cases[] = {
        {"the usage", {"--help"}, STDOUT_FILENO, 1, "board-check: could not write the usage\n"},
        {"the version",
         {"--version"},
         STDOUT_FILENO,
         1,
         "board-check: could not write the version\n"},
        {"the report", {"--json"}, STDOUT_FILENO, 1, "board-check: could not write the report\n"},
        {"a usage error's line", {"--bogus"}, STDERR_FILENO, 2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string errors = work.path + "/stderr.txt";
        std::array<int, 2> ends{};
        ASSERT_EQ(pipe(ends.data()), 0);
        close(ends[0]);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            signal(SIGPIPE, SIG_DFL);  // as a shell starts a program
            const int null = open("/dev/null", O_WRONLY);
            const int error = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(c.stream == STDOUT_FILENO ? ends[1] : null, STDOUT_FILENO);
            dup2(c.stream == STDERR_FILENO ? ends[1] : error, STDERR_FILENO);
            setenv("DIO_LOCK_DIR", work.path.c_str(), 1);
            std::vector<char *> argv{const_cast<char *>(kProgram.c_str())};
            for (const std::string &argument : c.arguments) {
                argv.push_back(const_cast<char *>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(kProgram.c_str(), argv.data());
            _exit(127);
        }
        close(ends[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
        if (c.error != nullptr) {
            EXPECT_EQ(readFile(errors), c.error);
        }
    }
}

// A report written into a pipe that its reader keeps full: one Ctrl-C ends
// the wait, with one line and exit 1, whether the stop came before any of it
// went out or after a part (a stream had waited again for each of its
// pieces, and the rest after a part was written again, a Ctrl-C for each).
TEST_F(BoardCheckProgram, OneStopEndsAReportWaitingOnAFullPipe) {
    struct Case {
        const char *name;
        std::size_t room;  // what the pipe takes of the report before it waits
    };
    const Case cases[] = {{"a full pipe", 0}, {"room for a part of it", 4096}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        static_cast<void>(std::remove(logPath.c_str()));
        const std::string pipe = work.path + "/report.pipe";
        const std::string errors = work.path + "/stderr.txt";
        static_cast<void>(std::remove(pipe.c_str()));
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        // Both ends held here, full, then read for the room the case gives.
        const int held = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(held, 0);
        const std::string block(4096, 'x');
        while (write(held, block.data(), block.size()) > 0) {
        }
        std::string taken(c.room, '\0');
        ASSERT_EQ(read(held, taken.data(), taken.size()), static_cast<ssize_t>(c.room));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            const int error = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(error, STDERR_FILENO);
            setenv("DIO_LOCK_DIR", work.path.c_str(), 1);
            setenv("LD_LIBRARY_PATH", kFakeLibraryDir.c_str(), 1);
            setenv("FAKE_CBW32_LOG", logPath.c_str(), 1);
            execl(kProgram.c_str(), kProgram.c_str(), "--html", pipe.c_str(),
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        // Its checks done and the board at rest, it sleeps: on the pipe, with
        // the room filled.
        const std::string state = "/proc/" + std::to_string(child) + "/stat";
        bool waiting = false;
        bool ended = false;
        int status = 0;
        for (int wait = 0; wait < 10000 && !waiting && !ended; ++wait) {
            ended = waitpid(child, &status, WNOHANG) == child;
            std::ifstream in(state);
            std::string fields;
            std::getline(in, fields);
            const std::size_t name = fields.rfind(") ");
            int unread = 0;
            waiting = name != std::string::npos && fields.compare(name + 2, 1, "S") == 0 &&
                      readLog(logPath).size() == 40 && ioctl(held, FIONREAD, &unread) == 0 &&
                      unread == 16 * 4096;
            usleep(1000);
        }
        EXPECT_TRUE(waiting) << "it never waited on the pipe";
        if (waiting) {
            EXPECT_EQ(kill(child, SIGINT), 0);
            for (int wait = 0; wait < 10000 && !ended; ++wait) {
                ended = waitpid(child, &status, WNOHANG) == child;
                usleep(1000);
            }
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        close(held);
        EXPECT_TRUE(ended) << "one Ctrl-C did not end the wait";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(readFile(errors), "board-check: could not write the HTML record to " + pipe +
                                        ": Interrupted system call\n");
        const std::vector<std::string> calls = readLog(logPath);
        ASSERT_GE(calls.size(), 3U);
        EXPECT_EQ(calls[calls.size() - 3], "cbDConfigPort 0 11 2") << "the board is at rest";
    }
}

// A log's lock held by another: the run says after a second that it waits,
// and gives up after DIO_APPEND_TIMEOUT seconds (30 unless set) with exit 1;
// a lock freed in time is taken, the line added.
TEST_F(BoardCheckProgram, AppendingSaysItWaitsAndGivesUpInTime) {
    struct Case {
        const char *name;
        int heldMs;  // how long another holds the lock; -1: all the time
        int exitStatus;
        bool added;
    };
    const Case cases[] = {
        {"held all the time", -1, 1, false},
        {"freed after 1.5 s", 1500, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const run::TempDir folder;
        const std::string log = folder.path + "/station.jsonl";
        const int held = open(log.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        pid_t holder = -1;
        if (c.heldMs >= 0) {
            // The lock goes with the holder, which ends after heldMs.
            holder = fork();
            ASSERT_GE(holder, 0);
            if (holder == 0) {
                usleep(static_cast<useconds_t>(c.heldMs) * 1000U);
                _exit(0);
            }
            close(held);
        }
        const auto start = std::chrono::steady_clock::now();
        const run::Result result = run::program(kProgram, {{"DIO_APPEND_TIMEOUT", "2"}},
                                                run::Terminal::None, {"--json", "--append", log});
        const auto waited = std::chrono::steady_clock::now() - start;
        if (holder > 0) {
            waitpid(holder, nullptr, 0);
        } else {
            close(held);
        }
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        std::string expected =
            "board-check: another program holds the lock of " + log + "; waiting up to 2 s\n";
        if (!c.added) {
            expected += "board-check: could not add the report to " + log +
                        ": another program held its lock for 2 s\n";
            EXPECT_GE(waited, std::chrono::seconds(2));
            EXPECT_LT(waited, std::chrono::seconds(5));
        }
        EXPECT_EQ(result.standardError, expected);
        EXPECT_EQ(readFile(log), c.added ? result.standardOutput : "");
    }
}

// DIO_APPEND_TIMEOUT is a whole number of seconds, 1 to 3600, written as
// the options' numbers are; any other value is refused before any call.
TEST_F(BoardCheckProgram, ABadAppendTimeoutIsRefused) {
    for (const char *value : {"0", "030", "3601", "2s", "", "-1", "99999999999"}) {
        SCOPED_TRACE(value);
        const std::string log = work.path + "/station.jsonl";
        const run::Result result = run::program(kProgram, withFake({{"DIO_APPEND_TIMEOUT", value}}),
                                                run::Terminal::None, {"--append", log});
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.standardError,
                  std::string("board-check: DIO_APPEND_TIMEOUT must be a whole number of seconds "
                              "from 1 to 3600, not \"") +
                      value + "\"\n");
        EXPECT_TRUE(readLog(logPath).empty()) << "no library call";
        EXPECT_FALSE(std::filesystem::exists(log));
    }
    const run::Result good =
        run::program(kProgram, {{"DIO_APPEND_TIMEOUT", "3600"}}, run::Terminal::None,
                     {"--append", work.path + "/station.jsonl"});
    EXPECT_EQ(good.exitStatus, 0) << good.standardError;
}

// A run adds its line under the log's lock: while another holds it, the
// run waits, as the system's list of locks shows.
TEST_F(BoardCheckProgram, AppendingWaitsForTheLogsLock) {
    const std::string log = work.path + "/station.jsonl";
    const int held = open(log.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        setenv("DIO_LOCK_DIR", work.path.c_str(), 1);
        execl(kProgram.c_str(), kProgram.c_str(), "--append", log.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    const std::string waiter = "-> FLOCK  ADVISORY  WRITE " + std::to_string(child) + " ";
    bool waiting = false;
    bool ended = false;
    int status = 0;
    while (!waiting && !ended) {
        ended = waitpid(child, &status, WNOHANG) == child;
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);) {
            waiting = waiting || line.find(waiter) != std::string::npos;
        }
        usleep(1000);
    }
    EXPECT_TRUE(waiting) << "the line was added without the log's lock";
    EXPECT_EQ(std::filesystem::file_size(log), 0U);
    ASSERT_EQ(flock(held, LOCK_UN), 0);
    close(held);
    if (!ended) {
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(log);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    EXPECT_EQ(lines, 1);
}

}  // namespace

namespace {

struct FailedCall {
    const char *check;
    const char *call;   // FAKE_CBW32_FAIL: the call that fails
    const char *named;  // what the text says of it
};

// Each kind of call named with its arguments, as the recording library's
// log shows that call (its line, in the comment).
const FailedCall kFailedCalls[] = {
    {"digital", "1", "cbDConfigPort(board 0, port A, input) returned 5"},   // 0 10 2
    {"digital", "4", "cbDConfigPort(board 0, port A, output) returned 5"},  // 0 10 1
    {"digital", "5", "cbDOut(board 0, port A, 0xFF) returned 5"},           // 0 10 255
    {"digital", "8", "cbDIn(board 0, port B) returned 5"},                  // 0 11
    {"digital", "9", "cbDOut(board 0, port A, 0x95) returned 5"},           // 0 10 149
    {"counter", "5", "cbCClear(board 0, counter 0) returned 5"},            // 0 0
    {"counter", "6", "cbCIn32(board 0, counter 0) returned 5"},             // 0 0
    {"analog", "2", "cbAOut(board 0, channel 1, 32768) returned 5"},        // 0 1 0 32768
    {"analog", "4", "cbAIn(board 0, channel 1) returned 5"},                // 0 1 1
};

TEST_F(BoardCheckProgram, ALibraryErrorNamesTheCallAndItsArguments) {
    for (const FailedCall &c : kFailedCalls) {
        SCOPED_TRACE(std::string(c.check) + " call " + c.call);
        const run::Result text = run::program(kProgram, withFake({{"FAKE_CBW32_FAIL", c.call}}),
                                              run::Terminal::None, {c.check});
        EXPECT_EQ(text.exitStatus, 1);
        EXPECT_TRUE(std::regex_search(text.standardOutput,
                                      std::regex(std::string("\\n") + c.check +
                                                 ": ERROR after [0-9]+ calls in [0-9.]+ ms: ")))
            << text.standardOutput;
        EXPECT_TRUE(contains(text.standardOutput, std::string(" ms: ") + c.named + "\n"))
            << text.standardOutput;
        const run::Result json = run::program(kProgram, withFake({{"FAKE_CBW32_FAIL", c.call}}),
                                              run::Terminal::None, {c.check, "--json"});
        const std::string call =
            std::string(c.named).substr(0, std::string(c.named).find(" returned"));
        EXPECT_TRUE(contains(json.standardOutput, "\"status\": 5, \"call\": \"" + call + "\", "))
            << json.standardOutput;
        EXPECT_FALSE(contains(json.standardOutput, "status_name")) << "not the simulated board";
    }
}

// The simulated board's code is named as well.
TEST_F(BoardCheckProgram, TheSimulatedBoardsCodeIsNamed) {
    const run::Result text = run::program(kProgram, {}, run::Terminal::None, {"--board", "3"});
    EXPECT_EQ(text.exitStatus, 1);
    EXPECT_TRUE(
        contains(text.standardOutput,
                 " ms: cbDConfigPort(board 3, port A, input) returned 1001 (SIM_BAD_BOARD)\n"))
        << text.standardOutput;
    const run::Result json =
        run::program(kProgram, {{"DIO_SIM_BOARD", "absent"}}, run::Terminal::None, {"--json"});
    EXPECT_TRUE(contains(json.standardOutput,
                         "\"status\": 1002, \"call\": \"cbDConfigPort(board 0, port A, input)\", "
                         "\"status_name\": \"SIM_NO_BOARD\""))
        << json.standardOutput;
}

}  // namespace

namespace {

// A stop at any call of `all`: every report asked for is written, the
// check in progress stopped, those before it with their results, those
// after it not run; the exit status is the signal's.
TEST_F(BoardCheckProgram, AStopAtAnyCallStillWritesEveryRecord) {
    // digital makes calls 1 to 40, counter 41 to 61, analog 62 to 83.
    const int firstCall[] = {1, 41, 62, 84};
    const int afterRest[] = {2, 0, 0};  // the digital check's undriven reads
    const char *names[] = {"digital", "counter", "analog"};
    for (int call = 1; call <= 83; ++call) {
        SCOPED_TRACE("SIGTERM during call " + std::to_string(call));
        const std::string junit = work.path + "/r.xml";
        const std::string html = work.path + "/r.html";
        const std::string log = work.path + "/log.jsonl";
        std::filesystem::remove(log);
        const run::Result result =
            run::program(kProgram, withFake({{"FAKE_CBW32_SIGNAL", std::to_string(call) + ":15"}}),
                         run::Terminal::None,
                         {"all", "--json", "--junit", junit, "--html", html, "--append", log});
        EXPECT_EQ(result.exitStatus, 143) << result.standardError;
        const std::string &json = result.standardOutput;
        EXPECT_EQ(readFile(log), json);
        int inProgress = 0;
        while (call >= firstCall[inProgress + 1]) {
            ++inProgress;
        }
        // The recording library reads 0xFF: a finished check found a fault,
        // which stands beside the stop.
        const std::string verdictOfRun = inProgress == 0 ? "stopped" : "fault";
        EXPECT_TRUE(contains(json, "\"passes\": 0, \"result\": \"" + verdictOfRun +
                                       "\", \"stopped\": true, \"duration_s\": "))
            << json;
        int skipped = 0;
        for (int check = 0; check < 3; ++check) {
            const std::string shown =
                std::string("{\"name\": \"") + names[check] + "\", \"result\": \"";
            const std::size_t at = json.find(shown);
            ASSERT_NE(at, std::string::npos) << names[check] << ": " << json;
            const std::string verdict = json.substr(at + shown.size(), 8);
            if (check < inProgress) {
                EXPECT_EQ(verdict.rfind("fault\"", 0), 0U) << names[check] << ": " << json;
            } else {
                EXPECT_EQ(verdict, check == inProgress ? "stopped\"" : "not-run\"")
                    << names[check] << ": " << json;
                ++skipped;
            }
        }
        const std::string xml = readFile(junit);
        // Never green: the run itself is a test in error.
        EXPECT_TRUE(contains(xml, "<testsuite name=\"board-check\" tests=\"4\" failures=\"" +
                                      std::to_string(inProgress) + "\" errors=\"1\" skipped=\"" +
                                      std::to_string(skipped) + "\""))
            << xml;
        EXPECT_TRUE(contains(xml, "<testcase name=\"run\" classname=\"board-check\" time=\""))
            << xml;
        EXPECT_TRUE(contains(xml,
                             "<error type=\"stopped\" message=\"stopped by SIGTERM after 0 of 1 "
                             "passes\">stopped by SIGTERM after 0 of 1 passes</error>"))
            << xml;
        const std::string page = readFile(html);
        EXPECT_TRUE(contains(page, inProgress == 0 ? "<span id=\"result\" class=\"stopped\">STOPPED"
                                                   : "<span id=\"result\" class=\"fault\">FAULT"));
        EXPECT_TRUE(contains(page,
                             "<th>Stopped</th><td id=\"stopped\">stopped by SIGTERM after 0 "
                             "of 1 passes</td>"));
        const std::vector<std::string> calls = readLog(logPath);
        ASSERT_GE(calls.size(), 2U);
        // The call it stopped in, then the two that put the board at rest,
        // unless it stopped in those or after them.
        const int restoreEnd = firstCall[inProgress + 1] - 1 - afterRest[inProgress];
        const int made = call <= restoreEnd - 2 ? call + 2 : std::max(call, restoreEnd);
        EXPECT_EQ(calls.size(), static_cast<std::size_t>(made));
    }
}

// A signal the moment the program catches it stands for one in its first
// millisecond: the handlers go in before anything else, so that even a
// command line with a mistake in it is answered as a stop, and since no
// report was asked for yet the stop's line is all there is.
TEST_F(BoardCheckProgram, AStopBeforeTheCommandLineIsReadLeavesTheStopLineAlone) {
    const std::string preload = SIGNAL_AT_START;
    struct Case {
        const char *name;
        int signal;
        run::Arguments arguments;
        const char *stoppedBy;
    };
    const Case cases[] = {
        {"Ctrl-C and a run with its records",
         SIGINT,
         {"all", "--json-file", "r.json", "--junit", "r.xml", "--append", "log.jsonl"},
         "SIGINT"},
        {"kill and a mistake on the command line", SIGTERM, {"--bogus"}, "SIGTERM"},
        {"a closed terminal and the usage", SIGHUP, {"--help"}, "SIGHUP"},
        {"Ctrl-\\ and hold", SIGQUIT, {"hold", "A=0x08"}, "SIGQUIT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const run::TempDir folder;
        run::Arguments arguments = c.arguments;
        for (std::string &argument : arguments) {
            if (argument == "r.json" || argument == "r.xml" || argument == "log.jsonl") {
                argument = folder.path + "/" + argument;
            }
        }
        const run::Result result = run::program(
            kProgram,
            preloading(
                withFake({{"LD_PRELOAD", preload}, {"SIGNAL_AT_START", std::to_string(c.signal)}})),
            run::Terminal::None, arguments);
        EXPECT_EQ(result.exitStatus, 128 + c.signal);
        EXPECT_EQ(result.standardError, std::string("board-check: stopped by ") + c.stoppedBy +
                                            "; no check had begun, and nothing was driven.\n");
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_TRUE(std::filesystem::is_empty(folder.path)) << "no report was asked for yet";
        EXPECT_TRUE(readLog(logPath).empty()) << "no library call";
    }
}

// A signal ignored when the program started, by nohup or by a parent that
// set SIG_IGN, stays ignored: the run goes on to its end (the recording
// library reads 0xFF everywhere, a fault). The same signal not ignored, or
// another one, stops it.
TEST_F(BoardCheckProgram, ASignalIgnoredAtTheStartStaysIgnored) {
    struct Case {
        const char *name;
        run::Arguments launcher;  // run before the program, with its arguments
        const char *signal;       // at this call
        int exitStatus;
        const char *error;
    };
    const Case cases[] = {
        {"nohup, and the terminal closes", {"nohup"}, "5:1", 3, ""},
        {"a parent that ignores Ctrl-C", {"env", "--ignore-signal=INT"}, "5:2", 3, ""},
        {"a terminal that closes without nohup",
         {"env"},
         "5:1",
         129,
         "board-check: stopped by SIGHUP; the board is at rest (ports as inputs).\n"},
        {"Ctrl-C ignored, and a kill",
         {"env", "--ignore-signal=INT"},
         "5:15",
         143,
         "board-check: stopped by SIGTERM; the board is at rest (ports as inputs).\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        static_cast<void>(std::remove(logPath.c_str()));
        run::Arguments arguments(c.launcher.begin() + 1, c.launcher.end());
        arguments.push_back(kProgram);
        const std::string launcher = "/usr/bin/" + c.launcher[0];
        const run::Result result = run::program(
            launcher, withFake({{"FAKE_CBW32_SIGNAL", c.signal}}), run::Terminal::None, arguments);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(result.standardError, c.error);
        const std::vector<std::string> calls = readLog(logPath);
        const bool whole = c.exitStatus == 3;
        EXPECT_EQ(calls.size(), whole ? 40U : 7U) << "the run's calls, or 5 and 2 at rest";
        // A whole run ends with its two undriven reads, once at rest.
        const std::size_t rest = whole ? 3 : 1;
        EXPECT_FALSE(calls.size() < rest || calls[calls.size() - rest] != "cbDConfigPort 0 11 2")
            << "at rest";
    }
}

}  // namespace

namespace {

// A power cut in a soak run, as a SIGKILL no handler sees: the record files
// hold the last checkpoint, "running" with the passes and faults so far;
// the log has no line, which comes at the end only. Each call takes 0.5 ms,
// so the kill at call 4000 comes after the first checkpoint, at 1 s.
TEST_F(BoardCheckProgram, ASoakRunKilledLeavesItsLastCheckpoint) {
    const std::string json = work.path + "/night.json";
    const std::string junit = work.path + "/night.xml";
    const std::string log = work.path + "/station.jsonl";
    const run::Result result = run::program(
        kProgram, withFake({{"FAKE_CBW32_DELAY_US", "500"}, {"FAKE_CBW32_SIGNAL", "4000:9"}}),
        run::Terminal::None,
        {"digital", "--for", "1h", "--checkpoint", "1s", "--json-file", json, "--junit", junit,
         "--append", log});
    EXPECT_EQ(result.exitStatus, -1) << "killed, with no exit of its own";
    const std::string record = readFile(json);
    EXPECT_TRUE(contains(record, "\"for_seconds\": 3600, \"until_fault\": false, \"passes\": "))
        << record;
    EXPECT_TRUE(contains(record, ", \"result\": \"running\", ")) << record;
    EXPECT_FALSE(contains(record, "\"passes\": 0, ")) << record;
    EXPECT_TRUE(contains(record, "{\"kind\": \"nothing-driven\", ")) << "the faults so far";
    EXPECT_TRUE(contains(readFile(junit), "<error type=\"running\" message=\"running: "));
    EXPECT_FALSE(std::filesystem::exists(log)) << readFile(log);
}

}  // namespace
