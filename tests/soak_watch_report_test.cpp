// What soak runs and watch add to the judging and the reports: the first and
// last time each fault was seen, the counts of a watch, the progress line,
// and the live screens, each against text written out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "judge.h"
#include "progress.h"
#include "report_writers.h"
#include "watch_screen.h"
#include "written_report.h"

namespace {

// Plain substring search: a match shows that the text is there, not where or how often, so the
// expected parts below carry their own quotes, commas or line breaks where the position matters.
bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The fault object that starts with `start`, to its closing brace ("" when
// there is none); no fault's text holds a brace.
std::string faultStarting(const std::string &json, const std::string &start) {
    // The first match is taken, so `start` has to hold enough of a fault's members to tell it from
    // the faults written before it.
    const std::size_t at = json.find(start);
    if (at == std::string::npos) {
        return "";
    }
    // The length runs from the fault's first byte to its brace, hence the + 1. Were no brace to
    // follow, npos + 1 would wrap to 0 and, for an `at` above 0, the rest of the text would come
    // back.
    return json.substr(at, json.find('}', at) + 1 - at);
}

// The size is compared first because the subtraction below is unsigned: for a text shorter than
// `end` it would wrap, and compare would throw.
bool endsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// 2026-12-20T12:00:00Z and the seconds after it.
constexpr std::int64_t kNoon = 1797768000000;

// Takes the readings by value, so the caller's good readings stay as they are and calls can be
// stacked to pull several wires low. Bit n of every byte is wire n.
digital::Readings withWireLow(digital::Readings readings, int wire) {
    for (std::uint8_t &byte : readings) {
        // The mask is 32 bits wide after the shift and the ~, so the result is cast back to a
        // byte. For wire 3 the mask clears 0x08: a reading of 0x4B becomes 0x43.
        byte = static_cast<std::uint8_t>(byte & ~(1U << static_cast<unsigned>(wire)));
    }
    return readings;
}

// The order matters: start sets up each check's result, the passes are added with their times,
// conclude judges the whole, and then the writers run.
TEST(Soak, EachFaultKnowsTheFirstAndLastPassThatSawIt) {
    report::Report r;
    r.soak = true;
    r.forSeconds = 600;
    // With no fixed number of passes, 0 here is written to the JSON as null.
    r.repeat = 0;
    // Nothing in this test counts passes for the report, so this number must agree with the loop
    // below.
    r.passes = 4;
    r.checkCount = 2;
    report::CheckResult &digital = r.checks[0];
    report::CheckResult &counter = r.checks[1];
    digital = judge::start(report::Check::Digital);
    counter = judge::start(report::Check::Counter);
    const digital::Readings good = digital::goodReadings();
    // Wire 3 low in every pass; wire 6 low in passes 2 and 3 only.
    for (int pass = 0; pass < 4; ++pass) {
        // Passes lie one second apart, so a time in the report names its pass: 12:00:02 is the
        // pass with index 2.
        const std::int64_t at = kNoon + static_cast<std::int64_t>(pass) * 1000;
        digital::Readings read = withWireLow(good, 3);
        // Indexes from 0, so these are the second and third of the four passes, at 12:00:01 and
        // 12:00:02. Being wrong in 2 of 4 makes wire 6 intermittent, while wire 3, low in all 4,
        // is stuck.
        if (pass == 1 || pass == 2) {
            read = withWireLow(read, 6);
        }
        // The time is given before the readings it belongs to, for both checks.
        judge::passTime(digital, at);
        judge::addDigitalPass(digital, read, read, digital::Idle{});
        // The middle reading is the count: 5 is expected, and the 4 in the last pass makes one
        // miscount, whose first and last sighting are therefore the same.
        verdicts::CounterReadings counted{0, pass == 3 ? 4U : 5U, 0};
        // Half a second later than the digital check. The miscount falls at 12:00:03.500 and is
        // expected as 12:00:03, so milliseconds are cut off and not rounded.
        judge::passTime(counter, at + 500);
        judge::addCounterPass(counter, counted);
    }
    judge::conclude(r);
    const std::string json = written(report::writeJson, r);
    EXPECT_TRUE(contains(
        json, R"("repeat": null, "for_seconds": 600, "until_fault": false, "passes": 4, )"))
        << json;
    // Each row holds the beginning and the end of one fault object. What lies between, such as its
    // sentence, may change without breaking this test, but the two times must stay the last
    // members.
    const struct {
        const char *start;
        const char *seen;
    } faults[] = {
        {R"({"kind": "stuck-low", "wires": [3], "direction": "both", )"
         R"("causes": ["line-a-stuck", "line-b-stuck", "wire-open"], "passes": 4, )",
         R"(, "first_seen": "2026-12-20T12:00:00Z", "last_seen": "2026-12-20T12:00:03Z"})"},
        {R"({"kind": "intermittent", "wires": [6], "passes_wrong": [2], )",
         R"(, "first_seen": "2026-12-20T12:00:01Z", "last_seen": "2026-12-20T12:00:02Z"})"},
        {R"({"kind": "counter-miscount", "expected": 5, "counted": 4, "passes": 1, )",
         R"(, "first_seen": "2026-12-20T12:00:03Z", "last_seen": "2026-12-20T12:00:03Z"})"},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.start);
        // A fault that is not found comes back as "", which cannot end with the times, so a
        // missing fault fails here too.
        EXPECT_TRUE(endsWith(faultStarting(json, fault.start), fault.seen)) << json;
    }

    const std::string text = written(report::writeText, r);
    // The 600 seconds are shown in the largest unit that holds them whole.
    EXPECT_TRUE(contains(text, " passes for 10m\n")) << text;
    EXPECT_TRUE(contains(text, "\n4 passes made\nresult: FAULT")) << text;
}

// A checkpoint of a soak run, as a power cut would leave it: "running",
// with the passes and the faults so far, in every record form; never green.
TEST(Soak, ACheckpointSaysTheRunWasStillGoing) {
    report::Report r;
    r.soak = true;
    r.forSeconds = 28800;
    r.repeat = 0;
    r.passes = 420;
    // This flag alone makes the record a checkpoint; the passes and faults are given as for a
    // finished run.
    r.running = true;
    r.checkCount = 1;
    report::CheckResult &digital = r.checks[0];
    digital = judge::start(report::Check::Digital);
    const digital::Readings low3 = withWireLow(digital::goodReadings(), 3);
    // As many passes as r.passes says. No times are given to the check, since this test looks at
    // the result and not at when a fault was seen.
    for (int pass = 0; pass < 420; ++pass) {
        judge::addDigitalPass(digital, low3, low3, digital::Idle{});
    }
    judge::conclude(r);
    const std::string json = written(report::writeJson, r);
    // The run's result is "running" although a fault is already known; the check beneath it keeps
    // its own result, "fault", as the next line expects.
    EXPECT_TRUE(contains(json, R"("passes": 420, "result": "running", "duration_s": )")) << json;
    EXPECT_TRUE(contains(json, R"({"name": "digital", "result": "fault", )")) << json;
    EXPECT_TRUE(contains(json, R"("kind": "stuck-low", "wires": [3], )")) << json;
    const std::string xml = written(report::writeJunit, r);
    // One check, yet two tests: the digital check is the failure, and the unfinished run adds a
    // test of its own as the error.
    EXPECT_TRUE(contains(xml, "tests=\"2\" failures=\"1\" errors=\"1\"")) << xml;
    EXPECT_TRUE(contains(xml,
                         "<error type=\"running\" message=\"running: 420 passes made when "
                         "this was written, before the run ended\">"))
        << xml;
    const std::string html = written(report::writeHtml, r);
    EXPECT_TRUE(contains(html, "<span id=\"result\" class=\"running\">RUNNING</span>")) << html;
    EXPECT_TRUE(contains(html, "<th>Running</th><td id=\"stopped\">running: 420 passes made"))
        << html;

    // The run's end: its own result, no longer running.
    r.running = false;
    // conclude is not called again: clearing the flag is enough for the fault to show as the run's
    // result.
    EXPECT_TRUE(contains(written(report::writeJson, r), R"("passes": 420, "result": "fault", )"));
    EXPECT_FALSE(contains(written(report::writeJunit, r), "running"));
}

// Soak is left off, but the check is still given a time. Having a time must not by itself bring
// first_seen into the record.
TEST(Soak, WithoutASoakOptionNothingNewIsWritten) {
    report::Report r;
    r.checkCount = 1;
    r.checks[0] = judge::start(report::Check::Counter);
    judge::passTime(r.checks[0], kNoon);
    judge::addCounterPass(r.checks[0], verdicts::CounterReadings{0, 4U, 0});
    judge::conclude(r);
    const std::string json = written(report::writeJson, r);
    EXPECT_FALSE(contains(json, "first_seen")) << json;
    EXPECT_FALSE(contains(json, "for_seconds")) << json;
    EXPECT_TRUE(contains(json, "\"repeat\": 1, ")) << json;
    // "made" is a word of the soak's closing line, "4 passes made" in the first test.
    EXPECT_FALSE(contains(written(report::writeText, r), "made"));
}

TEST(Soak, TheHeaderSaysHowTheRunEnds) {
    // A forSeconds of 0 means no time limit and a repeat of 0 no limit on passes; the expected
    // text names just the limits that are set.
    struct Case {
        long forSeconds;
        bool untilFault;
        int repeat;
        const char *shown;
    };
    // The unit is the largest that divides the time evenly: 7200 s is 2h and 600 s is 10m, but 90
    // s is no whole number of minutes and stays 90s.
    const Case cases[] = {
        {90, false, 0, ", passes for 90s\n"},
        {7200, false, 0, ", passes for 2h\n"},
        {0, true, 0, ", passes until a fault\n"},
        {600, true, 50, ", passes for 10m or until a fault, 50 at most\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        report::Report r;
        r.soak = true;
        r.forSeconds = c.forSeconds;
        r.untilFault = c.untilFault;
        r.repeat = c.repeat;
        const std::string text = written(report::writeTextHeader, r);
        // The text before the comma may be either of these, so both are taken; the end of the run
        // must follow it directly.
        EXPECT_TRUE(contains(text, std::string("(simulated board)") + c.shown) ||
                    contains(text, std::string("unknown") + c.shown))
            << text;
    }
}

TEST(Watch, TheReportCountsCyclesAndEachWiresWrongCycles) {
    report::Report r;
    r.watch = true;
    r.repeat = 0;
    r.checkCount = 1;
    report::CheckResult &check = r.checks[0];
    check = judge::start(report::Check::Digital);
    const digital::Readings good = digital::goodReadings();
    for (int cycle = 0; cycle < 5; ++cycle) {
        // Wire 2 is low in the fourth cycle alone, and in both directions. That is still one wrong
        // cycle, not two.
        const digital::Readings read = cycle == 3 ? withWireLow(good, 2) : good;
        judge::addDigitalPass(check, read, read, digital::Idle{});
    }
    // Set by hand to match the loop, as no watch is really run here.
    r.cycles = 5;
    judge::conclude(r);
    const std::string json = written(report::writeJson, r);
    EXPECT_TRUE(contains(
        json, R"("repeat": null, "mode": "watch", "cycles": 5, "passes": 5, "result": "fault")"))
        << json;
    EXPECT_NE(
        faultStarting(json, R"({"kind": "intermittent", "wires": [2], "passes_wrong": [1], )"), "")
        << json;
    // The index is the wire number, so the single 1 stands at index 2.
    EXPECT_TRUE(contains(json, R"("cycles_wrong": [0, 0, 1, 0, 0, 0, 0, 0])")) << json;
    EXPECT_TRUE(contains(written(report::writeText, r), ", watched for 5 cycles\n"));
    // A watch's passes are its cycles, and its sentence says so.
    check.cycles = true;
    // The flag was set after conclude and still changes the sentence, so the words are made when
    // the report is written.
    EXPECT_TRUE(contains(written(report::writeText, r),
                         "  Wire 2 reads differently from cycle to cycle, an intermittent fault: "
                         "it read wrong in 1 of 5 cycles.\n"))
        << written(report::writeText, r);
}

TEST(Progress, OneLineWithThePassTheCheckTheTimeAndTheFaults) {
    // Rows with four values leave the time left at its default, and the line then says nothing of
    // it. A time left of 0.0 is different: it is shown, as 0:00.
    struct Case {
        progress::State state;
        const char *line;
    };
    // Elapsed time is cut to whole seconds and time left is rounded up: 754.9 s gives 12:34, while
    // 2845.1 s is 47 minutes and 25.1 seconds and gives 47:26. Hours appear from 3600 s on.
    const Case cases[] = {
        {{1, report::Check::Digital, 1.2, 0},
         "board-check: pass 1, digital, 0:01 elapsed, 0 faults so far"},
        {{57, report::Check::Analog, 754.9, 1},
         "board-check: pass 57, analog, 12:34 elapsed, 1 fault so far"},
        {{123456, report::Check::Counter, 30000.0, 3},
         "board-check: pass 123456, counter, 8:20:00 elapsed, 3 faults so far"},
        // --for: the time left, up when the pass under way ends.
        {{57, report::Check::Analog, 754.9, 1, 2845.1},
         "board-check: pass 57, analog, 12:34 elapsed, 47:26 left, 1 fault so far"},
        {{9, report::Check::Digital, 3600.2, 0, 0.0},
         "board-check: pass 9, digital, 1:00:00 elapsed, 0:00 left, 0 faults so far"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(progress::format(c.state).data(), c.line);
    }
}

// A screen row is padded with spaces to 78 columns. `text` must not be longer: the unsigned
// difference would wrap and the string could not be made.
std::string row(const std::string &text) {
    return text + std::string(78 - text.size(), ' ') + "\n";
}

TEST(Screens, WatchShowsEachWireLastCycleAndItsWrongCycles) {
    watch_screen::Watch screen;
    screen.board = 0;
    // 300 cycles in 10.0 seconds give the 30.0 a second in the second row.
    screen.cycles = 300;
    screen.seconds = 10.0;
    const digital::Readings good = digital::goodReadings();
    screen.lastAToB = withWireLow(good, 5);
    screen.lastBToA = withWireLow(good, 5);
    // Wire 1 was wrong in 4 cycles but good in the last, so it keeps its "!" beside "good": the
    // mark follows the count, the state follows the last readings.
    screen.cyclesWrong = {0, 4, 0, 0, 0, 300, 0, 0};
    int rows = 0;
    const std::string text = watch_screen::watch(screen, rows).data();
    // A title, the rate, an empty row, the headings and 8 wires make 12.
    EXPECT_EQ(rows, 12);
    EXPECT_EQ(text,
              row("board-check watch: board 0; wiggle the cable. q, Enter or Ctrl-C ends it.") +
                  row("300 cycles, 30.0 a second, 0:00:10 elapsed") + row("") +
                  row("wire  last cycle                                   cycles wrong") +
                  row("  0   good                                         0") +
                  row("! 1   good                                         4") +
                  row("  2   good                                         0") +
                  row("  3   good                                         0") +
                  row("  4   good                                         0") +
                  row("! 5   WRONG: reads low                             300") +
                  row("  6   good                                         0") +
                  row("  7   good                                         0"));
}

TEST(Screens, AWireReadingNeitherItsPatternNorAConstantShowsItsBits) {
    const digital::Readings good = digital::goodReadings();
    digital::Readings aToB = good;
    aToB[6] = static_cast<std::uint8_t>(aToB[6] & ~1U);  // wire 0 low on all-high alone
    // Collects wire 0's bit from every pattern in order, one character a pattern, which is how the
    // screen spells a wire's readings.
    std::string goodBits;
    for (const std::uint8_t byte : good) {
        goodBits += (byte & 1U) != 0 ? '1' : '0';
    }
    // The last of the seven bits is the one cleared above. The wire still changes with the other
    // patterns, so it is not "reads low", and its bits are shown.
    const std::string readBits = goodBits.substr(0, 6) + "0";
    EXPECT_EQ(std::string(watch_screen::wireState(aToB, good, 0).data()),
              "WRONG: A>B " + readBits + " B>A " + goodBits + ", not " + goodBits);
    EXPECT_STREQ(watch_screen::wireState(good, good, 0).data(), "good");
}

TEST(Screens, HoldShowsWhatIsDrivenAndWhatTheOtherPortReads) {
    watch_screen::Hold screen;
    // The driven port decides both labels: B drives, so the read row is port A's.
    screen.driven = 'B';
    screen.value = 0x81;
    int rows = 0;
    // Until haveRead is set, the read row shows "..." and not the value `read` happens to hold.
    EXPECT_EQ(std::string(watch_screen::hold(screen, rows).data()),
              row("board-check hold: board 0; q, Enter or Ctrl-C ends it.") +
                  row("port B drives 0x81 = 129, lines 7..0 10000001") + row("port A reads  ..."));
    screen.haveRead = true;
    screen.read = 0x80;
    EXPECT_EQ(std::string(watch_screen::hold(screen, rows).data()),
              row("board-check hold: board 0; q, Enter or Ctrl-C ends it.") +
                  row("port B drives 0x81 = 129, lines 7..0 10000001") +
                  row("port A reads  0x80 = 128, lines 7..0 10000000"));
    EXPECT_EQ(rows, 3);
}

}  // namespace
