// board-check in-process against the simulated board: every single fault of
// the board's model named exactly with its direction, under both pull
// levels; no two faults together pass; the counter's and the analog loop's
// faults; and faults that come and go over repeated passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "report_writers.h"
#include "runner.h"
#include "sentences.h"
#include "shared_sentences.h"
#include "sim_fixture.h"
#include "simboard.h"

namespace {

// A fault as a test names it: "stuck-low 3 both", "swap 2,5 a-to-b".
std::string describe(const digital::Fault &fault) {
    // Both tables are indexed by the enumerator's integer value, so their entries must stand in
    // the order of the enum they name. An enumerator added or moved there without the same change
    // here still compiles, but the texts come out wrong or the read runs past the table.
    static const char *const kKinds[] = {
        "stuck-low",      "stuck-high",    "short",    "swap",      "crossed",
        "reversed",       "open",          "no-drive", "reads-low", "reads-high",
        "nothing-driven", "port-constant", "port-held"};
    static const char *const kDirections[] = {"both", "a-to-b", "b-to-a"};
    std::string text = kKinds[static_cast<int>(fault.kind)];
    for (int i = 0; i < fault.wireCount; ++i) {
        // A space sets off the first wire and commas join the rest, so a short of wires 2 and 5
        // becomes "short 2,5 both". A fault with no wires goes straight from its kind to its
        // direction, as in "reversed both".
        text += (i == 0 ? " " : ",") + std::to_string(fault.wires[static_cast<std::size_t>(i)]);
    }
    return text + " " + kDirections[static_cast<int>(fault.direction)];
}

// Looks only at the first result, so the digital check must be among the selected ones. It reads
// the wiring part of each fault and passes over the fault's kind; tests that expect ambiguous or
// intermittent faults go through faultsOf instead.
std::vector<std::string> digitalFaults(const report::Report &report) {
    std::vector<std::string> result;
    const report::CheckResult &check = report.checks[0];
    for (int i = 0; i < check.faultCount; ++i) {
        result.push_back(describe(check.faults[static_cast<std::size_t>(i)].wiring));
    }
    return result;
}

// Runs the checks in-process on the board as the last use() left it, so a test sets its faults
// first. The flags select digital, counter and analog in that order. Results are packed: an
// unselected check takes no place, which is why a run with kAnalog finds the analog result in
// checks[0]. The defaults are one pass and 20 mV.
report::Report runChecks(std::array<bool, 3> which, int repeat = 1, double toleranceMv = 20.0) {
    command_line::Options options;
    options.checks = which;
    options.repeat = repeat;
    options.toleranceMv = toleranceMv;
    report::Report report;
    runner::run(options, report);
    return report;
}

// The flags stand for digital, counter and analog, the same order in which the results appear in
// the report.
constexpr std::array<bool, 3> kDigital = {true, false, false};

class BoardCheck : public sim_test::Fixture {};

TEST_F(BoardCheck, AGoodCableAndBoardPassInBothPullLevelsAndWithNone) {
    // With pulls down or up, the diagnosis must work out the level of an undriven input from the
    // readings alone. With no pull there is no such level, so it must say Unknown and set its
    // floating flag, and still pass.
    for (const auto &[pull, level] :
         {std::pair{"down", digital::Undriven::Low}, std::pair{"up", digital::Undriven::High},
          std::pair{"none", digital::Undriven::Unknown}}) {
        SCOPED_TRACE(pull);
        use({.pull = pull});
        const report::Report report = runChecks(kDigital);
        ASSERT_EQ(report.checkCount, 1);
        EXPECT_EQ(report.result, report::Verdict::Pass);
        // One pass of the digital check makes exactly 40 calls, whatever the pull. The repeat test
        // below relies on the same number when it expects 3 * 40 for three passes.
        EXPECT_EQ(report.checks[0].calls, 40);
        EXPECT_EQ(digitalFaults(report), std::vector<std::string>{});
        EXPECT_EQ(report.checks[0].diagnosis.undriven, level);
        // The pull is a plain character pointer here, so it is made a string before the
        // comparison; comparing it with the literal directly would compare addresses, not text.
        EXPECT_EQ(report.checks[0].diagnosis.floating, std::string(pull) == "none");
    }
}

// One row of the expected results: the fault as the simulator's setting spells it, and the text
// describe() must give for it under each pull level.
struct SingleFault {
    std::string item;
    std::string pullDown;  // what the check must name with inputs pulled down
    std::string pullUp;
    std::string pullNone;  // with no pull: an undriven line keeps its last level
};

// Every single fault of the board's model, with what it must be named as:
// written from the model's meaning, one rule a kind of fault.
std::vector<SingleFault> singleFaults() {
    // Rows are generated rather than typed out, so each rule is written once and holds for all
    // eight wires. The pair test also draws on this list, and its expected count depends on how
    // many rows of each kind there are.
    std::vector<SingleFault> faults;
    for (int n = 0; n < 8; ++n) {
        const std::string w = std::to_string(n);
        for (const char *port : {"A", "B"}) {
            const std::string line = port + w;
            const bool isA = port[0] == 'A';
            // A stuck line holds the whole wire, so both directions read wrong and the two ends
            // cannot be told apart: A3:stuck=0 and B3:stuck=0 must both be named "stuck-low 3
            // both".
            faults.push_back({line + ":stuck=0", "stuck-low " + w + " both",
                              "stuck-low " + w + " both", "stuck-low " + w + " both"});
            faults.push_back({line + ":stuck=1", "stuck-high " + w + " both",
                              "stuck-high " + w + " both", "stuck-high " + w + " both"});
            // A dead output shows when its port drives; a stuck input when
            // it reads, and undriven too, where it differs from the pull.
            // With no pull, the other end keeps what it drove last: B's
            // lines all-high, A's all-low.
            const std::string drives = isA ? " a-to-b" : " b-to-a";
            // A port reads while the other one drives, so a bad input on port A shows from B to A.
            // This is the reverse of the direction in which a bad output on the same line shows.
            const std::string reads = isA ? " b-to-a" : " a-to-b";
            // Nobody drives the wire when its output is dead, so the far end reads the pull.
            // A3:no-drive gives "stuck-low 3 a-to-b" pulled down and "stuck-high 3 a-to-b" pulled
            // up. With no pull, A3 gives stuck-high and B3 gives "stuck-low 3 b-to-a", from the
            // level each far end held last.
            faults.push_back({line + ":no-drive", "stuck-low " + w + drives,
                              "stuck-high " + w + drives,
                              (isA ? "stuck-high " : "stuck-low ") + w + drives});
            // An input that stays low looks like an undriven one when inputs are pulled down, so
            // only "stuck-low" can be said. Pulled up, it also reads low where an undriven input
            // should read high, and that extra evidence allows the narrower name "reads-low". With
            // no pull there is no known level to contradict.
            faults.push_back({line + ":reads=0", "stuck-low " + w + reads, "reads-low " + w + reads,
                              "stuck-low " + w + reads});
            // The mirror of the row above: a constant high stands out against a pull-down, so that
            // is the level at which "reads-high" can be told from "stuck-high".
            faults.push_back({line + ":reads=1", "reads-high " + w + reads,
                              "stuck-high " + w + reads, "stuck-high " + w + reads});
        }
        // With a pull, both ends of a cut wire read the pull level in both directions, exactly as
        // if the wire were stuck there. Only with floating inputs do the readings single out an
        // open wire.
        faults.push_back({"wire" + w + ":open", "stuck-low " + w + " both",
                          "stuck-high " + w + " both", "open " + w + " both"});
        // Starting at n + 1 takes each pair of wires once, with the lower number first, which
        // gives 28 pairs. The names expected from the diagnosis therefore also need their wires in
        // rising order.
        for (int m = n + 1; m < 8; ++m) {
            const std::string pair = w + "," + std::to_string(m);
            const std::string name = "wire" + w + "-" + std::to_string(m);
            faults.push_back({name + ":short", "short " + pair + " both", "short " + pair + " both",
                              "short " + pair + " both"});
            faults.push_back({name + ":swap", "swap " + pair + " both", "swap " + pair + " both",
                              "swap " + pair + " both"});
        }
    }
    return faults;
}

TEST_F(BoardCheck, NamesEverySingleFaultExactlyWithItsDirection) {
    const std::vector<SingleFault> faults = singleFaults();
    // Guards the generator: 16 lines with 5 faults each make 80, 8 open wires make 88, and 28
    // pairs with a short and a swap each add 56, which gives 144.
    ASSERT_EQ(faults.size(), 144U);
    for (const SingleFault &fault : faults) {
        for (const char *pull : {"down", "up", "none"}) {
            SCOPED_TRACE(fault.item + ", pull " + pull);
            use({.faults = fault.item.c_str(), .pull = pull});
            const report::Report report = runChecks(kDigital);
            EXPECT_EQ(report.result, report::Verdict::Fault);
            // The first letter is enough, because the three pull names begin with d, u and n. All
            // three choices are members of the row, so the reference binds to one of them and no
            // string is copied.
            const std::string &named = pull[0] == 'd'   ? fault.pullDown
                                       : pull[0] == 'u' ? fault.pullUp
                                                        : fault.pullNone;
            // The whole list is compared, so a correct name accompanied by a second, needless
            // fault fails as well.
            EXPECT_EQ(digitalFaults(report), std::vector<std::string>{named});
        }
    }
}

// The simulator refuses these pairs as a setting: a line stuck both ways or
// reading both ways, and a wire in two swaps.
bool contradicts(const std::string &a, const std::string &b) {
    // Only the first item is tested for a level. If it has one, the result hangs on the comparison
    // below, and an item without a level cannot match there.
    const bool levelled =
        a.find(":stuck=") != std::string::npos || a.find(":reads=") != std::string::npos;
    if (levelled) {
        // Without the last digit, the two items are equal only when line and kind agree:
        // A3:stuck=0 and A3:stuck=1 both leave "A3:stuck=". A3:stuck=0 with A3:reads=1 is no
        // contradiction and is tested as a pair.
        return a.substr(0, a.size() - 1) == b.substr(0, b.size() - 1);
    }
    // Relies on the spelling of a swap with one-digit wires: "wire1-6:swap" has 12 characters, the
    // wires at positions 4 and 6 and ":swap" from position 7. Wire numbers of two digits would
    // break these positions.
    const auto swapped = [](const std::string &item, char wire) {
        return item.size() == 12 && item.compare(7, 5, ":swap") == 0 &&
               (item[4] == wire || item[6] == wire);
    };
    // Asking whether a is swapped at its own character 4 is simply the test that a is a swap at
    // all. Then b must be a swap that uses either of a's wires: 1-6 with 2-6 is left out, 1-6 with
    // 2-5 is kept. A short and a swap on the same wire may also stand together.
    return swapped(a, a[4]) && (swapped(b, a[4]) || swapped(b, a[6]));
}

TEST_F(BoardCheck, NoTwoFaultsTogetherEverPass) {
    const std::vector<SingleFault> faults = singleFaults();
    // Counts runs, not pairs: each pair adds three, one for every pull level.
    int pairs = 0;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        // Starting after i takes each pair once and never puts a fault together with itself.
        for (std::size_t j = i + 1; j < faults.size(); ++j) {
            if (contradicts(faults[i].item, faults[j].item)) {
                continue;
            }
            const std::string both = faults[i].item + "," + faults[j].item;
            for (const char *pull : {"down", "up", "none"}) {
                use({.faults = both.c_str(), .pull = pull});
                const report::Report report = runChecks(kDigital);
                // Only the verdict is checked here, not the names, since two faults together may
                // read like others. The assertion ends the test at the first pair that passes, and
                // its message gives the setting to reproduce it.
                ASSERT_EQ(report.result, report::Verdict::Fault) << both << ", pull " << pull;
                ++pairs;
            }
        }
    }
    // Makes sure that contradicts() drops no more than it should. Of 144 * 143 / 2 = 10296 pairs,
    // 32 are one line at both levels (16 lines, stuck and reads), and 8 * 21 = 168 are two swaps
    // sharing a wire (8 wires, each with 21 pairs of its 7 swaps). That leaves 10096 pairs, or
    // 30288 runs.
    EXPECT_EQ(pairs, 3 * (144 * 143 / 2 - 32 - 8 * 21));
}

constexpr std::array<bool, 3> kAll = {true, true, true};
constexpr std::array<bool, 3> kCounter = {false, true, false};
constexpr std::array<bool, 3> kDigitalAndCounter = {true, true, false};
constexpr std::array<bool, 3> kAnalog = {false, false, true};

// Puts any check's faults into short texts, in the report's order, so that a test can compare the
// whole list at once. Unlike digitalFaults it goes by the fault's kind, so an ambiguous or
// intermittent result cannot pass for a plain wiring fault.
std::vector<std::string> faultsOf(const report::CheckResult &check) {
    std::vector<std::string> result;
    for (int i = 0; i < check.faultCount; ++i) {
        const report::Fault &fault = check.faults[static_cast<std::size_t>(i)];
        // There is no default branch: a kind without a case would leave no text, and the list
        // compared would be one entry short.
        switch (fault.kind) {
            case report::Kind::Wiring:
                result.push_back(describe(fault.wiring));
                break;
            case report::Kind::WiringAmbiguous:
                result.push_back("ambiguous " + std::to_string(fault.alternatives));
                break;
            case report::Kind::WiringUnexplained:
                result.push_back("unexplained");
                break;
            case report::Kind::Intermittent: {
                std::string text = "intermittent";
                for (int w = 0; w < fault.wiring.wireCount; ++w) {
                    // The counts of wrong passes run parallel to the list of wires; they are not
                    // indexed by wire number. For "1/13,5/13", wire 5 and its 13 both stand at
                    // index 1.
                    const auto index = static_cast<std::size_t>(w);
                    text += (w == 0 ? " " : ",") + std::to_string(fault.wiring.wires[index]) + "/" +
                            std::to_string(fault.passesWrong[index]);
                }
                result.push_back(text);
                break;
            }
            case report::Kind::CounterMiscount:
                result.push_back("counter-miscount " + std::to_string(fault.counted));
                break;
            case report::Kind::CounterNoClear:
                result.push_back("counter-no-clear " + std::to_string(fault.counted));
                break;
            case report::Kind::AnalogCrossed:
                result.push_back("analog-crossed");
                break;
            case report::Kind::AnalogOpen:
                result.push_back("analog-open " + std::to_string(fault.channel));
                break;
            case report::Kind::AnalogError:
                result.push_back("analog-error " + std::to_string(fault.channel));
                break;
            case report::Kind::AnalogOutOfRange:
                result.push_back("analog-out-of-range " + std::to_string(fault.channel));
                break;
        }
    }
    return result;
}

TEST_F(BoardCheck, EveryCheckPassesOnAGoodBoardWithItsOwnCalls) {
    // Makes no use() call of its own, so the run is on the board as the fixture sets it up.
    const report::Report report = runChecks(kAll);
    ASSERT_EQ(report.checkCount, 3);
    EXPECT_EQ(report.result, report::Verdict::Pass);
    EXPECT_EQ(report.checks[0].check, report::Check::Digital);
    EXPECT_EQ(report.checks[1].check, report::Check::Counter);
    EXPECT_EQ(report.checks[2].check, report::Check::Analog);
    EXPECT_EQ(report.checks[0].calls, 40);
    EXPECT_EQ(report.checks[1].calls, 21);
    EXPECT_EQ(report.checks[2].calls, 22);
    // The worst errors are signed, hence the absolute value. The limit is far tighter than the 20
    // mV tolerance of the run, so a small error that the verdict would let through still fails
    // here.
    for (const double error : report.checks[2].worstErrorMv) {
        EXPECT_LT(std::abs(error), 0.31) << "within one count of the input range";
    }
    // Read from the simulator itself rather than from the report: after a run neither port may be
    // left driving, and both analog outputs must be back at code 32768.
    EXPECT_EQ(simDirection(sim_test::kA), sim_test::kIn);
    EXPECT_EQ(simDirection(sim_test::kB), sim_test::kIn);
    EXPECT_EQ(simAnalogOutput(0), 32768);
    EXPECT_EQ(simAnalogOutput(1), 32768);
}

// One row: the faults to set, the checks to run and what each must report. An inner list belongs
// to one selected check, so an empty inner list means that check passes, and the outer list must
// be as long as the number of checks run.
struct CheckFaultCase {
    const char *name;
    const char *faults;  // DIO_SIM_FAULTS
    std::array<bool, 3> checks;
    std::vector<std::vector<std::string>> shown;  // each check's faults, in order
    bool dependsOnWire0;
};

// The two wire 0 rows belong together. A0 stuck low leaves the counter at 0, while B0 failing to
// read does not disturb it; yet in both the counter's result must be marked as depending on a
// faulty wire 0. A fault on wire 4 sets no such mark. Of the analog offsets, +120 mV exceeds the
// default 20 mV tolerance and -15 mV lies within it.
const CheckFaultCase kCheckFaults[] = {
    {"counter open", "counter:open", kCounter, {{"counter-miscount 0"}}, false},
    {"counter does not clear", "counter:no-clear", kCounter, {{"counter-no-clear 5"}}, false},
    {"A0 stuck low stops the counter",
     "A0:stuck=0",
     kDigitalAndCounter,
     {{"stuck-low 0 both"}, {"counter-miscount 0"}},
     true},
    {"B0 does not read: the counter still counts",
     "B0:reads=0",
     kDigitalAndCounter,
     {{"stuck-low 0 a-to-b"}, {}},
     true},
    {"a fault on another wire",
     "wire4:open",
     kDigitalAndCounter,
     {{"stuck-low 4 both"}, {}},
     false},
    {"analog input 0 open", "analog0:open", kAnalog, {{"analog-open 0"}}, false},
    {"analog input 1 reads 120 mV high",
     "analog1:offset=+120",
     kAnalog,
     {{"analog-error 1"}},
     false},
    {"analog input 0 reads 15 mV low", "analog0:offset=-15", kAnalog, {{}}, false},
    {"analog wires crossed", "analog0-1:swap", kAnalog, {{"analog-crossed"}}, false},
};

TEST_F(BoardCheck, CounterAndAnalogFaultsAreNamed) {
    for (const CheckFaultCase &c : kCheckFaults) {
        SCOPED_TRACE(c.name);
        use({.faults = c.faults});
        const report::Report report = runChecks(c.checks);
        // An assertion rather than an expectation, because the loop below indexes the results by
        // the length of the expected list.
        ASSERT_EQ(report.checkCount, static_cast<int>(c.shown.size()));
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(faultsOf(report.checks[i]), c.shown[i]) << "check " << i;
        }
        // The mark is compared on the last check only: that is the counter where two checks run,
        // and otherwise the single check itself.
        const report::CheckResult &last = report.checks[c.shown.size() - 1];
        EXPECT_EQ(last.dependsOnFaultyWire0, c.dependsOnWire0);
    }
}

// Runs all three checks with wire 0 faulty, so the mark has a chance to appear on the wrong ones.
// The digital check, which finds the fault, must not be marked as depending on it.
TEST_F(BoardCheck, OnlyTheCounterDependsOnWireZero) {
    use({.faults = "A0:stuck=0"});
    const report::Report report = runChecks(kAll);
    ASSERT_EQ(report.checkCount, 3);
    EXPECT_FALSE(report.checks[0].dependsOnFaultyWire0);
    EXPECT_TRUE(report.checks[1].dependsOnFaultyWire0);
    EXPECT_FALSE(report.checks[2].dependsOnFaultyWire0);
}

TEST_F(BoardCheck, AnalogErrorIsTheSignedWorstErrorAgainstTheTolerance) {
    use({.faults = "analog1:offset=+120"});
    const report::Report report = runChecks(kAnalog);
    ASSERT_EQ(report.checks[0].faultCount, 1);
    // Shows that the sign survives: an error of -120 would fail. The fault's own figure and the
    // channel's worst error are kept separately, and both must carry it.
    EXPECT_NEAR(report.checks[0].faults[0].errorMv, 120.0, 0.31);
    EXPECT_NEAR(report.checks[0].worstErrorMv[1], 120.0, 0.31);

    use({.faults = "analog0:offset=-15"});
    // The same 15 mV is judged against 10 and then 16 mV. Because the error is negative, a
    // comparison without its magnitude would take -15 as below 10 and pass the first run.
    EXPECT_EQ(faultsOf(runChecks(kAnalog, 1, 10.0).checks[0]),
              std::vector<std::string>{"analog-error 0"});
    use({.faults = "analog0:offset=-15"});
    EXPECT_EQ(faultsOf(runChecks(kAnalog, 1, 16.0).checks[0]), std::vector<std::string>{});
}

// One row: an analog fault, the tolerance to judge it by, and the texts expected from faultsOf,
// with an empty list for a pass.
struct AnalogToleranceCase {
    const char *faults;
    double toleranceMv;
    std::vector<std::string> shown;
};

// Worst errors: crossed 7343.75 mV, open 4843.75 mV; +10000 mV puts input
// 0 at the top of its range at steps 3 to 5.
const AnalogToleranceCase kAnalogTolerances[] = {
    {"analog0-1:swap", 7344, {}},
    {"analog0-1:swap", 7343, {"analog-crossed"}},
    {"analog0:open", 4844, {}},
    {"analog0:open", 4843, {"analog-open 0"}},
    {"analog0:offset=+10000", 20, {"analog-out-of-range 0"}},
};

// Brackets each worst error between neighbouring whole millivolts: 7343.75 fails at 7343 and
// passes at 7344. Even crossed or open inputs pass once the tolerance covers their error, so the
// kind of fault only names a failure and does not cause it.
TEST_F(BoardCheck, AnAnalogChannelPassesExactlyWhenEveryErrorIsWithinTheTolerance) {
    for (const AnalogToleranceCase &c : kAnalogTolerances) {
        SCOPED_TRACE(testing::Message() << c.faults << ", " << c.toleranceMv << " mV");
        use({.faults = c.faults});
        const report::Report report = runChecks(kAnalog, 1, c.toleranceMv);
        EXPECT_EQ(faultsOf(report.checks[0]), c.shown);
        EXPECT_EQ(report.result, c.shown.empty() ? report::Verdict::Pass : report::Verdict::Fault);
    }
    use({.faults = "analog0:offset=+10000"});
    // Copied by value, because the report it comes from is a temporary that is gone after this
    // statement.
    const report::Fault fault = runChecks(kAnalog).checks[0].faults[0];
    // Bit 0 stands for step 1, so 0x1C, binary 11100, has bits 2, 3 and 4 set, which are steps 3,
    // 4 and 5.
    EXPECT_EQ(fault.stepsAtTop, 0x1CU) << "steps 3, 4 and 5";
    EXPECT_EQ(fault.stepsAtBottom, 0U);
}

TEST_F(BoardCheck, AFaultInSomePassesOnlyIsIntermittent) {
    // Wire 3 (code bits 0 and 3) is open on every third write of the port
    // that drives it: seven writes a pass (all-low and all-high swapped
    // when A drives) put those on patterns 2 and 5 in the first pass (bits
    // it does not drive), 1 and 4 in the second (its two bits), 0, 3 and 6
    // in the third (all-high).
    use({.faults = "wire3:flaky"});
    // Three passes take the flaky wire once through its whole cycle, since 7 writes a pass shift
    // its phase by one each time. The first pass reads right and the other two wrong, hence "3/2".
    const report::Report report = runChecks(kDigital, 3);
    EXPECT_EQ(report.checks[0].calls, 3 * 40);
    EXPECT_EQ(faultsOf(report.checks[0]), std::vector<std::string>{"intermittent 3/2"})
        << "wrong in 2 of 3 passes";

    use({.faults = "wire3:open"});
    // The counterpart to the flaky wire: the same wire open all the time must keep its plain name
    // over several passes and not be called intermittent.
    const report::Report steady = runChecks(kDigital, 3);
    ASSERT_EQ(faultsOf(steady.checks[0]), std::vector<std::string>{"stuck-low 3 both"});
    EXPECT_EQ(steady.checks[0].faults[0].passes, 3) << "seen in every pass";
}

TEST_F(BoardCheck, ChecksTimesAddUpToTheRunOverManyShortPasses) {
    // A pass on the simulated board takes a microsecond or two, the analog
    // check's less than one: each check's time must still be its passes'
    // whole time, not whole microseconds a pass. Outside the checks a pass
    // does next to nothing, so at least half of an undisturbed run is the
    // checks', each check alone and all three. A busy machine can stop the
    // run between two checks for longer than the run itself: that time only
    // adds, so the run least disturbed of a few is the one held to it,
    // while whole microseconds a pass would lose in every run alike.
    constexpr int kRuns = 20;
    // Each check is timed alone as well as together, so a loss in the shortest one cannot hide
    // behind the time of the others.
    for (const std::array<bool, 3> which :
         {std::array{true, false, false}, std::array{false, true, false},
          std::array{false, false, true}, std::array{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "digital " << which[0] << ", counter " << which[1]
                                        << ", analog " << which[2]);
        // These starting values let the loop begin. It then stops at the first run that meets the
        // bound, so a quiet machine needs one run for each selection and only a disturbed one goes
        // on towards 20.
        std::int64_t leastOutsideUs = INT64_MAX;
        std::int64_t itsChecksUs = 0;
        for (int run = 0; run < kRuns && leastOutsideUs > itsChecksUs; ++run) {
            // With 1000 passes, a fraction lost in each one adds up. If a pass of 0.8 us were cut
            // to whole microseconds, the check's time would come to 0 instead of about 800 us, and
            // nearly the whole run would count as outside.
            const report::Report report = runChecks(which, 1000);
            std::int64_t checksUs = 0;
            for (int i = 0; i < report.checkCount; ++i) {
                checksUs += report.checks[static_cast<std::size_t>(i)].durationUs;
            }
            // The checks run within the measured run, so their sum can never be the larger. This
            // catches time counted twice, which the bound below would not notice.
            ASSERT_LE(checksUs, report.durationUs);
            // Both figures are taken from the same run; a least outside time set against another
            // run's checks would compare unrelated measurements.
            if (report.durationUs - checksUs < leastOutsideUs) {
                leastOutsideUs = report.durationUs - checksUs;
                itsChecksUs = checksUs;
            }
        }
        EXPECT_LE(leastOutsideUs, itsChecksUs)
            << "the least time outside the checks in " << kRuns << " runs, " << leastOutsideUs
            << " us, is more than the checks' " << itsChecksUs << " us";
    }
}

// One row for repeated runs. A steadyPasses of 0 says that the first fault is not a steady one,
// and the test then leaves out the checks on it.
struct RepeatCase {
    const char *faults;  // DIO_SIM_FAULTS
    int repeat;
    std::vector<std::string> shown;  // wires intermittent as wire/passes wrong
    int steadyPasses;                // "passes" of the first fault when it is steady
};

// A flaky wire opens on every third write of the driving port: in passes
// 1, 4, 7, ... at patterns that drive wires 1 and 5 low anyway, so those
// passes read right and the other passes wrong.
const RepeatCase kRepeatCases[] = {
    {"wire1:flaky,wire5:flaky", 20, {"intermittent 1/13,5/13"}, 0},
    {"wire2-5:short,wire1:flaky", 3, {"short 2,5 both", "intermittent 1/2"}, 3},
    {"wire2-5:short", 3, {"short 2,5 both"}, 3},
};

// In 20 passes, the ones that read right are 1, 4, 7, 10, 13, 16 and 19; that is 7, so 13 are
// wrong. In 3 passes only the first reads right, which gives 2. Wires that come and go share one
// fault, and it is listed after the steady one even when its wire number is lower.
TEST_F(BoardCheck, WiresThatComeAndGoAreIntermittentBesideTheSteadyFaults) {
    for (const RepeatCase &c : kRepeatCases) {
        SCOPED_TRACE(c.faults);
        use({.faults = c.faults});
        const report::Report report = runChecks(kDigital, c.repeat);
        EXPECT_EQ(faultsOf(report.checks[0]), c.shown);
        // Flaky wire 1 must not spoil the short of wires 2 and 5: the short still counts as seen
        // in all 3 passes and is not itself marked intermittent.
        if (c.steadyPasses > 0) {
            EXPECT_EQ(report.checks[0].faults[0].passes, c.steadyPasses) << "seen in every pass";
            EXPECT_FALSE(report.checks[0].faults[0].intermittent);
        }
    }
}

// What the digital check says, sentence by sentence, as the report shows it:
// an ambiguous diagnosis's explanations numbered, their faults joined by " + ".
std::vector<std::string> digitalSentences(const report::Report &report) {
    std::vector<std::string> said;
    const report::CheckResult &check = report.checks[0];
    for (int i = 0; i < check.faultCount; ++i) {
        const report::Fault &fault = check.faults[static_cast<std::size_t>(i)];
        // Each sentence gets a fresh text, and its bytes are read up to the terminating zero.
        report_format::Text text;
        sentences::faultSentence(text, fault, check, report.toleranceMv);
        said.emplace_back(text.bytes.data());
        if (fault.kind != report::Kind::WiringAmbiguous) {
            continue;
        }
        // The choices are looked up by the fault's own group, so a report with two ambiguous
        // groups lists each one's explanations directly after its sentence. Choices count from 0
        // and are shown from 1.
        for (int a = 0; a < digital::choiceCount(check.diagnosis, fault.group); ++a) {
            const digital::Explanation e = digital::choiceOf(check.diagnosis, fault.group, a);
            std::string line = std::to_string(a + 1) + ".";
            for (int f = 0; f < e.faultCount; ++f) {
                report_format::Text one;
                sentences::wiringSentence(one, e.faults[static_cast<std::size_t>(f)]);
                line += (f == 0 ? " " : " + ") + std::string(one.bytes.data());
            }
            said.push_back(line);
        }
    }
    return said;
}

// Takes whole simulator settings instead of a fault string alone, since some stories also need
// port B held at a value or another pull level.
struct StoryCase {
    const char *name;
    sim_test::Settings settings;
    std::vector<std::string> said;
};

// Boards whose faults the old diagnosis told wrong: each sentence now holds
// together with the others, and a cable fault shows both ways.
TEST_F(BoardCheck, SeveralFaultsAreToldTruthfully) {
    // Where a row sets no pull, undriven inputs read low, so two open wires read 0 whatever is
    // driven. One line stuck low with both wires shorted reads the same, and either wire's line
    // may be the stuck one: three explanations of two faults each. With three open wires, the
    // three opens would take three faults, so only the two-fault explanations remain, one for each
    // wire.
    const StoryCase cases[] = {
        {"a swap with one of its wires open",
         {.faults = "wire1-6:swap,wire1:open"},
         {"Line A1 or B6 is stuck low, or wire 1 is open.",
          "Wires 1 and 6 are crossed: A1 reaches B6, and A6 reaches B1."}},
        {"a short beside a line that reads low",
         {.faults = "A5:reads=0,wire4-5:short"},
         {"Wires 4 and 5 are shorted together.", "Line A5 does not read: its input stays low."}},
        {"a short beside a line that does not drive",
         {.faults = "A5:no-drive,wire4-5:short"},
         {"Wires 4 and 5 are shorted together.",
          "Line A5 does not drive (its output stage is dead)."}},
        {"port B held at 0x55: one sentence for the whole port",
         {.portB = "0x55"},
         {"Port B reads 0x55 whatever is driven, and port A reads 0x00: no cable joins the "
          "ports, and port B's lines are held at 0x55 from outside."}},
        {"port B held at 0x55, inputs with pull-ups",
         {.portB = "0x55", .pull = "up"},
         {"Port B reads 0x55 whatever is driven, and port A reads 0xFF: no cable joins the "
          "ports, and port B's lines are held at 0x55 from outside."}},
        {"two open wires read like a short with a stuck line",
         {.faults = "wire1:open,wire2:open"},
         {"The readings of wires 1 and 2 fit any of 3 explanations, and cannot tell which is on "
          "the board; wires 1 and 2 read alike.",
          "1. Line A1 or B1 is stuck low. + Wires 1 and 2 are shorted together.",
          "2. Wire 1 reads low whatever is driven, in both directions: line A1 or B1 is stuck "
          "low, or wire 1 is open. + Wire 2 reads low "
          "whatever is driven, in both directions: line A2 or B2 is stuck low, or wire 2 is "
          "open.",
          "3. Wires 1 and 2 are shorted together. + Line A2 or B2 is stuck low."}},
        {"no pull: an open wire is named on its own wire, once the text says the inputs float",
         {.faults = "wire6:open", .pull = "none"},
         {"Wire 6 is open between A6 and B6: both its ends read what an undriven input "
          "reads."}},
        {"a reversed connector is one fault, named as one",
         {.faults = "wire0-7:swap,wire1-6:swap,wire2-5:swap,wire3-4:swap"},
         {"The connector is reversed: A0 reaches B7, A1 reaches B6, ..., A7 reaches B0."}},
        {"three faults on three wires: wires 1 and 4 an ambiguous group, wire 6 named alone",
         {.faults = "wire1:open,wire4:open,A6:stuck=1"},
         // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a sentence over two lines
         {"The readings of wires 1 and 4 fit any of 3 explanations, and cannot tell which is on "
          "the board; wires 1 and 4 read alike.",
          "1. Line A1 or B1 is stuck low. + Wires 1 and 4 are shorted together.",
          "2. Wire 1 reads low whatever is driven, in both directions: line A1 or B1 is stuck "
          "low, or wire 1 is open. + Wire 4 reads low whatever is driven, in both directions: "
          "line A4 or B4 is stuck low, or wire 4 is open.",
          "3. Wires 1 and 4 are shorted together. + Line A4 or B4 is stuck low.",
          "Wire 6 reads high whatever is driven, in both directions: line A6 or B6 is stuck "
          "high."}},
        {"five faults: two ambiguous groups, each its own result, and a fault named between",
         {.faults = "wire1:open,wire2:open,A5:stuck=1,A6:stuck=1,B3:reads=1"},
         // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): sentences over two lines
         {"The readings of wires 1 and 2 fit any of 3 explanations, and cannot tell which is on "
          "the board; wires 1 and 2 read alike.",
          "1. Line A1 or B1 is stuck low. + Wires 1 and 2 are shorted together.",
          "2. Wire 1 reads low whatever is driven, in both directions: line A1 or B1 is stuck "
          "low, or wire 1 is open. + Wire 2 reads low whatever is driven, in both directions: "
          "line A2 or B2 is stuck low, or wire 2 is open.",
          "3. Wires 1 and 2 are shorted together. + Line A2 or B2 is stuck low.",
          "Line B3 does not read: its input stays high.",
          "The readings of wires 5 and 6 fit any of 3 explanations, and cannot tell which is on "
          "the board; wires 5 and 6 read alike.",
          "1. Line A5 or B5 is stuck high. + Wires 5 and 6 are shorted together.",
          "2. Wire 5 reads high whatever is driven, in both directions: line A5 or B5 is stuck "
          "high. + Wire 6 reads high whatever is driven, in both directions: line A6 or B6 is "
          "stuck high.",
          "3. Wires 5 and 6 are shorted together. + Line A6 or B6 is stuck high."}},
        {"two open wires beside two dead outputs that read alike one way: the short of the two "
         "is tried on its own",
         {.faults = "wire1:open,wire2:open,A5:no-drive,A6:no-drive"},
         // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): sentences over two lines
         {"The readings of wires 1 and 2 fit any of 3 explanations, and cannot tell which is on "
          "the board; wires 1 and 2 read alike.",
          "1. Line A1 or B1 is stuck low. + Wires 1 and 2 are shorted together.",
          "2. Wire 1 reads low whatever is driven, in both directions: line A1 or B1 is stuck "
          "low, or wire 1 is open. + Wire 2 reads low whatever is driven, in both directions: "
          "line A2 or B2 is stuck low, or wire 2 is open.",
          "3. Wires 1 and 2 are shorted together. + Line A2 or B2 is stuck low.",
          "Wire 5 reads low when port A drives it, and right when port B drives: line A5 does not "
          "drive, or line B5 does not read (its input stays low).",
          "Wire 6 reads low when port A drives it, and right when port B drives: line A6 does not "
          "drive, or line B6 does not read (its input stays low)."}},
        {"three open wires beside a stuck line: choices alike in kind are told apart by wire",
         {.faults = "wire1:open,wire2:open,wire3:open,A6:stuck=1"},
         // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): sentences over two lines
         {"The readings of wires 1, 2 and 3 fit any of 3 explanations, and cannot tell which is "
          "on the board; wires 1, 2 and 3 read alike.",
          "1. Line A1 or B1 is stuck low. + Wires 1, 2 and 3 are shorted together.",
          "2. Wires 1, 2 and 3 are shorted together. + Line A2 or B2 is stuck low.",
          "3. Wires 1, 2 and 3 are shorted together. + Line A3 or B3 is stuck low.",
          "Wire 6 reads high whatever is driven, in both directions: line A6 or B6 is stuck "
          "high."}},
        {"a short and a dead input on its wire beside a group: the faults named by first wire",
         {.faults = "wire1-6:short,B6:reads=1,B3:reads=1,wire4:open,wire5:open"},
         {"Wires 1 and 6 are shorted together.", "Line B3 does not read: its input stays high.",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): sentences over two lines
          "The readings of wires 4 and 5 fit any of 3 explanations, and cannot tell which is on "
          "the board; wires 4 and 5 read alike.",
          "1. Line A4 or B4 is stuck low. + Wires 4 and 5 are shorted together.",
          "2. Wire 4 reads low whatever is driven, in both directions: line A4 or B4 is stuck "
          "low, or wire 4 is open. + Wire 5 reads low whatever is driven, in both directions: "
          "line A5 or B5 is stuck low, or wire 5 is open.",
          "3. Wires 4 and 5 are shorted together. + Line A5 or B5 is stuck low.",
          "Line B6 does not read: its input stays high."}},
        {"a group beside faults on a crossed cable: only the fewest faults, though a cable "
         "tried before took more",
         {.faults = "B2:stuck=1,wire6:open,wire4-5:swap,wire3:open,wire3-6:short,wire1:open"},
         // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): sentences over two lines
         {"The readings of wires 1, 3 and 6 fit any of 3 explanations, and cannot tell which is "
          "on the board; wires 1, 3 and 6 read alike.",
          "1. Line A1 or B1 is stuck low. + Wires 1, 3 and 6 are shorted together.",
          "2. Wires 1, 3 and 6 are shorted together. + Line A3 or B3 is stuck low.",
          "3. Wires 1, 3 and 6 are shorted together. + Line A6 or B6 is stuck low.",
          "Wire 2 reads high whatever is driven, in both directions: line A2 or B2 is stuck "
          "high.",
          "Wires 4 and 5 are crossed: A4 reaches B5, and A5 reaches B4."}},
        {"four faults of different kinds on separate wires: four sentences",
         {.faults = "wire1:open,wire2-3:short,A5:stuck=1,B7:reads=1"},
         {"Wire 1 reads low whatever is driven, in both directions: line A1 or B1 is stuck low, "
          "or wire 1 is open.",
          "Wires 2 and 3 are shorted together.",
          "Wire 5 reads high whatever is driven, in both directions: line A5 or B5 is stuck "
          "high.",
          "Line B7 does not read: its input stays high."}},
    };
    for (const StoryCase &c : cases) {
        SCOPED_TRACE(c.name);
        use(c.settings);
        const report::Report report = runChecks(kDigital);
        EXPECT_EQ(report.result, report::Verdict::Fault);
        // Compares wording, number and order of the sentences at once, so a change to the text in
        // the sentence code has to be made here too.
        EXPECT_EQ(digitalSentences(report), c.said);
    }
}

// A soak run hands over its report so far between passes, every
// checkpoint interval: running, judged, with the passes made; its end is
// not running.
struct Checkpoints {
    // Copies of the reports in the order they were handed over, so that later passes cannot change
    // what was seen.
    std::vector<report::Report> seen;
};

// A plain function that can be stored as the watcher's checkpoint; the collector comes back
// through the untyped context, which must therefore point to a Checkpoints object.
void keep(void *context, const report::Report &report) {
    static_cast<Checkpoints *>(context)->seen.push_back(report);
}

TEST_F(BoardCheck, ASoakRunHandsOverItsReportAtEachCheckpoint) {
    use({.faults = "wire2-5:short"});
    command_line::Options options;
    options.checks = kDigital;
    // Three seconds with a checkpoint each second bounds the count from above at 3.
    options.forSeconds = 3;
    options.checkpointSeconds = 1;
    static report::Report report;  // large
    // A static object keeps its values if the test is repeated in one process, so it is emptied
    // before the run.
    report = report::Report{};
    Checkpoints checkpoints;
    runner::Watcher watcher;
    watcher.context = &checkpoints;
    watcher.checkpoint = keep;
    runner::run(options, report, watcher);
    // About one a second of the three; a slow machine may miss one.
    ASSERT_GE(checkpoints.seen.size(), 2U);
    EXPECT_LE(checkpoints.seen.size(), 3U);
    // Starting from 0 also demands that the first checkpoint has at least one finished pass.
    long before = 0;
    for (const report::Report &seen : checkpoints.seen) {
        EXPECT_TRUE(seen.running);
        EXPECT_GT(seen.passes, before) << "passes so far, more each time";
        before = seen.passes;
        ASSERT_EQ(seen.checkCount, 1);
        EXPECT_EQ(seen.checks[0].passes, seen.passes);
        ASSERT_EQ(seen.checks[0].faultCount, 1) << "the faults so far, judged";
        // The short is there in every pass, so its count must keep up with the passes made so far;
        // a fault judged only at the end of the run would fail here.
        EXPECT_EQ(seen.checks[0].faults[0].passes, seen.passes);
    }
    EXPECT_FALSE(report.running);
    // Passes may still be made after the last checkpoint, so the final count can be higher but not
    // lower.
    EXPECT_GE(report.passes, before);

    // Not a soak run: no checkpoint, however long it lasts.
    Checkpoints none;
    // The checkpoint function and the interval of 1 second stay set; only forSeconds goes to 0.
    // This shows that the length of the soak, not the interval, decides whether checkpoints are
    // made.
    watcher.context = &none;
    options.forSeconds = 0;
    options.repeat = 3;
    runner::run(options, report, watcher);
    EXPECT_TRUE(none.seen.empty());
}

// Three faults that read like five sets of them: the search must complete
// each set's unknown wires far enough to find them all, not stop at the
// first that fits and name it with confidence.
TEST_F(BoardCheck, ThreeFaultsThatFitFiveExplanationsAreAllListed) {
    // The two shorts share wire 3, and the swap moves wire 3 as well, so the three faults overlap
    // and cannot be judged wire by wire.
    use({.faults = "wire3-5:short,wire2-3:short,wire3-7:swap"});
    const report::Report report = runChecks(kDigital);
    ASSERT_EQ(report.checks[0].faultCount, 1);
    const report::Fault &fault = report.checks[0].faults[0];
    EXPECT_EQ(fault.kind, report::Kind::WiringAmbiguous);
    EXPECT_EQ(fault.alternatives, 5);
    // The list must be complete with its five entries, not five that were kept out of a longer
    // one.
    EXPECT_FALSE(fault.moreAlternatives);
    EXPECT_EQ(report.checks[0].diagnosis.alternativeCount, 5);
}

}  // namespace

namespace {

// The report names the simulated board's codes as its header does.
TEST(BoardCheckSimNames, EveryCodeOfTheSimulatedBoardHasItsName) {
// The # operator takes the argument as it is written, before any macro expansion, so each number
// is paired with the header's own spelling of its name and the two cannot drift apart.
#define NAMED(code) \
    { code, #code }
    const std::pair<int, const char *> codes[] = {
        NAMED(SIM_BAD_BOARD),     NAMED(SIM_NO_BOARD),      NAMED(SIM_BAD_PORT),
        NAMED(SIM_BAD_DIRECTION), NAMED(SIM_PORT_IS_INPUT), NAMED(SIM_BAD_VALUE),
        NAMED(SIM_BAD_POINTER),   NAMED(SIM_BAD_SETTING),   NAMED(SIM_BAD_CHANNEL),
        NAMED(SIM_BAD_RANGE),     NAMED(SIM_BAD_COUNTER),
    };
#undef NAMED
    for (const auto &[code, name] : codes) {
        // Stops at a code without a name and says which one it was, before the names are compared.
        ASSERT_NE(report::simulatedStatusName(code), nullptr) << name;
        EXPECT_STREQ(report::simulatedStatusName(code), name);
    }
    // Success and numbers outside the list above have no name, and the function must answer null
    // for them, so a caller has to check before printing the result.
    EXPECT_EQ(report::simulatedStatusName(SIM_NO_ERROR), nullptr);
    EXPECT_EQ(report::simulatedStatusName(1000), nullptr);
    EXPECT_EQ(report::simulatedStatusName(1012), nullptr);
    EXPECT_EQ(report::simulatedStatusName(5), nullptr);
}

}  // namespace
