// The judging step as pure functions: passes of readings in, the finished
// report out. Readings come from a small model of the cable written here.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "judge.h"

namespace {

using report::Check;
using report::Kind;
using report::Verdict;

// Both directions' readings of one pass.
struct Pass {
    digital::Readings aToB = digital::goodReadings();
    digital::Readings bToA = digital::goodReadings();
    digital::Idle idle{};  // what a board with pull-downs reads undriven
};

bool bitOf(unsigned value, int n) { return ((value >> n) & 1U) != 0; }

void setBit(std::uint8_t &byte, int n, bool high) {
    byte = static_cast<std::uint8_t>(high ? byte | (1U << n) : byte & ~(1U << n));
}

// Wire n reads low at the patterns in `patterns` (bit p), both ways: open
// on inputs that read low.
Pass lowAt(Pass pass, int n, unsigned patterns = 0x7F) {
    for (int p = 0; p < digital::kPatterns; ++p) {
        if (bitOf(patterns, p)) {
            setBit(pass.aToB[static_cast<std::size_t>(p)], n, false);
            setBit(pass.bToA[static_cast<std::size_t>(p)], n, false);
        }
    }
    return pass;
}

// Wires n and m shorted, low winning.
Pass shorted(Pass pass, int n, int m) {
    for (digital::Readings *readings : {&pass.aToB, &pass.bToA}) {
        for (std::uint8_t &byte : *readings) {
            const bool both = bitOf(byte, n) && bitOf(byte, m);
            setBit(byte, n, both);
            setBit(byte, m, both);
        }
    }
    return pass;
}

// A fault as the tests name it: "stuck-low 3 x2", "short 2,5 x3",
// "intermittent 1/13,5/9", "miscount 4 x1 intermittent".
std::string describe(const report::Fault &fault) {
    static const char *const kWiring[] = {
        "stuck-low",      "stuck-high",    "short",    "swap",      "crossed",
        "reversed",       "open",          "no-drive", "reads-low", "reads-high",
        "nothing-driven", "port-constant", "port-held"};
    std::string text;
    switch (fault.kind) {
        case Kind::Wiring:
            text = kWiring[static_cast<int>(fault.wiring.kind)];
            for (int i = 0; i < fault.wiring.wireCount; ++i) {
                text += (i == 0 ? " " : ",") +
                        std::to_string(fault.wiring.wires[static_cast<std::size_t>(i)]);
            }
            break;
        case Kind::WiringAmbiguous:
            text = "ambiguous " + std::to_string(fault.alternatives);
            break;
        case Kind::WiringUnexplained:
            text = "unexplained";
            break;
        case Kind::Intermittent:
            text = "intermittent";
            for (int i = 0; i < fault.wiring.wireCount; ++i) {
                const auto index = static_cast<std::size_t>(i);
                text += (i == 0 ? " " : ",") + std::to_string(fault.wiring.wires[index]) + "/" +
                        std::to_string(fault.passesWrong[index]);
            }
            return text;
        case Kind::CounterMiscount:
            text = "miscount " + std::to_string(fault.counted);
            break;
        case Kind::CounterNoClear:
            text = "no-clear " + std::to_string(fault.counted);
            break;
        case Kind::AnalogCrossed:
            text = "analog-crossed";
            break;
        case Kind::AnalogOpen:
            text = "analog-open " + std::to_string(fault.channel);
            break;
        case Kind::AnalogError:
            text = "analog-error " + std::to_string(fault.channel);
            break;
        case Kind::AnalogOutOfRange:
            text = "analog-out-of-range " + std::to_string(fault.channel);
            break;
    }
    text += " x" + std::to_string(fault.passes);
    return fault.intermittent ? text + " intermittent" : text;
}

std::vector<std::string> faultsOf(const report::CheckResult &check) {
    std::vector<std::string> shown;
    for (int i = 0; i < check.faultCount; ++i) {
        shown.push_back(describe(check.faults[static_cast<std::size_t>(i)]));
    }
    return shown;
}

report::Report judgedDigital(const std::vector<Pass> &passes) {
    report::Report r;
    r.checkCount = 1;
    r.checks[0] = judge::start(Check::Digital);
    for (const Pass &pass : passes) {
        judge::addDigitalPass(r.checks[0], pass.aToB, pass.bToA, pass.idle);
    }
    judge::conclude(r);
    return r;
}

struct DigitalCase {
    const char *name;
    std::vector<Pass> passes;
    std::vector<std::string> faults;
    int readingSets;
};

TEST(Judge, MergesTheDigitalPassesIntoOneIdentityAFault) {
    const Pass good;
    const Pass flaky1 = lowAt(good, 1, 0x3C);  // wire 1 open at patterns 2 to 5
    const Pass flaky5 = lowAt(good, 5, 0x0E);
    // Wires 1 and 5 each low where the other is: as a short would read.
    const Pass bothLow = shorted(good, 1, 5);
    const Pass short25 = shorted(good, 2, 5);
    // What a line reads undriven is evidence, but never a wire read wrong.
    Pass idle3High = good;
    idle3High.idle = {.a = 0x08, .b = 0x00, .lowA = 0x08, .lowB = 0x00};
    Pass low3Idle3High = lowAt(good, 3);
    low3Idle3High.idle = idle3High.idle;
    const DigitalCase cases[] = {
        {"one good pass", {good}, {}, 1},
        {"a steady fault in every pass is one fault of every pass",
         {lowAt(good, 3), lowAt(good, 3), lowAt(good, 3)},
         {"stuck-low 3 x3"},
         1},
        {"a steady short in every pass", {short25, short25}, {"short 2,5 x2"}, 1},
        {"a wire wrong in some passes is intermittent, not the fault one pass looks like",
         {good, lowAt(good, 3), good, lowAt(good, 3, 0x22)},
         {"intermittent 3/2"},
         3},
        {"two flaky wires never read as a short",
         {flaky1, bothLow, good, flaky5, bothLow},
         {"intermittent 1/3,5/3"},
         4},
        {"a steady short beside a flaky wire stays one steady short",
         {short25, lowAt(short25, 1, 0x3C), short25},
         {"short 2,5 x3", "intermittent 1/1"},
         2},
        {"undriven reads that change between passes make no wire intermittent",
         {good, idle3High, good},
         {},
         2},
        {"nor beside a steady fault on that wire",
         {lowAt(good, 3), low3Idle3High},
         {"stuck-low 3 x2"},
         2},
        {"a wire wrong in every pass but differently is intermittent",
         {lowAt(good, 6, 0x40), lowAt(good, 6, 0x20)},
         {"intermittent 6/2"},
         2},
    };
    for (const DigitalCase &c : cases) {
        SCOPED_TRACE(c.name);
        const report::Report r = judgedDigital(c.passes);
        EXPECT_EQ(faultsOf(r.checks[0]), c.faults);
        EXPECT_EQ(r.checks[0].passes, static_cast<int>(c.passes.size()));
        EXPECT_EQ(r.checks[0].readingSetCount, c.readingSets);
        EXPECT_EQ(r.result, c.faults.empty() ? Verdict::Pass : Verdict::Fault);
    }
}

TEST(Judge, KeepsEachDistinctSetOfReadingsWithItsPassCount) {
    const Pass good;
    const Pass open3 = lowAt(good, 3);
    const report::Report r = judgedDigital({open3, good, open3, open3, good});
    ASSERT_EQ(r.checks[0].readingSetCount, 2);
    EXPECT_EQ(r.checks[0].readings[0].passes, 3) << "in the order first read";
    EXPECT_EQ(r.checks[0].readings[0].aToB, open3.aToB);
    EXPECT_EQ(r.checks[0].readings[0].bToA, open3.bToA);
    EXPECT_EQ(r.checks[0].readings[1].passes, 2);
    EXPECT_EQ(r.checks[0].readings[1].aToB, good.aToB);
    EXPECT_EQ(r.checks[0].passesNotKept, 0);

    // Alike when A drives, not when B drives: two sets.
    Pass whenBDrives = good;
    whenBDrives.bToA = open3.bToA;
    const report::Report oneWay = judgedDigital({good, whenBDrives});
    ASSERT_EQ(oneWay.checks[0].readingSetCount, 2);
    EXPECT_EQ(oneWay.checks[0].readings[1].bToA, open3.bToA);
}

// Wire 7, read by B, observes `observation`: bit p at pattern p.
Pass wire7Reads(unsigned observation) {
    Pass pass;
    for (int p = 0; p < digital::kPatterns; ++p) {
        setBit(pass.aToB[static_cast<std::size_t>(p)], 7, bitOf(observation, p));
    }
    return pass;
}

TEST(Judge, AnEndlessRunKeepsABoundedEvidenceWithExactCountsPerWire) {
    // 1000 passes, wire 7 reading each of the 128 observations in turn;
    // 0x64 is its right one (low, high at patterns 2 and 5, high).
    std::vector<Pass> passes;
    for (unsigned i = 0; i < 1000; ++i) {
        passes.push_back(wire7Reads(i % 128));
    }
    const report::Report r = judgedDigital(passes);
    const report::CheckResult &check = r.checks[0];
    ASSERT_EQ(check.readingSetCount, 16);
    int kept = 0;
    for (int i = 0; i < check.readingSetCount; ++i) {
        const report::DigitalReadings &set = check.readings[static_cast<std::size_t>(i)];
        EXPECT_EQ(set.aToB, wire7Reads(static_cast<unsigned>(i)).aToB) << "the first 16 read";
        kept += set.passes;
    }
    EXPECT_EQ(kept, 16 * 8);
    EXPECT_EQ(check.passesNotKept, 1000 - 16 * 8);
    EXPECT_EQ(faultsOf(check), std::vector<std::string>{"intermittent 7/992"})
        << "right in the 8 passes that read 0x64";
}

TEST(Judge, ConcludesTheSameAfterEachPassAsAtTheEnd) {
    // Judged pass by pass, as a run that shows its lines early does: the
    // verdict so far, and at the end the same report as judged at once.
    const std::vector<Pass> passes = {shorted(Pass{}, 2, 5), lowAt(shorted(Pass{}, 2, 5), 1),
                                      shorted(Pass{}, 2, 5)};
    const std::vector<std::vector<std::string>> soFar = {{"short 2,5 x1"},
                                                         {"short 2,5 x2", "intermittent 1/1"},
                                                         {"short 2,5 x3", "intermittent 1/1"}};
    report::Report r;
    r.checkCount = 1;
    r.checks[0] = judge::start(Check::Digital);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        judge::addDigitalPass(r.checks[0], passes[i].aToB, passes[i].bToA, passes[i].idle);
        judge::conclude(r);
        judge::conclude(r);  // twice changes nothing
        EXPECT_EQ(faultsOf(r.checks[0]), soFar[i]) << "after pass " << i + 1;
    }
    EXPECT_EQ(faultsOf(judgedDigital(passes).checks[0]), soFar.back());
}

TEST(Judge, NothingDrivenOnlyWhenEveryPassReadNothing) {
    Pass none;
    none.aToB.fill(0);
    none.bToA.fill(0);
    EXPECT_TRUE(judgedDigital({none, none}).checks[0].nothingDriven);
    EXPECT_FALSE(judgedDigital({none, Pass{}}).checks[0].nothingDriven);
    EXPECT_FALSE(judgedDigital({Pass{}, none}).checks[0].nothingDriven);
    EXPECT_FALSE(judgedDigital({lowAt(Pass{}, 4)}).checks[0].nothingDriven);
    // Wire 3 read right in the second pass: the board drove, whatever the
    // other wires read.
    Pass wire3 = none;
    const digital::Readings good = digital::goodReadings();
    for (std::size_t p = 0; p < good.size(); ++p) {
        setBit(wire3.aToB[p], 3, bitOf(good[p], 3));
        setBit(wire3.bToA[p], 3, bitOf(good[p], 3));
    }
    EXPECT_FALSE(judgedDigital({none, wire3}).checks[0].nothingDriven);
}

report::Fault counterFault(Kind kind, std::uint32_t counted) {
    report::Fault fault;
    fault.kind = kind;
    fault.counted = counted;
    return fault;
}

report::Fault analogFault(Kind kind, int channel, double errorMv) {
    report::Fault fault;
    fault.kind = kind;
    fault.channel = channel;
    fault.errorMv = errorMv;
    return fault;
}

TEST(Judge, MergesTheCounterAndAnalogFaultsByKindAndChannel) {
    report::Report r;
    r.checkCount = 2;
    r.checks[0] = judge::start(Check::Counter);
    r.checks[1] = judge::start(Check::Analog);
    report::CheckResult &counter = r.checks[0];
    report::CheckResult &analog = r.checks[1];
    counter.passes = 3;
    judge::mergeFault(counter, counterFault(Kind::CounterMiscount, 4));
    judge::mergeFault(counter, counterFault(Kind::CounterNoClear, 7));
    judge::mergeFault(counter, counterFault(Kind::CounterMiscount, 3));
    judge::mergeFault(counter, counterFault(Kind::CounterMiscount, 4));
    analog.passes = 2;
    judge::mergeFault(analog, analogFault(Kind::AnalogError, 1, 30.0));
    judge::mergeFault(analog, analogFault(Kind::AnalogError, 0, -25.0));
    judge::mergeFault(analog, analogFault(Kind::AnalogError, 1, -61.0));
    judge::conclude(r);
    EXPECT_EQ(faultsOf(counter),
              (std::vector<std::string>{"miscount 4 x3", "no-clear 7 x1 intermittent"}))
        << "a miscount is one fault whatever it counted; it keeps the first count";
    EXPECT_EQ(faultsOf(analog),
              (std::vector<std::string>{"analog-error 1 x2", "analog-error 0 x1 intermittent"}));
    EXPECT_EQ(analog.faults[0].errorMv, -61.0) << "the largest error, with its sign";

    report::CheckResult range = judge::start(Check::Analog);
    range.passes = 2;
    report::Fault ends = analogFault(Kind::AnalogOutOfRange, 0, 9000.0);
    ends.stepsAtTop = 0x04U;
    judge::mergeFault(range, ends);
    ends.stepsAtTop = 0x18U;
    ends.stepsAtBottom = 0x01U;
    judge::mergeFault(range, ends);
    ASSERT_EQ(range.faultCount, 1);
    EXPECT_EQ(range.faults[0].stepsAtTop, 0x1CU) << "the steps of every pass";
    EXPECT_EQ(range.faults[0].stepsAtBottom, 0x01U);
}

TEST(Judge, AnalogPassesKeepTheLargestErrorOfEachChannel) {
    report::CheckResult analog = judge::start(Check::Analog);
    verdicts::AnalogReadings read{};
    for (std::size_t step = 0; step < verdicts::kSteps; ++step) {
        // Inputs read the outputs' volts: half the count and a quarter up.
        for (std::size_t channel = 0; channel < 2; ++channel) {
            read[step][channel] =
                static_cast<std::uint16_t>(16384 + verdicts::kSweep[step][channel] / 2);
        }
    }
    read[2][0] = static_cast<std::uint16_t>(read[2][0] + 10);  // +3.05 mV
    judge::addAnalogPass(analog, read, 20.0);
    read[2][0] = static_cast<std::uint16_t>(read[2][0] - 30);   // -6.10 mV
    read[4][1] = static_cast<std::uint16_t>(read[4][1] + 100);  // +30.5 mV
    judge::addAnalogPass(analog, read, 20.0);
    const verdicts::AnalogReadings worst = read;
    read[2][0] = static_cast<std::uint16_t>(read[2][0] + 20);
    read[4][1] = static_cast<std::uint16_t>(read[4][1] - 100);
    judge::addAnalogPass(analog, read, 20.0);
    EXPECT_NEAR(analog.worstErrorMv[0], -6.1035, 0.001);
    EXPECT_NEAR(analog.worstErrorMv[1], 30.5176, 0.001);
    EXPECT_EQ(analog.passes, 3);
    // The pass with the largest error, for the plot, in volts: outputs -5 V
    // to +5 V and inputs -10 V to +10 V over the 65536 counts.
    for (std::size_t step = 0; step < verdicts::kSteps; ++step) {
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const report::AnalogPoint &point = analog.analogRead[step][channel];
            EXPECT_DOUBLE_EQ(point.drivenV,
                             -5.0 + verdicts::kSweep[step][channel] * 10.0 / 65536.0);
            EXPECT_DOUBLE_EQ(point.readV, -10.0 + worst[step][channel] * 20.0 / 65536.0);
        }
    }
    report::Report r;
    r.checkCount = 1;
    r.checks[0] = analog;
    judge::conclude(r);
    EXPECT_EQ(faultsOf(r.checks[0]), std::vector<std::string>{"analog-error 1 x1 intermittent"});
}

// The first call to fail in a check: the one its record names.
const report::Call kFirstFailed{report::Operation::DOut, 0, 10, 0x55};

struct RollUpCase {
    const char *name;
    std::vector<Verdict> checks;  // digital with a fault, counter, analog
    Verdict result;
};

TEST(Judge, TheRunsResultIsItsWorstCheckAnErrorFirst) {
    const RollUpCase cases[] = {
        {"all pass", {Verdict::Pass, Verdict::Pass, Verdict::Pass}, Verdict::Pass},
        {"one fault", {Verdict::Pass, Verdict::Fault, Verdict::Pass}, Verdict::Fault},
        {"an error after a fault", {Verdict::Fault, Verdict::Pass, Verdict::Error}, Verdict::Error},
        {"a fault after an error", {Verdict::Error, Verdict::Fault, Verdict::Pass}, Verdict::Error},
        {"no check", {}, Verdict::Pass},
    };
    for (const RollUpCase &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r;
        for (const Verdict verdict : c.checks) {
            const auto check = static_cast<Check>(r.checkCount);
            report::CheckResult &result = r.checks[static_cast<std::size_t>(r.checkCount++)];
            result = judge::start(check);
            if (check == Check::Digital) {
                const Pass pass = verdict == Verdict::Pass ? Pass{} : lowAt(Pass{}, 2);
                judge::addDigitalPass(result, pass.aToB, pass.bToA, pass.idle);
            } else {
                ++result.passes;
                if (verdict == Verdict::Fault) {
                    judge::mergeFault(result, counterFault(Kind::CounterMiscount, 0));
                }
            }
            if (verdict == Verdict::Error) {
                judge::addFailedPass(result, 1002, kFirstFailed);
                judge::addFailedPass(result, 7, report::Call{});
            }
        }
        judge::conclude(r);
        EXPECT_EQ(r.result, c.result);
        for (std::size_t i = 0; i < c.checks.size(); ++i) {
            EXPECT_EQ(r.checks[i].verdict, c.checks[i]) << "check " << i;
            EXPECT_EQ(r.checks[i].status, c.checks[i] == Verdict::Error ? 1002 : 0)
                << "the first failing status";
            if (c.checks[i] == Verdict::Error) {
                EXPECT_EQ(r.checks[i].failedCall.operation, report::Operation::DOut)
                    << "the call that returned it";
                EXPECT_EQ(r.checks[i].failedCall.value, 0x55);
            }
        }
    }
}

// A stop cuts a pass short; what the finished passes found stands. A check
// that saw a fault is a fault whatever ended it, and so is the run; an
// error outranks both.
TEST(Judge, AFaultSeenStandsWhateverStoppedTheRun) {
    const struct {
        const char *name;
        bool faultBefore;  // the digital check's finished pass read wire 2 low
        bool errorToo;     // the counter's pass failed a call
        Verdict digital;
        Verdict run;
    } cases[] = {
        {"stopped in its second pass after a fault", true, false, Verdict::Fault, Verdict::Fault},
        {"stopped in its second pass after a good one", false, false, Verdict::Stopped,
         Verdict::Stopped},
        {"an error outranks the fault", true, true, Verdict::Fault, Verdict::Error},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r;
        r.checkCount = 2;
        r.stopped = true;
        report::CheckResult &digital = r.checks[0];
        digital = judge::start(Check::Digital);
        const Pass pass = c.faultBefore ? lowAt(Pass{}, 2) : Pass{};
        judge::addDigitalPass(digital, pass.aToB, pass.bToA, pass.idle);
        judge::addStoppedPass(digital);
        report::CheckResult &counter = r.checks[1];
        counter = judge::start(Check::Counter);
        if (c.errorToo) {
            judge::addFailedPass(counter, 1002, kFirstFailed);
        }
        judge::conclude(r);
        EXPECT_EQ(digital.verdict, c.digital);
        EXPECT_TRUE(digital.stopped);
        EXPECT_EQ(digital.faultCount, c.faultBefore ? 1 : 0);
        EXPECT_EQ(counter.verdict, c.errorToo ? Verdict::Error : Verdict::NotRun);
        EXPECT_EQ(r.result, c.run);
    }
}

// A change seen only while one port drives is a change all the same: a
// wire that reads wrong in some passes, and only when B drives, is
// intermittent, never steady nor good.
TEST(Judge, AWireThatChangesOnlyOneWayIsIntermittent) {
    for (const bool whenBDrives : {true, false}) {
        SCOPED_TRACE(whenBDrives ? "when B drives" : "when A drives");
        Pass wrong;
        std::uint8_t &byte = (whenBDrives ? wrong.bToA : wrong.aToB)[3];  // 0x26: wire 3 low
        setBit(byte, 3, true);
        const report::Report r = judgedDigital({Pass{}, wrong, Pass{}, wrong});
        EXPECT_EQ(faultsOf(r.checks[0]), (std::vector<std::string>{"intermittent 3/2"}));
        EXPECT_EQ(r.checks[0].changingWires, 1U << 3U);
    }
}

// An unexplained result whose wire 0 read wrong only while B drove: the
// counter, on wire 0, depends on it.
TEST(Judge, TheCounterDependsOnWire0ReadWrongOnlyOneWayInAnUnexplainedResult) {
    report::Report r;
    r.checkCount = 2;
    r.checks[0] = judge::start(Check::Digital);
    // Wires 1 and 4 fit nothing; wire 0 reads high at 0x38 when B drives.
    judge::addDigitalPass(r.checks[0], {0x00, 0x49, 0x85, 0x36, 0x38, 0xC0, 0xFF},
                          {0x10, 0x5B, 0x97, 0x24, 0x2B, 0xD2, 0xEF}, digital::Idle{});
    r.checks[1] = judge::start(Check::Counter);
    ++r.checks[1].passes;
    judge::conclude(r);
    ASSERT_EQ(r.checks[0].diagnosis.outcome, digital::Outcome::Unexplained);
    ASSERT_EQ(digital::misread(r.checks[0].diagnosis.aToB, 0), 0);
    EXPECT_TRUE(r.checks[1].dependsOnFaultyWire0);
}

// A search that stopped counting says so in the report, so that no reader
// takes those listed for all that fit.
TEST(Judge, TheExplanationsListedAreCarriedIntoTheReport) {
    // Every wire but 3 reads low both ways.
    const digital::Readings read = {0x00, 0x08, 0x00, 0x00, 0x08, 0x00, 0x08};
    report::Report r;
    r.checkCount = 1;
    r.checks[0] = judge::start(Check::Digital);
    judge::addDigitalPass(r.checks[0], read, read, digital::Idle{});
    judge::conclude(r);
    // The undriven reads leave seven explanations: a short of the seven
    // with one of its wires stuck; the fault carries the diagnosis's list.
    ASSERT_EQ(r.checks[0].faultCount, 1);
    EXPECT_EQ(r.checks[0].faults[0].kind, Kind::WiringAmbiguous);
    EXPECT_EQ(r.checks[0].diagnosis.alternativeCount, 7);
    EXPECT_EQ(r.checks[0].faults[0].moreAlternatives, r.checks[0].diagnosis.moreAlternatives);
    EXPECT_EQ(r.checks[0].faults[0].alternatives, r.checks[0].diagnosis.alternativeCount);
}

struct Wire0Case {
    const char *name;
    std::vector<Pass> digital;
    bool depends;
};

TEST(Judge, TheCounterAloneDependsOnAFaultyWire0) {
    Pass swap03;  // A0 reaches B3 and A3 reaches B0, both ways
    for (digital::Readings *readings : {&swap03.aToB, &swap03.bToA}) {
        for (std::uint8_t &byte : *readings) {
            const bool b0 = bitOf(byte, 0);
            setBit(byte, 0, bitOf(byte, 3));
            setBit(byte, 3, b0);
        }
    }
    // Wire 7 reads low when A drives, and wire 0's levels when B drives: a
    // short of wires 0 and 7 with wire 0's driver winning, and wire 7 open or
    // B7's input dead.
    Pass wire0Wins;
    for (std::size_t p = 0; p < wire0Wins.aToB.size(); ++p) {
        setBit(wire0Wins.aToB[p], 7, false);
        setBit(wire0Wins.bToA[p], 7, bitOf(wire0Wins.bToA[p], 0));
    }
    const Wire0Case cases[] = {
        {"a good wire 0", {Pass{}}, false},
        {"wire 0 stuck", {lowAt(Pass{}, 0)}, true},
        {"another wire stuck", {lowAt(Pass{}, 4)}, false},
        {"wire 0 in a swap", {swap03}, true},
        {"wire 0 intermittent", {Pass{}, lowAt(Pass{}, 0, 0x02)}, true},
        {"wire 0 shorted", {shorted(Pass{}, 6, 0)}, true},
        {"wire 0 in every one of several explanations", {lowAt(lowAt(Pass{}, 0), 1)}, true},
        {"wire 0 read right, but shorted in every explanation", {wire0Wins}, true},
        {"several explanations, none on wire 0", {lowAt(lowAt(Pass{}, 4), 5)}, false},
        {"unexplained, wire 0 among the wires read wrong",
         {shorted(lowAt(lowAt(Pass{}, 0), 4), 6, 7)},
         true},
        {"unexplained, wire 0 read right", {shorted(lowAt(lowAt(Pass{}, 3), 4), 6, 7)}, false},
    };
    for (const Wire0Case &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r;
        r.checkCount = 3;
        r.checks[0] = judge::start(Check::Digital);
        r.checks[1] = judge::start(Check::Counter);
        r.checks[2] = judge::start(Check::Analog);
        for (const Pass &pass : c.digital) {
            judge::addDigitalPass(r.checks[0], pass.aToB, pass.bToA, pass.idle);
        }
        judge::conclude(r);
        EXPECT_FALSE(r.checks[0].dependsOnFaultyWire0);
        EXPECT_EQ(r.checks[1].dependsOnFaultyWire0, c.depends);
        EXPECT_FALSE(r.checks[2].dependsOnFaultyWire0);
    }
}

// Times: pass p at (p + 1) seconds.
TEST(Judge, AFaultSpansTheFirstToTheLastPassThatSawIt) {
    report::Report r;
    r.checkCount = 2;
    r.checks[0] = judge::start(Check::Digital);
    r.checks[1] = judge::start(Check::Counter);
    report::CheckResult &digital = r.checks[0];
    report::CheckResult &counter = r.checks[1];
    // Wire 1 wrong in passes 0 and 2, wire 5 in pass 1 only.
    const Pass digitalPasses[] = {lowAt(Pass{}, 1), lowAt(Pass{}, 5), lowAt(Pass{}, 1), Pass{}};
    // The counter miscounts in passes 1 and 3.
    const verdicts::CounterReadings counted[] = {{0, 5, 0}, {0, 4, 0}, {0, 5, 0}, {0, 3, 0}};
    for (int pass = 0; pass < 4; ++pass) {
        const std::int64_t at = (pass + 1) * std::int64_t{1000};
        judge::passTime(digital, at);
        judge::addDigitalPass(digital, digitalPasses[pass].aToB, digitalPasses[pass].bToA,
                              digitalPasses[pass].idle);
        judge::passTime(counter, at);
        judge::addCounterPass(counter, counted[pass]);
    }
    judge::conclude(r);
    ASSERT_EQ(faultsOf(digital), std::vector<std::string>{"intermittent 1/2,5/1"});
    EXPECT_EQ(digital.faults[0].firstSeenMs, 1000);
    EXPECT_EQ(digital.faults[0].lastSeenMs, 3000) << "wire 1's last, though wire 5 comes after";
    ASSERT_EQ(faultsOf(counter), std::vector<std::string>{"miscount 4 x2 intermittent"});
    EXPECT_EQ(counter.faults[0].firstSeenMs, 2000);
    EXPECT_EQ(counter.faults[0].lastSeenMs, 4000);
    EXPECT_EQ(counter.counterRead, (std::array<std::uint32_t, 3>{0, 4, 0}))
        << "the evidence is the first faulty pass's readings, not the first pass's";
}

TEST(Judge, CrossingsOfTheSameWiresAreTheSameFaultOnlyWhenEachReachesTheSameLine) {
    const auto crossed = [](std::array<int, 3> to) {
        report::Fault fault;
        fault.wiring.kind = digital::Kind::Crossed;
        fault.wiring.wireCount = 3;
        fault.wiring.wires[0] = 0;
        fault.wiring.wires[1] = 1;
        fault.wiring.wires[2] = 2;
        for (std::size_t i = 0; i < to.size(); ++i) {
            fault.wiring.to[i] = to[i];
        }
        return fault;
    };
    EXPECT_TRUE(judge::sameFault(crossed({1, 2, 0}), crossed({1, 2, 0})));
    EXPECT_FALSE(judge::sameFault(crossed({1, 2, 0}), crossed({2, 0, 1})));
}

}  // namespace
