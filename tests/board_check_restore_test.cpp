// board-check's checks against the recording fake: the calls each check
// makes, in order, and that the board is always put back at rest — after
// the last call, after a call that fails, and after a stop request.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <string>
#include <vector>

#include "checks.h"
#include "recording_fake.h"
#include "runner.h"

namespace {

std::string describe(const fake::Call &call) {
    std::string text = call.name + " " + std::to_string(call.selector);
    if (call.name == "cbDConfigPort" || call.name == "cbAIn" || call.name == "cbAOut") {
        text += " " + std::to_string(call.code);
    }
    if (call.name == "cbDOut" || call.name == "cbAOut") {
        text += " " + std::to_string(call.value);
    }
    return text;
}

std::vector<std::string> recorded() {
    std::vector<std::string> result;
    for (const fake::Call &call : fake::calls) {
        result.push_back(describe(call));
    }
    return result;
}

// Ports: A is 10, B is 11; directions: 1 output, 2 input.
const std::vector<std::string> kPortsAtRest = {"cbDConfigPort 10 2", "cbDConfigPort 11 2"};
const std::vector<std::string> kAnalogAtRest = {"cbAOut 0 0 32768", "cbAOut 1 0 32768"};

std::vector<std::string> lastTwo(const std::vector<std::string> &calls) {
    return calls.size() < 2 ? calls : std::vector<std::string>(calls.end() - 2, calls.end());
}

int stopAfter = 0;  // the call after which a stop is asked for
int stopSignal = 0;
void askForStop() {
    if (static_cast<int>(fake::calls.size()) == stopAfter) {
        checks::stopRequest.store(stopSignal);
    }
}

class Checks : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        checks::stopRequest.store(0);
    }
    void TearDown() override { checks::stopRequest.store(0); }
};

using CheckRun = checks::Outcome (*)(checks::Session &);

checks::Outcome runDigital(checks::Session &session) {
    digital::Readings aToB{};
    digital::Readings bToA{};
    digital::Idle idle{};
    return checks::digital(session, aToB, bToA, idle);
}
checks::Outcome runCounter(checks::Session &session) {
    verdicts::CounterReadings read;
    return checks::counter(session, read);
}
checks::Outcome runAnalog(checks::Session &session) {
    verdicts::AnalogReadings read{};
    return checks::analog(session, read);
}

struct CheckCase {
    const char *name;
    CheckRun run;
    long calls;
    const std::vector<std::string> *atRest;
    long afterRest;  // calls made once the board is at rest: the digital check's undriven reads
};

const CheckCase kChecks[] = {
    {"digital", runDigital, 40, &kPortsAtRest, 2},
    {"counter", runCounter, 21, &kPortsAtRest, 0},
    {"analog", runAnalog, 22, &kAnalogAtRest, 0},
};

// The two calls that put the board at rest, ending at call `end`.
std::vector<std::string> restoreEndingAt(const std::vector<std::string> &calls, long end) {
    const auto at =
        static_cast<std::ptrdiff_t>(std::min<long>(end, static_cast<long>(calls.size())));
    return at < 2 ? calls : std::vector<std::string>(calls.begin() + at - 2, calls.begin() + at);
}

TEST_F(Checks, DigitalStartsSafeDrivesBothWaysAndEndsWithBothPortsAsInputs) {
    checks::Session session;
    ASSERT_EQ(runDigital(session), checks::Outcome::Done);
    const std::vector<std::string> calls = recorded();
    ASSERT_EQ(calls.size(), 40U);
    EXPECT_EQ(session.calls, 40);
    const std::vector<std::string> start(calls.begin(), calls.begin() + 4);
    EXPECT_EQ(start, (std::vector<std::string>{"cbDConfigPort 10 2", "cbDConfigPort 11 2",
                                               "cbDConfigPort 11 2", "cbDConfigPort 10 1"}))
        << "both as inputs first, then B in before A out";
    const std::vector<std::string> turn(calls.begin() + 18, calls.begin() + 22);
    EXPECT_EQ(turn, (std::vector<std::string>{"cbDConfigPort 10 2", "cbDIn 10", "cbDIn 11",
                                              "cbDConfigPort 11 1"}))
        << "A stops driving, both are read undriven, then B starts";
    const std::vector<std::string> end(calls.end() - 4, calls.end());
    EXPECT_EQ(end, (std::vector<std::string>{"cbDConfigPort 10 2", "cbDConfigPort 11 2", "cbDIn 10",
                                             "cbDIn 11"}))
        << "at rest, both are read undriven again";

    // Seven patterns a direction, each written then read back on the other
    // port: all-low and all-high, A's all-high first and all-low last, B's
    // the other way round, and five between, in the same order both ways,
    // that give each wire its own two of the five.
    std::vector<unsigned int> aPatterns;
    std::vector<unsigned int> bPatterns;
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const std::size_t aAt = i == 0 ? 6 : i == 6 ? 0 : i;
        const fake::Call &aWrite = fake::calls[4 + 2 * aAt];
        const fake::Call &bWrite = fake::calls[22 + 2 * i];
        EXPECT_EQ(describe(fake::calls[5 + 2 * i]), "cbDIn 11");
        EXPECT_EQ(describe(fake::calls[23 + 2 * i]), "cbDIn 10");
        ASSERT_EQ(aWrite.name, "cbDOut");
        ASSERT_EQ(aWrite.selector, 10);
        ASSERT_EQ(bWrite.selector, 11);
        aPatterns.push_back(aWrite.value);
        bPatterns.push_back(bWrite.value);
    }
    EXPECT_EQ(aPatterns, bPatterns) << "the same patterns both ways, in turn";
    EXPECT_EQ(aPatterns.front(), 0x00U);
    EXPECT_EQ(aPatterns.back(), 0xFFU);
    std::vector<unsigned int> wireCodes;
    for (unsigned int wire = 0; wire < 8; ++wire) {
        unsigned int code = 0;
        for (std::size_t bit = 0; bit < 5; ++bit) {
            code |= ((aPatterns[bit + 1] >> wire) & 1U) << bit;
        }
        EXPECT_EQ(__builtin_popcount(code), 2) << "wire " << wire;
        for (const unsigned int other : wireCodes) {
            EXPECT_NE(code, other) << "wire " << wire << " shares its code";
        }
        wireCodes.push_back(code);
    }
}

TEST_F(Checks, CounterClearsCountsFiveEdgesAndClearsAgain) {
    checks::Session session;
    verdicts::CounterReadings read;
    fake::value32 = 7;
    ASSERT_EQ(checks::counter(session, read), checks::Outcome::Done);
    const std::vector<std::string> expected = {
        "cbDConfigPort 10 2", "cbDConfigPort 11 2", "cbDConfigPort 11 2", "cbDConfigPort 10 1",
        "cbCClear 0",         "cbCIn32 0",          "cbDOut 10 0",        "cbDOut 10 1",
        "cbDOut 10 0",        "cbDOut 10 1",        "cbDOut 10 0",        "cbDOut 10 1",
        "cbDOut 10 0",        "cbDOut 10 1",        "cbDOut 10 0",        "cbDOut 10 1",
        "cbCIn32 0",          "cbCClear 0",         "cbCIn32 0",          "cbDConfigPort 10 2",
        "cbDConfigPort 11 2"};
    EXPECT_EQ(recorded(), expected);
    EXPECT_EQ(session.calls, 21);
    EXPECT_EQ(read.afterClear, 7U);
    EXPECT_EQ(read.afterSecondClear, 7U);
}

TEST_F(Checks, AnalogSweepsBothChannelsApartAndEndsAtZeroVolts) {
    checks::Session session;
    verdicts::AnalogReadings read{};
    ASSERT_EQ(checks::analog(session, read), checks::Outcome::Done);
    const std::vector<std::string> calls = recorded();
    ASSERT_EQ(calls.size(), 22U);
    for (std::size_t step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        const fake::Call &out0 = fake::calls[4 * step];
        const fake::Call &out1 = fake::calls[4 * step + 1];
        EXPECT_EQ(out0.name, "cbAOut");
        EXPECT_EQ(out0.selector, 0);
        EXPECT_EQ(out1.selector, 1);
        EXPECT_NE(out0.value, out1.value) << "the channels differ at every step";
        EXPECT_EQ(calls[4 * step + 2], "cbAIn 0 1");
        EXPECT_EQ(calls[4 * step + 3], "cbAIn 1 1");
    }
    EXPECT_EQ(lastTwo(calls), kAnalogAtRest);
}

TEST_F(Checks, AFailingCallStopsTheCheckWhichStillEndsAtRest) {
    for (const CheckCase &c : kChecks) {
        for (long failing = 1; failing <= c.calls; ++failing) {
            SCOPED_TRACE(testing::Message() << c.name << ", call " << failing << " fails");
            fake::reset();
            fake::statuses.assign(static_cast<std::size_t>(failing - 1), 0);
            fake::statuses.push_back(1002);
            checks::Session session;
            EXPECT_EQ(c.run(session), checks::Outcome::Failed);
            EXPECT_EQ(session.status, 1002);
            const std::vector<std::string> calls = recorded();
            // A failing restore is the last call there is; a failing call
            // after it too; otherwise the check stops right after the
            // failing call and restores.
            const long restoreEnd = c.calls - c.afterRest;
            const bool atRest = failing > restoreEnd;
            const bool inRestore = !atRest && failing > restoreEnd - 2;
            EXPECT_EQ(restoreEndingAt(calls, atRest ? restoreEnd : failing + 2), *c.atRest);
            EXPECT_EQ(session.restoreFailed, inRestore);
            EXPECT_EQ(static_cast<long>(calls.size()), atRest      ? failing
                                                       : inRestore ? restoreEnd
                                                                   : failing + 2);
            EXPECT_EQ(session.calls, static_cast<long>(calls.size()));
        }
    }
}

// A board that stops answering: the restore after the failing call fails
// too, and says so, whatever failed first.
TEST_F(Checks, ARestoreAfterAFailingCallThatFailsTooIsKnown) {
    for (const CheckCase &c : kChecks) {
        SCOPED_TRACE(c.name);
        fake::reset();
        fake::statuses.assign(2, 0);
        fake::statuses.resize(static_cast<std::size_t>(c.calls), 1002);
        checks::Session session;
        EXPECT_EQ(c.run(session), checks::Outcome::Failed);
        EXPECT_EQ(session.status, 1002);
        EXPECT_EQ(lastTwo(recorded()), *c.atRest);
        EXPECT_TRUE(session.restoreFailed);
    }
}

TEST_F(Checks, AStopEndsTheCheckAfterTheCallInProgressAtRest) {
    for (const CheckCase &c : kChecks) {
        for (int after = 1; after <= c.calls - 2 - c.afterRest; ++after) {
            SCOPED_TRACE(testing::Message() << c.name << ", stop after call " << after);
            fake::reset();
            checks::stopRequest.store(0);
            stopAfter = after;
            stopSignal = SIGTERM;
            fake::afterCall = askForStop;
            checks::Session session;
            EXPECT_EQ(c.run(session), checks::Outcome::Stopped);
            const std::vector<std::string> calls = recorded();
            EXPECT_EQ(lastTwo(calls), *c.atRest);
            EXPECT_EQ(static_cast<int>(calls.size()), after + 2);
        }
    }
}

TEST_F(Checks, AStopBeforeTheFirstCallMakesNone) {
    checks::stopRequest.store(SIGINT);
    command_line::Options options;
    options.checks = {true, true, true};
    report::Report report;
    const runner::Ending ending = runner::run(options, report);
    EXPECT_TRUE(fake::calls.empty());
    EXPECT_EQ(ending.stopSignal, SIGINT);
    EXPECT_EQ(runner::exitStatus(report, ending), 130);
}

struct EndingCase {
    const char *name;
    int stopSignal;  // asked for after call 10, in the digital check; 0: none
    int failFrom;    // the first failing call; 0: none
    int failCount;   // how many calls fail from there on
    int exitStatus;
};

const EndingCase kEndings[] = {
    {"SIGINT in the digital check", SIGINT, 0, 0, 130},
    {"SIGTERM in the digital check", SIGTERM, 0, 0, 143},
    {"restore fails after SIGINT", SIGINT, 11, 2, 1},
    {"a call fails", 0, 9, 1, 1},
    {"the board is absent", 0, 1, 100, 1},
};

TEST_F(Checks, RunEndsWithTheStatusOfHowItEnded) {
    for (const EndingCase &c : kEndings) {
        SCOPED_TRACE(c.name);
        fake::reset();
        checks::stopRequest.store(0);
        if (c.stopSignal != 0) {
            stopAfter = 10;
            stopSignal = c.stopSignal;
            fake::afterCall = askForStop;
        }
        if (c.failFrom > 0) {
            fake::statuses.assign(static_cast<std::size_t>(c.failFrom - 1), 0);
            fake::statuses.insert(fake::statuses.end(), static_cast<std::size_t>(c.failCount),
                                  1002);
        }
        command_line::Options options;
        options.checks = {true, true, true};
        report::Report report;
        const runner::Ending ending = runner::run(options, report);
        EXPECT_EQ(runner::exitStatus(report, ending), c.exitStatus);
        EXPECT_EQ(lastTwo(recorded()), kPortsAtRest);
        // The run stops at the first error or stop; the checks after it are
        // in the report, not run.
        ASSERT_EQ(report.checkCount, 3);
        EXPECT_EQ(report.checks[0].verdict, c.stopSignal == 0 || c.failFrom > 0
                                                ? report::Verdict::Error
                                                : report::Verdict::Stopped);
        EXPECT_EQ(report.checks[1].verdict, report::Verdict::NotRun);
        EXPECT_EQ(report.checks[2].verdict, report::Verdict::NotRun);
        EXPECT_EQ(report.result, c.stopSignal == 0 || c.failFrom > 0 ? report::Verdict::Error
                                                                     : report::Verdict::Stopped);
        if (c.stopSignal == 0) {
            EXPECT_EQ(report.checks[0].status, 1002);
        }
    }
}

TEST_F(Checks, RepeatedRunsEveryChosenCheckInOrderEachPass) {
    command_line::Options options;
    options.checks = {true, true, true};
    options.repeat = 3;
    report::Report report;
    runner::run(options, report);
    ASSERT_EQ(report.checkCount, 3);
    EXPECT_EQ(report.checks[0].calls, 3 * 40);
    EXPECT_EQ(report.checks[1].calls, 3 * 21);
    EXPECT_EQ(report.checks[2].calls, 3 * 22);
    EXPECT_EQ(fake::calls.size(), 3U * (40 + 21 + 22));
    // Each pass: the digital check's safe start, then the counter's, then
    // the analog sweep.
    EXPECT_EQ(describe(fake::calls[83]), "cbDConfigPort 10 2") << "the second pass starts";
    EXPECT_EQ(describe(fake::calls[40 + 21]), "cbAOut 0 0 1024");
}

TEST_F(Checks, AFaultIsIntermittentOnlyAgainstThePassesThatRanToTheirEnd) {
    // Every line reads 0: nothing driven, one fault. The second pass fails.
    fake::statuses.assign(40 + 9, 0);
    fake::statuses.push_back(1002);
    command_line::Options options;
    options.checks = {true, false, false};
    options.repeat = 3;
    report::Report report;
    runner::run(options, report);
    ASSERT_EQ(report.checkCount, 1);
    EXPECT_EQ(report.checks[0].verdict, report::Verdict::Error);
    EXPECT_EQ(report.checks[0].passes, 1) << "one pass ran to its end";
    ASSERT_EQ(report.checks[0].faultCount, 1);
    EXPECT_EQ(report.checks[0].faults[0].passes, 1) << "seen in every pass that ended";
}

// The recording fake as a board with its cable: a read gives back what the
// other port last wrote, and analog input n what output n was last set to,
// plus `analogOffset` counts. Until `loopbackFrom` calls, reads give 0.
std::size_t loopbackFrom = 0;
int analogOffset = 0;
std::array<std::uint32_t, 2> analogOut{};
void loopback() {
    const fake::Call &call = fake::calls.back();
    if (fake::calls.size() <= loopbackFrom) {
        fake::value16 = 0;
        return;
    }
    if (call.name == "cbDOut") {
        fake::value16 = static_cast<std::uint16_t>(call.value);
    } else if (call.name == "cbAOut") {
        analogOut[static_cast<std::size_t>(call.selector)] = call.value;
    } else if (call.name == "cbAIn") {
        const std::uint32_t out = analogOut[static_cast<std::size_t>(call.selector)];
        fake::value16 =
            static_cast<std::uint16_t>(16384 + out / 2 + static_cast<std::uint32_t>(analogOffset));
    }
}

TEST_F(Checks, AnErrorInALaterPassOutranksFaultsOfAnEarlierOne) {
    // Pass 1: every line reads 0 and the counter counts nothing; pass 2
    // fails in its digital check.
    fake::statuses.assign(40 + 21 + 22 + 5, 0);
    fake::statuses.push_back(1002);
    command_line::Options options;
    options.checks = {true, true, true};
    options.repeat = 2;
    report::Report report;
    const runner::Ending ending = runner::run(options, report);
    ASSERT_EQ(report.checkCount, 3);
    EXPECT_EQ(report.checks[0].verdict, report::Verdict::Error);
    EXPECT_EQ(report.checks[1].verdict, report::Verdict::Fault);
    EXPECT_EQ(report.result, report::Verdict::Error);
    EXPECT_EQ(runner::exitStatus(report, ending), 1);
}

TEST_F(Checks, NothingDrivenOnlyWhenNoPassDroveAnything) {
    // Pass 1 reads 0 everywhere, pass 2 reads back what is driven.
    loopbackFrom = 40;
    fake::afterCall = loopback;
    command_line::Options options;
    options.checks = {true, false, false};
    options.repeat = 2;
    report::Report report;
    runner::run(options, report);
    EXPECT_FALSE(report.checks[0].nothingDriven);
    ASSERT_EQ(report.checks[0].faultCount, 1) << "one fault: every wire, in one pass of two";
    const report::Fault &fault = report.checks[0].faults[0];
    EXPECT_EQ(fault.kind, report::Kind::Intermittent);
    EXPECT_EQ(fault.wiring.wireCount, 8);
    EXPECT_EQ(fault.passesWrong, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));

    // And the other way round: pass 1 good, pass 2 reads 0 everywhere.
    fake::reset();
    loopbackFrom = 0;
    fake::afterCall = [] {
        if (fake::calls.size() > 40) {
            fake::value16 = 0;
        } else {
            loopback();
        }
    };
    runner::run(options, report);
    EXPECT_FALSE(report.checks[0].nothingDriven);
}

TEST_F(Checks, ARepeatedAnalogErrorReportsItsLargestError) {
    // Input 0 and 1 read high by 100 counts in the first pass, 200 in the
    // second: 30.5 mV, then 61.0 mV (at 0.30517578125 mV a count).
    loopbackFrom = 0;
    analogOffset = 100;
    fake::afterCall = [] {
        analogOffset = fake::calls.size() > 22 ? 200 : 100;
        loopback();
    };
    command_line::Options options;
    options.checks = {false, false, true};
    options.repeat = 2;
    report::Report report;
    runner::run(options, report);
    ASSERT_EQ(report.checks[0].faultCount, 2);
    EXPECT_NEAR(report.checks[0].faults[0].errorMv, 61.03515625, 0.16);
    EXPECT_EQ(report.checks[0].faults[0].passes, 2);
    EXPECT_NEAR(report.checks[0].worstErrorMv[1], 61.03515625, 0.16);
}

}  // namespace
