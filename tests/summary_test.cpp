// board-check summary's figures over small logs whose figures are worked
// out by hand in the comments. Built once for each JSON reader, so that
// both read the same lines the same way.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "own_file.h"
#include "summary.h"

namespace {

using summary::By;
using summary::Figures;
using summary::Tally;

// A file of the test's own with `text` in it, read from its start; the
// caller closes it and removes `path`.
std::FILE *fileOf(const std::string &text, std::string &path) {
    // The path comes back through `path`, which the caller needs to remove the file afterwards.
    std::FILE *file = ownFile(path);
    if (file == nullptr) {
        return nullptr;
    }
    // Written by its size and not as a C string, so that a text with a NUL byte in it, as one of
    // the bad lines has, arrives whole.
    static_cast<void>(std::fwrite(text.data(), 1, text.size(), file));
    // Besides going back to the start, this is the repositioning that C requires between writing a
    // stream and reading it.
    std::rewind(file);
    return file;
}

// Reads each text as a file named a.jsonl, b.jsonl, ...
void read(Tally &tally, std::initializer_list<std::string> files) {
    for (const std::string &text : files) {
        // The index is taken before the name is added, so it is the new name's place in
        // tally.files. Bad lines keep this index and not the name. A tally that already has files
        // goes on with the next letter.
        const int index = static_cast<int>(tally.files.size());
        tally.files.push_back(std::string(1, static_cast<char>('a' + index)) + ".jsonl");
        std::string path;
        std::FILE *file = fileOf(text, path);
        // A failed ASSERT leaves this helper but not the test that called it, which would go on
        // with fewer files read.
        ASSERT_NE(file, nullptr);
        // Bad lines do not make readStream return false: tests below send broken logs through here
        // and still expect true.
        EXPECT_TRUE(summary::readStream(tally, file, index));
        static_cast<void>(std::fclose(file));
        static_cast<void>(std::remove(path.c_str()));
    }
}

// A record as board-check writes it, format 2 or 3, with the members that
// matter here; `checks` is the checks array's inside.
std::string record(const char *serial, const char *started, const char *result, double duration,
                   const std::string &checks, const char *extra = "", int format = 3) {
    // The serial is put between quotes without escaping, so tests must pass plain text; a null
    // pointer becomes JSON null, a record without a serial.
    std::string serialJson = serial == nullptr ? "null" : "\"" + std::string(serial) + "\"";
    std::array<char, 64> seconds{};
    static_cast<void>(std::snprintf(seconds.data(), seconds.size(), "%.6f", duration));
    // `extra` is placed right after "repeat", so it must open with a comma and a space. The line
    // ends with \n, so records added together form a log.
    return "{\"format\": " + std::to_string(format) + ", \"version\": \"1.0.0\", \"started\": \"" +
           started + "\", \"serial\": " + serialJson +
           ", \"station\": \"st-1\", \"operator\": null, \"board\": 0, \"library\": null, "
           "\"simulated\": true, \"repeat\": 1" +
           extra + ", \"result\": \"" + result + "\", \"duration_s\": " + seconds.data() +
           ", \"checks\": [" + checks + "]}\n";
}

// The readings are always the good ones, whatever faults are given: the summary's figures come
// from the results and the faults.
std::string digital(const char *result, const std::string &faults, const char *extra = "") {
    return std::string("{\"name\": \"digital\", \"result\": \"") + result +
           "\", \"calls\": 36, \"duration_s\": 0.000100" + extra + ", \"faults\": [" + faults +
           "], \"readings\": [{\"passes\": 1, \"driven\": [0, 75, 149, 38, 56, 192, 255], "
           "\"a_to_b\": [0, 75, 149, 38, 56, 192, 255], \"b_to_a\": [0, 75, 149, 38, 56, 192, "
           "255]}]}";
}

// Takes twice the digital check's time, 0.0002 s, which the test by check uses to tell a check's
// own time from the run's.
std::string counter(const char *result, const std::string &faults) {
    return std::string("{\"name\": \"counter\", \"result\": \"") + result +
           "\", \"calls\": 21, \"duration_s\": 0.000200, \"faults\": [" + faults + "]}";
}

const std::string kStuck3 =
    "{\"kind\": \"stuck-low\", \"wires\": [3], \"direction\": \"both\", \"causes\": "
    "[\"line-a-stuck\", \"line-b-stuck\", \"wire-open\"], \"passes\": 1, \"text\": \"...\"}";
// The same fault as above without "wire-open" among its causes. It must get a row of its own, as
// its words differ: "stuck low" and not "stuck low or open".
const std::string kStuck3Lines =
    "{\"kind\": \"stuck-low\", \"wires\": [3], \"direction\": \"both\", \"causes\": "
    "[\"line-a-stuck\", \"line-b-stuck\"], \"passes\": 1, \"text\": \"...\"}";
const std::string kShort12 =
    "{\"kind\": \"short\", \"wires\": [1, 2], \"direction\": \"both\", \"settle\": [\"low\"], "
    "\"passes\": 1, \"text\": \"Wires 1 and 2 are shorted together.\"}";
// The count is a parameter so that tests can show that miscounts of 0 and of 3 fall under the same
// key.
std::string miscount(int counted) {
    return "{\"kind\": \"counter-miscount\", \"expected\": 5, \"counted\": " +
           std::to_string(counted) + ", \"passes\": 1, \"text\": \"...\"}";
}

// The line wire of faults as the figures name them, most first.
std::vector<std::string> pareto(const Tally &tally, const Figures &f) {
    // Keeps the order of f.faults, so comparing the result also tests the sorting. A row holds an
    // index into the tally's keys, which is why the tally is needed beside the figures.
    std::vector<std::string> rows;
    for (const summary::FaultRow &row : f.faults) {
        rows.push_back(summary::faultText(tally.keys[row.key]) + ": " + std::to_string(row.units));
    }
    return rows;
}

// What a summary writer writes of `tally`; "" when no file could be made.
std::string writtenBy(void (*write)(std::FILE *, Tally &), Tally &tally) {
    std::string path;
    std::FILE *file = ownFile(path);
    if (file == nullptr) {
        return "";
    }
    // The writers take the tally by non-const reference, so it is passed through as such and not
    // copied.
    write(file, tally);
    // Read back before the file is closed and removed. An empty string can also mean that no file
    // could be made.
    std::string text = readBack(file);
    static_cast<void>(std::fclose(file));
    static_cast<void>(std::remove(path.c_str()));
    return text;
}

std::string jsonOf(Tally &tally) { return writtenBy(summary::writeJson, tally); }

std::string textOf(Tally &tally) { return writtenBy(summary::writeText, tally); }

// Two logs, out of order in time and in file:
//   a:1 SN-1 05s fault (stuck 3)     a:2 SN-2 01s pass       a:3 SN-1 09s pass
//   a:4 (no serial) 02s error        a:5 SN-3 03s stopped, saw a short: a fault
//   a:6 SN-4 04s stopped, no fault
//   b:1 SN-3 00s pass                b:2 SN-2 01s fault (miscount), after a:2
//   b:3 watch  b:4 running  b:5 refused by the lock: set apart
// SN-1: fault then pass; SN-2: pass then fault; SN-3: pass then fault;
// SN-4: stopped. Yield: SN-1 alone, 1 of 4; first pass: SN-2, SN-3, 2 of 4.
// Retests: 7 serialized records less 4 units, 3.
// Run times 0.1 to 0.9 s: sorted .1 .2 .3 .4 .5 .6 .7 .9; median at rank 4
// (0.4), the 95th at rank ceil(7.6) = 8 (0.9).
Tally mixedLogs(summary::Settings settings = {}) {
    Tally tally;
    // The settings go in before anything is read, since dates and groups apply to records as they
    // arrive.
    tally.settings = settings;
    // Two strings, so two files: records joined by + are lines of one file, and the comma after
    // SN-4's record starts the second. The three records to be set apart carry a serial of their
    // own, SN-5, and 99 seconds, so counting one by mistake would change the units and the run
    // times.
    read(tally,
         {record("SN-1", "2026-12-20T10:00:05Z", "fault", 0.5, digital("fault", kStuck3)) +
              record("SN-2", "2026-12-20T10:00:01Z", "pass", 0.1, digital("pass", "")) +
              record("SN-1", "2026-12-20T10:00:09Z", "pass", 0.3, digital("pass", "")) +
              record(nullptr, "2026-12-20T10:00:02Z", "error", 0.2, "", ", \"error\": \"x\"") +
              record("SN-3", "2026-12-20T10:00:03Z", "stopped", 0.9, digital("stopped", kShort12),
                     "", 2) +
              record("SN-4", "2026-12-20T10:00:04Z", "stopped", 0.4, digital("stopped", "")),
          record("SN-3", "2026-12-20T10:00:00Z", "pass", 0.6, digital("pass", "")) +
              record("SN-2", "2026-12-20T10:00:01Z", "fault", 0.7,
                     digital("pass", "") + ", " + counter("fault", miscount(0))) +
              record("SN-5", "2026-12-20T10:00:00Z", "pass", 99.0, digital("pass", ""),
                     ", \"mode\": \"watch\", \"cycles\": 3") +
              record("SN-5", "2026-12-20T10:00:00Z", "running", 99.0, digital("pass", "")) +
              record("SN-5", "2026-12-20T10:00:00Z", "error", 99.0, "",
                     ", \"error\": \"board 0 is in use by another program (process 42)\"")});
    return tally;
}

TEST(Summary, YieldsRetestsResultsAndRunTimesOverMixedLogs) {
    Tally tally = mixedLogs();
    // Every record read, the 8 tests and the 3 set apart.
    EXPECT_EQ(tally.records, 11);
    EXPECT_EQ(tally.setApart.watch, 1);
    EXPECT_EQ(tally.setApart.running, 1);
    // A refused run also has the result "error". It is told apart from a:4, whose error is "x" and
    // which counts as a test.
    EXPECT_EQ(tally.setApart.refused, 1);
    EXPECT_EQ(tally.setApart.guide, 0);
    EXPECT_EQ(tally.badLines, 0);
    const Figures f = summary::figures(tally, tally.whole);
    EXPECT_EQ(f.records, 8);
    EXPECT_EQ(f.units, 4);
    EXPECT_EQ(f.unserialized, 1);
    EXPECT_EQ(f.passedLast, 1);
    EXPECT_EQ(f.passedFirst, 2);
    EXPECT_EQ(f.retests, 3);
    // In the order pass, fault, error, stopped. The passes are a:2, a:3 and b:1; the faults are
    // a:1, a:5, which was stopped after seeing a short, and b:2.
    EXPECT_EQ(f.results, (summary::Results{3, 3, 1, 1}));
    EXPECT_EQ(f.runTimes, 8);
    EXPECT_DOUBLE_EQ(f.medianS, 0.4);
    EXPECT_DOUBLE_EQ(f.p95S, 0.9);
    // SN-1 is among the faulty units although it passed in the end: one fault in any of its tests
    // is enough.
    EXPECT_EQ(f.faultyUnits, 3);
    // Each fault has one unit, and the tie is broken by the words: "counter" before "wire", and
    // "wire 3" before "wires" as a space sorts before an s. Sorting by kind would put the short
    // before the stuck wire.
    EXPECT_EQ(pareto(tally, f),
              (std::vector<std::string>{"counter miscounts: 1", "wire 3 stuck low or open: 1",
                                        "wires 1 and 2 shorted: 1"}));
}

TEST(Summary, TextSaysTheFiguresInWords) {
    Tally tally = mixedLogs();
    // The whole text is compared, so a change of wording or of order shows here. Yields are shares
    // of the 4 units, while the faults' percentages are shares of the 3 faulty ones: 1 of 3 is
    // 33%.
    EXPECT_EQ(textOf(tally),
              "records read: 11\n"
              "set apart: 3 (1 watch, 0 guide, 1 refused by the lock, 1 running)\n"
              "tests of units: 8\n"
              "units: 4, and 1 record without a serial\n"
              "yield: 1 of 4 units (25.0%)\n"
              "first-pass yield: 2 of 4 units (50.0%)\n"
              "retests: 3\n"
              "results: 3 pass, 3 fault, 1 error, 1 stopped\n"
              "run time: median 400.0 ms, 95th percentile 900.0 ms\n"
              "faults, most first, in 3 faulty units:\n"
              "  counter miscounts: 1 unit (33%)\n"
              "  wire 3 stuck low or open: 1 unit (33%)\n"
              "  wires 1 and 2 shorted: 1 unit (33%)\n");
}

// Read back by a JSON library, member by member.
TEST(Summary, JsonHoldsTheSameFigures) {
    Tally tally = mixedLogs();
    std::string text = jsonOf(tally);
    rapidjson::Document json;
    json.Parse(text.c_str());
    // Stops the test when the text does not parse, since looking up members in such a document
    // would fail on an assertion of the library.
    ASSERT_FALSE(json.HasParseError()) << text;
    EXPECT_EQ(json["records"].GetInt(), 11);
    EXPECT_EQ(json["tests"].GetInt(), 8);
    EXPECT_EQ(json["units"].GetInt(), 4);
    EXPECT_EQ(json["unserialized"].GetInt(), 1);
    EXPECT_EQ(json["set_apart"]["watch"].GetInt(), 1);
    EXPECT_EQ(json["set_apart"]["refused"].GetInt(), 1);
    EXPECT_EQ(json["set_apart"]["running"].GetInt(), 1);
    EXPECT_EQ(json["yield"]["passed"].GetInt(), 1);
    EXPECT_DOUBLE_EQ(json["yield"]["share"].GetDouble(), 0.25);
    EXPECT_EQ(json["first_pass_yield"]["passed"].GetInt(), 2);
    EXPECT_DOUBLE_EQ(json["first_pass_yield"]["share"].GetDouble(), 0.5);
    EXPECT_EQ(json["retests"].GetInt(), 3);
    EXPECT_EQ(json["results"]["pass"].GetInt(), 3);
    EXPECT_EQ(json["results"]["fault"].GetInt(), 3);
    EXPECT_EQ(json["results"]["error"].GetInt(), 1);
    EXPECT_EQ(json["results"]["stopped"].GetInt(), 1);
    // Run times are in seconds here and in milliseconds in the text.
    EXPECT_DOUBLE_EQ(json["run_time_s"]["median"].GetDouble(), 0.4);
    EXPECT_DOUBLE_EQ(json["run_time_s"]["p95"].GetDouble(), 0.9);
    EXPECT_EQ(json["faulty_units"].GetInt(), 3);
    const auto &faults = json["faults"];
    // Asserted before the rows are indexed, as an index past the end is not caught as a failed
    // expectation.
    ASSERT_EQ(faults.Size(), 3U);
    EXPECT_STREQ(faults[0]["kind"].GetString(), "counter-miscount");
    // A counter fault has no wires, so the member is left out, but "causes" is still there as an
    // empty array.
    EXPECT_FALSE(faults[0].HasMember("wires"));
    EXPECT_EQ(faults[0]["causes"].Size(), 0U);
    EXPECT_STREQ(faults[1]["kind"].GetString(), "stuck-low");
    ASSERT_EQ(faults[1]["wires"].Size(), 1U);
    EXPECT_EQ(faults[1]["wires"][0].GetInt(), 3);
    ASSERT_EQ(faults[1]["causes"].Size(), 3U);
    EXPECT_STREQ(faults[1]["causes"][2].GetString(), "wire-open");
    EXPECT_EQ(faults[1]["units"].GetInt(), 1);
    // Shares are written to four decimal places, so 1 of 3 faulty units reads back as exactly
    // 0.3333.
    EXPECT_DOUBLE_EQ(faults[1]["share"].GetDouble(), 0.3333);
    EXPECT_STREQ(faults[2]["kind"].GetString(), "short");
    EXPECT_EQ(json["bad_lines"].GetInt(), 0);
    EXPECT_EQ(json["bad"].Size(), 0U);
    // Groups are written when a grouping is asked for, and the settings here name none.
    EXPECT_FALSE(json.HasMember("groups"));
}

// A unit counts once under a fault it had in several records; ambiguous
// results are keyed by every wire of their alternatives, counter faults by
// kind alone, analog ones by channel; shares are of the 7 faulty units.
TEST(Summary, ParetoCountsUnitsUnderTheirKeys) {
    // Two alternatives: wire 1 stuck, or wires 1 and 2 shorted with wire 2 stuck. Their wires
    // together are 1 and 2, which become the key; the kinds inside do not show in it.
    const std::string ambiguous =
        "{\"kind\": \"ambiguous\", \"alternatives\": [[{\"kind\": \"stuck-low\", \"wires\": [1], "
        "\"direction\": \"both\", \"causes\": [\"line-a-stuck\"], \"text\": \"...\"}], "
        "[{\"kind\": \"short\", \"wires\": [1, 2], \"direction\": \"both\", \"text\": \"...\"}, "
        "{\"kind\": \"stuck-low\", \"wires\": [2], \"direction\": \"both\", \"text\": \"...\"}]], "
        "\"passes\": 1, \"text\": \"...\"}";
    // The error is written both in the channel's entry and in the fault. The two units that use
    // this differ widely, 30.5 and 499.9 mV, yet must share the row of channel 1.
    auto analog = [](double error) {
        return "{\"name\": \"analog\", \"result\": \"fault\", \"calls\": 22, \"duration_s\": "
               "0.1, \"tolerance_mv\": 20.000, \"channels\": [{\"channel\": 0, "
               "\"worst_error_mv\": null}, {\"channel\": 1, \"worst_error_mv\": " +
               std::to_string(error) +
               "}], \"faults\": [{\"kind\": \"analog-error\", \"channel\": 1, \"error_mv\": " +
               std::to_string(error) + ", \"passes\": 1, \"text\": \"...\"}]}";
    };
    const char *t = "2026-12-20T10:00:00Z";
    Tally tally;
    // SN-1 has the same fault twice and counts once. SN-2 has two faults and counts under both, so
    // the rows add up to 8 for 7 faulty units. SN-6 passes and is in no row.
    read(tally, {record("SN-1", t, "fault", 1, digital("fault", kStuck3)) +
                 record("SN-1", t, "fault", 1, digital("fault", kStuck3)) +
                 record("SN-2", t, "fault", 1,
                        digital("fault", kStuck3) + ", " + counter("fault", miscount(0))) +
                 record("SN-3", t, "fault", 1, digital("fault", ambiguous)) +
                 record("SN-4", t, "fault", 1, counter("fault", miscount(3))) +
                 record("SN-5", t, "fault", 1, digital("fault", kStuck3Lines)) +
                 record("SN-6", t, "pass", 1, digital("pass", "")) +
                 record("SN-7", t, "fault", 1, analog(30.5)) +
                 record("SN-8", t, "fault", 1, analog(499.9))});
    const Figures f = summary::figures(tally, tally.whole);
    EXPECT_EQ(f.units, 8);
    EXPECT_EQ(f.faultyUnits, 7);
    // The three rows of 2 units come first, then the rows of 1, each set sorted by its words. Wire
    // 3 appears twice because its causes are part of the key.
    EXPECT_EQ(pareto(tally, f), (std::vector<std::string>{
                                    "analog channel 1 beyond the tolerance: 2",
                                    "counter miscounts: 2",
                                    "wire 3 stuck low or open: 2",
                                    "wire 3 stuck low: 1",
                                    "wires 1 and 2 ambiguous: 1",
                                }));
    const std::string text = textOf(tally);
    // 2 of 7 is 28.6%, shown as 29%; 1 of 7 is 14.3%, shown as 14%.
    EXPECT_NE(text.find("  wire 3 stuck low or open: 2 units (29%)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  wires 1 and 2 ambiguous: 1 unit (14%)\n"), std::string::npos) << text;

    std::string json = jsonOf(tally);
    rapidjson::Document document;
    document.Parse(json.c_str());
    ASSERT_FALSE(document.HasParseError()) << json;
    const auto &faults = document["faults"];
    ASSERT_EQ(faults.Size(), 5U);
    EXPECT_EQ(faults[0]["channel"].GetInt(), 1);
    EXPECT_FALSE(faults[0].HasMember("wires"));
    // The last row, as "wires" sorts after "wire 3" among the rows of one unit. Its wires are
    // listed in rising order.
    EXPECT_STREQ(faults[4]["kind"].GetString(), "ambiguous");
    ASSERT_EQ(faults[4]["wires"].Size(), 2U);
    EXPECT_EQ(faults[4]["wires"][0].GetInt(), 1);
    EXPECT_EQ(faults[4]["wires"][1].GetInt(), 2);
    EXPECT_EQ(faults[4]["causes"].Size(), 0U);
}

// With n values sorted, the answer is the one at rank ceil(p * n / 100), counted from 1, so it is
// always a value that was given and never one between two.
TEST(Summary, PercentilesAreNearestRank) {
    struct Case {
        std::vector<double> values;
        int p;
        double expected;
    };
    // For 5 values, p30 is rank ceil(1.5) = 2 and p40 is exactly 2, both 20. For 4 values, p75 is
    // rank 3 and p76 is ceil(3.04) = 4, which catches a rank that is rounded instead of raised. No
    // values give 0.
    const Case cases[] = {
        {{15, 20, 35, 40, 50}, 5, 15},
        {{15, 20, 35, 40, 50}, 30, 20},
        {{15, 20, 35, 40, 50}, 40, 20},
        {{50, 40, 35, 20, 15}, 50, 35},
        {{15, 20, 35, 40, 50}, 95, 50},
        {{15, 20, 35, 40, 50}, 100, 50},
        {{3, 1, 2, 4}, 50, 2},
        {{3, 1, 2, 4}, 75, 3},
        {{3, 1, 2, 4}, 76, 4},
        {{7}, 50, 7},
        {{7}, 95, 7},
        {{}, 50, 0},
    };
    for (const Case &c : cases) {
        // A copy to work on, as the table is const. Some rows are out of order on purpose: the
        // caller need not sort.
        std::vector<double> values = c.values;
        EXPECT_DOUBLE_EQ(summary::percentile(values, c.p), c.expected)
            << "p" << c.p << " of " << c.values.size() << " values";
    }
}

TEST(Summary, DatesTakeADayOrTheStartedForm) {
    // 2026-12-20T00:00:00Z is day 20807 since 1970.
    constexpr std::int64_t kDay = 20807LL * 86400;
    // Both limits are in seconds since 1970, not in milliseconds as the times of a report are.
    struct Case {
        const char *text;
        bool good;
        std::int64_t since;
        std::int64_t until;
    };
    // A bare day starts at its first second for since and ends at its last, 86399 later, for
    // until. With a time both give the same second: 12:05:58 is 43200 + 300 + 58 = 43558.
    // 2024-02-29 lies 1025 days before kDay and is a leap day, which 2026 does not have.
    const Case cases[] = {
        {"2026-12-20", true, kDay, kDay + 86399},
        {"2026-12-20T12:05:58Z", true, kDay + 43558, kDay + 43558},
        {"2024-02-29", true, kDay - 1025 * 86400LL, kDay - 1025 * 86400LL + 86399},
        {"2026-02-29", false, 0, 0},
        {"2026-04-31", false, 0, 0},
        {"2026-13-01", false, 0, 0},
        {"2026-12-20T24:00:00Z", false, 0, 0},
        {"2026-12-20T12:05:58", false, 0, 0},
        {"2026-12-20 12:05:58Z", false, 0, 0},
        {"2026-1-20", false, 0, 0},
        {"20261220", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case &c : cases) {
        std::int64_t since = 0;
        std::int64_t until = 0;
        // Both parsers must take and refuse the same texts; they differ in the second they give
        // for a bare day.
        EXPECT_EQ(summary::parseSince(c.text, since), c.good) << c.text;
        EXPECT_EQ(summary::parseUntil(c.text, until), c.good) << c.text;
        // For a refused text the values are not looked at, so nothing is promised here about what
        // a failed parse leaves in them.
        if (c.good) {
            EXPECT_EQ(since, c.since) << c.text;
            EXPECT_EQ(until, c.until) << c.text;
        }
    }
}

// --since and --until keep the records of their days, both ends included;
// a record without a start (format 1) is outside any dates.
TEST(Summary, DatesLeaveOtherRecordsOutside) {
    // It has no "started", no serial and no duration, and each of these shows in a figure below.
    const std::string format1 =
        "{\"format\": 1, \"board\": 0, \"library\": null, \"simulated\": true, \"repeat\": 1, "
        "\"result\": \"pass\", \"checks\": [{\"name\": \"digital\", \"result\": \"pass\", "
        "\"calls\": 36, \"faults\": []}]}\n";
    // The outer records miss the range by one second on either side, and the inner two lie exactly
    // on its first and last second.
    const std::string log =
        record("SN-1", "2026-12-19T23:59:59Z", "fault", 1, digital("fault", kStuck3)) +
        record("SN-1", "2026-12-20T00:00:00Z", "pass", 1, digital("pass", "")) +
        record("SN-2", "2026-12-21T23:59:59Z", "fault", 1, digital("fault", kShort12)) +
        record("SN-3", "2026-12-22T00:00:00Z", "pass", 1, digital("pass", "")) + format1;
    summary::Settings settings;
    ASSERT_TRUE(summary::parseSince("2026-12-20", settings.since));
    ASSERT_TRUE(summary::parseUntil("2026-12-21", settings.until));
    // The limits take effect through these flags; parsing a date into the settings does not set
    // them.
    settings.hasSince = true;
    settings.hasUntil = true;
    Tally tally;
    tally.settings = settings;
    read(tally, {log});
    // Records outside the dates are still counted as read. The three are the one of the 19th, the
    // one of the 22nd and the one without a start.
    EXPECT_EQ(tally.records, 5);
    EXPECT_EQ(tally.outsideDates, 3);
    Figures f = summary::figures(tally, tally.whole);
    EXPECT_EQ(f.records, 2);
    EXPECT_EQ(f.units, 2);
    EXPECT_EQ(f.passedFirst, 1);  // SN-1's first within the dates passed
    EXPECT_EQ(pareto(tally, f), (std::vector<std::string>{"wires 1 and 2 shorted: 1"}));

    // Without dates the format 1 record is a test without a serial.
    Tally all;
    // The same log again, so that every difference in the figures comes from the dates.
    read(all, {log});
    f = summary::figures(all, all.whole);
    EXPECT_EQ(f.records, 5);
    EXPECT_EQ(f.units, 3);
    EXPECT_EQ(f.unserialized, 1);
    // The three passes are SN-1's second test, SN-3 and the format 1 record; the faults are SN-1's
    // first test and SN-2.
    EXPECT_EQ(f.results, (summary::Results{3, 2, 0, 0}));
    EXPECT_EQ(f.runTimes, 4);     // format 1 has no duration
    EXPECT_EQ(f.passedFirst, 1);  // SN-3; SN-1 failed first
    EXPECT_EQ(f.passedLast, 2);   // SN-1 and SN-3
}

TEST(Summary, ByStationOperatorAndDay) {
    // Makes a record and swaps its station and operator for `who`, which must hold both members.
    auto at = [](const char *serial, const char *started, const char *result, const char *who,
                 const std::string &checks) {
        std::string line = record(serial, started, result, 1, checks);
        const std::string station = "\"station\": \"st-1\", \"operator\": null";
        // The text searched for must match what record writes to the letter: if it is not found,
        // replace throws.
        line.replace(line.find(station), station.size(), who);
        return line;
    };
    const std::string log =
        at("SN-1", "2026-12-20T10:00:00Z", "fault", "\"station\": \"st-1\", \"operator\": \"Ann\"",
           digital("fault", kStuck3)) +
        at("SN-1", "2026-12-21T10:00:00Z", "pass", "\"station\": \"st-2\", \"operator\": \"Bo\"",
           digital("pass", "")) +
        at("SN-2", "2026-12-21T11:00:00Z", "pass", "\"station\": \"st-2\", \"operator\": null",
           digital("pass", "")) +
        at("SN-3", "2026-12-21T12:00:00Z", "fault", "\"station\": null, \"operator\": \"Ann\"",
           digital("fault", kShort12));
    struct Case {
        By by;
        // Each group: key, records, units, passed last, passed first.
        std::vector<std::tuple<std::string, long, long, long, long>> groups;
    };
    // Firsts and lasts are judged inside each group. SN-1 failed at st-1 and then passed at st-2,
    // so st-2 counts it as passed the first time, though over the whole log it did not. A record
    // without a station or operator goes under "(none)", which sorts before the letters.
    const Case cases[] = {
        {By::Station, {{"(none)", 1, 1, 0, 0}, {"st-1", 1, 1, 0, 0}, {"st-2", 2, 2, 2, 2}}},
        {By::Operator, {{"(none)", 1, 1, 1, 1}, {"Ann", 2, 2, 0, 0}, {"Bo", 1, 1, 1, 1}}},
        {By::Day, {{"2026-12-20", 1, 1, 0, 0}, {"2026-12-21", 3, 3, 2, 2}}},
    };
    for (const Case &c : cases) {
        Tally tally;
        // Set before reading, since the groups are filled as the records come in.
        tally.settings.by = c.by;
        read(tally, {log});
        // Compared first because the loop below takes one expected group for each group of the
        // tally and would run past the end of the table.
        ASSERT_EQ(tally.groups.size(), c.groups.size()) << summary::byName(c.by);
        std::size_t i = 0;
        for (auto &[key, group] : tally.groups) {
            const Figures f = summary::figures(tally, group);
            const auto &[name, records, units, last, first] = c.groups[i++];
            EXPECT_EQ(key, name) << summary::byName(c.by);
            EXPECT_EQ(f.records, records) << name;
            EXPECT_EQ(f.units, units) << name;
            EXPECT_EQ(f.passedLast, last) << name;
            EXPECT_EQ(f.passedFirst, first) << name;
        }
        // The whole stays as it is: SN-1 fault then pass, SN-2 pass, SN-3 fault.
        const Figures whole = summary::figures(tally, tally.whole);
        EXPECT_EQ(whole.passedLast, 2);
        EXPECT_EQ(whole.passedFirst, 1);
    }
}

// Each check judged on its own: its results, its units' yield and its own
// faults; a check not run is not counted, a stopped one that saw a fault is
// a fault.
TEST(Summary, ByCheckCountsEachChecksOwnResultsAndFaults) {
    const char *t = "2026-12-20T10:00:00Z";
    // Both checks are named in these records, but a check with the result "not-run" must leave no
    // trace in its group.
    const std::string notRun =
        "{\"name\": \"counter\", \"result\": \"not-run\", \"calls\": 0, \"duration_s\": 0.0, "
        "\"faults\": []}";
    Tally tally;
    tally.settings.by = By::Check;
    // Both checks ran for SN-1 and SN-2. SN-3 was stopped and SN-4 ended in an error during the
    // digital check, so their counter checks never ran.
    read(
        tally,
        {record("SN-1", t, "fault", 1, digital("fault", kStuck3) + ", " + counter("pass", "")) +
         record("SN-2", t, "fault", 1, digital("pass", "") + ", " + counter("fault", miscount(1))) +
         record("SN-3", t, "stopped", 1,
                digital("fault", kShort12, ", \"stopped\": true") + ", " + notRun) +
         record("SN-4", t, "error", 1,
                digital("error", "", ", \"status\": 1002") + ", " + notRun)});
    ASSERT_EQ(tally.groups.size(), 2U);
    Figures c = summary::figures(tally, tally.groups.at("counter"));
    // SN-1 and SN-2; the two checks that did not run are left out. SN-1 passes here although its
    // run is a fault, because its fault is the digital check's.
    EXPECT_EQ(c.records, 2);
    EXPECT_EQ(c.results, (summary::Results{1, 1, 0, 0}));
    EXPECT_EQ(c.passedLast, 1);
    EXPECT_EQ(pareto(tally, c), (std::vector<std::string>{"counter miscounts: 1"}));
    EXPECT_DOUBLE_EQ(c.medianS, 0.0002);  // the check's own time
    Figures d = summary::figures(tally, tally.groups.at("digital"));
    EXPECT_EQ(d.records, 4);
    // SN-2 passes, SN-1 and SN-3 are faults, SN-4 is an error. SN-3's run was stopped, but that
    // does not make its digital check a stopped one.
    EXPECT_EQ(d.results, (summary::Results{1, 2, 1, 0}));
    EXPECT_EQ(d.passedLast, 1);
    EXPECT_EQ(d.faultyUnits, 2);
    EXPECT_EQ(pareto(tally, d), (std::vector<std::string>{"wire 3 stuck low or open: 1",
                                                          "wires 1 and 2 shorted: 1"}));
    // The run of SN-3, stopped after a fault, is a fault too.
    const Figures whole = summary::figures(tally, tally.whole);
    // Counted by run, no unit passes: SN-2 fails through its counter check alone.
    EXPECT_EQ(whole.results, (summary::Results{0, 3, 1, 0}));
}

TEST(Summary, ByCheckAStoppedCheckIsAFaultOnlyForItsOwnFaults) {
    // One run stopped in its counter check after its digital check saw a
    // fault: the run is a fault, the counter check is only stopped.
    const char *t = "2026-12-20T10:00:00Z";
    Tally tally;
    tally.settings.by = By::Check;
    // In SN-1's run the fault and the stop are in different checks; in SN-2's both are in the
    // digital check, whose own result says "stopped" while its faults hold a short.
    read(tally, {record("SN-1", t, "stopped", 1,
                        digital("fault", kStuck3) + ", " + counter("stopped", "")) +
                 record("SN-2", t, "stopped", 1,
                        digital("stopped", kShort12) + ", " + counter("not-run", ""))});
    const struct {
        const char *group;
        summary::Results results;
    } cases[] = {
        {"digital", {0, 2, 0, 0}},
        {"counter", {0, 0, 0, 1}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(summary::figures(tally, tally.groups.at(c.group)).results, c.results) << c.group;
    }
    // Either run saw a fault somewhere, so neither counts as stopped.
    EXPECT_EQ(summary::figures(tally, tally.whole).results, (summary::Results{0, 2, 0, 0}));
}

// Strings in the JSON escaped as the records are: a quote, a backslash,
// TAB, LF and CR by their short escapes, other control characters as \u,
// UTF-8 as it is, and a byte that is no UTF-8 (in a file's name) as U+FFFD.
TEST(Summary, JsonStringsAreEscapedAsTheRecordsAre) {
    std::string line = record("SN-1", "2026-12-20T10:00:00Z", "pass", 1, digital("pass", ""));
    const std::string station = "\"station\": \"st-1\"";
    // These are escapes inside the JSON: reading turns them into the real characters, and writing
    // has to escape them again. A summary that copied the raw text would differ where a record
    // used another spelling.
    line.replace(line.find(station), station.size(),
                 "\"station\": \"q\\\" b\\\\ t\\t n\\n r\\r \\u0001 \\u007f \xc3\xa9\"");
    Tally tally;
    tally.settings.by = By::Station;
    // Added by hand because read gives plain names of its own. The first byte is no UTF-8, which a
    // file name can hold but JSON text cannot.
    tally.files.emplace_back("\xff\tlog.jsonl");
    std::string path;
    // The second line is there to be refused, since a file's name reaches the JSON through its bad
    // lines.
    std::FILE *file = fileOf(line + "not json\n", path);
    ASSERT_NE(file, nullptr);
    // Index 0 is the name added above.
    EXPECT_TRUE(summary::readStream(tally, file, 0));
    static_cast<void>(std::fclose(file));
    static_cast<void>(std::remove(path.c_str()));
    const std::string json = jsonOf(tally);
    EXPECT_NE(json.find(R"({"key": "q\" b\\ t\t n\n r\r \u0001 \u007f é", "records": 1)"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("bad": [{"file": "\ufffd\tlog.jsonl", "line": 2, "why": "not JSON"}])"),
              std::string::npos)
        << json;
}

TEST(Summary, BadLinesAreNamedAndCounted) {
    const std::string good = record("SN-1", "2026-12-20T10:00:00Z", "pass", 1, digital("pass", ""));
    // The record without its line end, so that it can be spoiled or ended differently.
    const std::string body = good.substr(0, good.size() - 1);
    struct Case {
        std::string line;
        const char *why;
    };
    // Row i becomes line i + 1 of the second file. The early rows break the JSON itself: plain
    // words, an object left open, text after the object, a NUL byte, a byte that is no UTF-8. The
    // later ones are sound JSON with a member that is missing, of the wrong type or out of range,
    // such as wire 99.
    const Case cases[] = {
        {"not json", "not JSON"},
        {"{\"format\": 2, \"result\": \"pass\", \"checks\": []", "not JSON"},
        {body + " x", "not JSON"},
        {body.substr(0, 40) + std::string(1, '\0') + body.substr(40), "not JSON"},
        {"{\"format\": 2, \"serial\": \"\xff\", \"result\": \"pass\", \"checks\": []}", "not JSON"},
        {"[1, 2]", "not a record: no JSON object"},
        {"{\"format\": 7, \"result\": \"pass\", \"checks\": []}", "format 7 is not known"},
        {"{\"format\": 0, \"result\": \"pass\", \"checks\": []}", "format 0 is not known"},
        {"{\"result\": \"pass\", \"checks\": []}", "not a record: no \"format\""},
        {"{\"format\": \"2\", \"result\": \"pass\", \"checks\": []}",
         "not a record: bad \"format\""},
        {"{\"format\": 2, \"checks\": []}", "not a record: no \"result\""},
        {"{\"format\": 2, \"result\": \"pass\"}", "not a record: no \"checks\""},
        {"{\"format\": 2, \"result\": \"maybe\", \"checks\": []}", "not a record: bad \"result\""},
        {"{\"format\": 2, \"result\": \"pass\", \"serial\": 42, \"checks\": []}",
         "not a record: bad \"serial\""},
        {"{\"format\": 2, \"result\": \"pass\", \"started\": \"yesterday\", \"checks\": []}",
         "not a record: bad \"started\""},
        {"{\"format\": 2, \"result\": \"pass\", \"checks\": [{\"name\": \"digital\", "
         "\"result\": \"pass\"}]}",
         "not a record: no check's \"faults\""},
        {"{\"format\": 2, \"result\": \"fault\", \"checks\": [{\"name\": \"digital\", "
         "\"result\": \"fault\", \"faults\": [{\"kind\": \"open\", \"wires\": [99]}]}]}",
         "not a record: bad check's \"faults\""},
    };
    std::string log;
    for (const Case &c : cases) {
        log += c.line + "\n";
    }
    // A blank line, a line ended as on Windows, then a torn last line.
    log += "   \n" + body + "\r\n" + body.substr(0, 100);
    Tally tally;
    read(tally, {good, log});
    // One for each row and one for the torn line. The sum, 18, is below the 20 that are kept, so
    // each can be checked by its place.
    ASSERT_EQ(tally.bad.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The good record was read as file 0, so the broken log is file 1, b.jsonl.
        EXPECT_EQ(tally.bad[i].file, 1);
        EXPECT_EQ(tally.bad[i].line, static_cast<long>(i + 1));
        EXPECT_STREQ(tally.bad[i].why.data(), cases[i].why) << cases[i].line;
    }
    EXPECT_EQ(tally.bad.back().line, static_cast<long>(std::size(cases) + 3));
    EXPECT_STREQ(tally.bad.back().why.data(), "not JSON");
    EXPECT_EQ(tally.badLines, static_cast<long>(std::size(cases) + 1));
    EXPECT_EQ(tally.records, 2);  // the first file's and the CRLF one
    EXPECT_NE(textOf(tally).find("  b.jsonl:7: format 7 is not known\n"), std::string::npos);
}

// The count and the list part ways after 20: badLines goes on counting while `bad` stops growing,
// so a file that is no log at all cannot fill the report.
TEST(Summary, TheFirstTwentyBadLinesAreNamedAndAllCounted) {
    std::string log;
    for (int i = 0; i < 25; ++i) {
        log += "oops\n";
    }
    Tally tally;
    read(tally, {log});
    EXPECT_EQ(tally.badLines, 25);
    ASSERT_EQ(tally.bad.size(), 20U);
    EXPECT_EQ(tally.bad[19].line, 20);
    const std::string text = textOf(tally);
    EXPECT_NE(text.find("bad lines: 25, the first 20:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  a.jsonl:20: not JSON\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("a.jsonl:21:"), std::string::npos) << text;
}

// A line too long to be a record is one bad line, and the next is read.
TEST(Summary, ALineOverOneMebibyteIsBadAndReadingGoesOn) {
    const std::string good = record("SN-1", "2026-12-20T10:00:00Z", "pass", 1, digital("pass", ""));
    Tally tally;
    read(tally, {good + "[" + std::string(3 << 20, ' ') + "]\n" + good +
                 std::string(summary::kMaxLine + 10, 'x')});
    EXPECT_EQ(tally.records, 2);
    ASSERT_EQ(tally.badLines, 2);
    EXPECT_EQ(tally.bad[0].line, 2);
    EXPECT_STREQ(tally.bad[0].why.data(), "longer than 1 MiB");
    // The long line counted as one, so the lines after it keep their true numbers.
    EXPECT_EQ(tally.bad[1].line, 4);
}

TEST(Summary, FaultWordsForEachKey) {
    // Members a row leaves out keep their defaults, such as no wires or no causes.
    struct Case {
        summary::FaultKey key;
        const char *text;
    };
    // `wires` has a bit for each wire: 0x26 is bits 1, 2 and 5. `causes` is a set of bits too: 1
    // and 2 are the two lines, 4 the open wire, 8 a dead output, 16 a dead input and 32 no cable.
    // Both lines together add no words, one line alone is named, and a kind that is not known is
    // shown by its own name.
    const Case cases[] = {
        {{.kind = "stuck-low", .wires = 1U << 3, .causes = 7U}, "wire 3 stuck low or open"},
        {{.kind = "stuck-high", .wires = 1U << 0, .causes = 3U}, "wire 0 stuck high"},
        {{.kind = "stuck-low", .wires = 1U << 5, .causes = 8U | 16U},
         "wire 5 stuck low or output dead or input dead"},
        {{.kind = "stuck-low", .wires = 1U << 2, .causes = 1U}, "wire 2 stuck low (line A)"},
        {{.kind = "short", .wires = 0x26U}, "wires 1, 2 and 5 shorted"},
        {{.kind = "nothing-driven", .wires = 0xFFU, .causes = 32U}, "nothing driven: no cable"},
        {{.kind = "counter-no-clear"}, "counter does not clear"},
        {{.kind = "analog-open", .channel = 0}, "analog channel 0 open"},
        {{.kind = "some-new-kind", .wires = 1U << 7}, "wire 7 some-new-kind"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(summary::faultText(c.key), c.text);
    }
}

}  // namespace
