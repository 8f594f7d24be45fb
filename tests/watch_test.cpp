// watch, hold and guide against the recording fake: the calls of their cycles, the
// directions never both outputs, and the board at rest after every end: a
// key, each call of watch's first two cycles (and of hold up to its first
// read) failing, and a stop after each of those calls.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "checks.h"
#include "direction_replay.h"
#include "guide.h"
#include "hold.h"
#include "recording_fake.h"
#include "watch.h"

namespace {

// As the recording library logs them: "cbDConfigPort 0 10 1".
std::vector<std::string> logged() {
    std::vector<std::string> lines;
    for (const fake::Call &call : fake::calls) {
        // Name, board and port are common to all calls. What a cbDIn returned is not logged, so
        // expected lists show that a read took place and not its value.
        std::string line =
            call.name + " " + std::to_string(call.board) + " " + std::to_string(call.selector);
        // Code 1 makes the port an output and 2 an input; 10 is port A and 11 is port B.
        if (call.name == "cbDConfigPort") {
            line += " " + std::to_string(call.code);
        }
        if (call.name == "cbDOut") {
            line += " " + std::to_string(call.value);
        }
        lines.push_back(line);
    }
    return lines;
}

// With fewer than two lines the whole list is returned, so the comparison with kAtRest fails
// plainly instead of stepping before the beginning.
std::vector<std::string> lastTwo(const std::vector<std::string> &lines) {
    return lines.size() < 2 ? lines : std::vector<std::string>(lines.end() - 2, lines.end());
}

// Both ports set to input, A first. The same two calls also open a watch's first cycle and a hold,
// so a test that looks for the restore must look at the end of the log.
const std::vector<std::string> kAtRest = {"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2"};

// The console: keys given one per poll, then none; draws counted. A
// guide's answers are pressed one per question, once it is shown.
struct TestConsole {
    // A '\0' in here stands for a poll at which nothing was pressed.
    std::string keys;
    std::size_t next = 0;
    int draws = 0;
    std::string last;
    std::string answers;
    std::size_t nextAnswer = 0;
};

void draw(void *context, const char *text, int /*rows*/) {
    auto *console = static_cast<TestConsole *>(context);
    ++console->draws;
    console->last = text;
}

// Adds an answer to the keys only when the text asks for one, so a poll made before the question
// cannot use it up. Once the answers run out, later questions get no key.
void said(void *context, const char *text) {
    auto *console = static_cast<TestConsole *>(context);
    console->last = text;
    const std::string line = text;
    const bool question = line.find("press Enter.") != std::string::npos ||
                          line.find("[y/n/s/q]") != std::string::npos;
    if (question && console->nextAnswer < console->answers.size()) {
        console->keys += console->answers[console->nextAnswer++];
    }
}

// Returns at once whatever wait is asked for, so the tests do not run in real time.
char key(void *context, int /*waitMs*/) {
    auto *console = static_cast<TestConsole *>(context);
    return console->next < console->keys.size() ? console->keys[console->next++] : '\0';
}

// The number of calls after which the stop is requested. Zero turns it off, since at least one
// call is logged by the time the hook runs.
long stopAfter = 0;
int stopSignal = 0;
// Installed as the fake's afterCall hook. It stores the signal number where a signal handler's
// request would be seen, without raising a signal in the test process. The test for equality makes
// it fire at one call only.
void askForStop() {
    if (static_cast<long>(fake::calls.size()) == stopAfter) {
        checks::stopRequest.store(stopSignal);
    }
}

// Runs each mode on a scripted console and keeps what the tests look at afterwards. The stop
// request is global, so it is cleared before and after each test; tests that loop over several
// runs must clear it and reset the fake themselves.
class Modes : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        checks::stopRequest.store(0);
    }
    void TearDown() override { checks::stopRequest.store(0); }

    // With no 'q' or Enter among the keys, the watch ends only through a failing call or a stop.
    runner::Ending runWatch(const std::string &keys) {
        TestConsole console;
        console.keys = keys;
        const watch::Console io{&console, draw, key, nullptr};
        command_line::Options options;
        options.mode = command_line::Mode::Watch;
        // A test may run watch many times, so cycles, passes and statuses of the run before must
        // not carry over.
        report = report::Report{};
        const runner::Ending ending = watch::watch(options, report, io);
        draws = console.draws;
        screen = console.last;
        return ending;
    }

    // A hold fills in no report; its library status, number of calls and ending come back in the
    // return value.
    watch::HoldEnding runHold(char port, unsigned value, const std::string &keys) {
        TestConsole console;
        console.keys = keys;
        const watch::Console io{&console, draw, key, nullptr};
        command_line::Options options;
        options.mode = command_line::Mode::Hold;
        options.holdPort = port;
        options.holdValue = value;
        const watch::HoldEnding ending = watch::hold(options, io);
        screen = console.last;
        return ending;
    }

    // Takes answers and not keys: each is released by said when its question appears, which keeps
    // them in step with the guide.
    runner::Ending runGuide(const std::string &answers) {
        TestConsole console;
        console.answers = answers;
        const watch::Console io{&console, draw, key, said};
        command_line::Options options;
        options.mode = command_line::Mode::Guide;
        report = report::Report{};
        return guide::walk(options, report, io);
    }

    report::Report report;
    int draws = 0;
    std::string screen;
};

// One direction of a cycle: the digital check's seven patterns (tested in
// board_check_restore_test) written on one port, each read back on the other.
// B drives the patterns in their order; A the same with all-high first and
// all-low last.
std::vector<std::string> patterns(int driver, int reader) {
    std::vector<unsigned int> order(digital::kDriven.begin(), digital::kDriven.end());
    // Swapping the ends is enough, as the five patterns between keep their order.
    if (driver == 10) {
        std::swap(order.front(), order.back());
    }
    std::vector<std::string> lines;
    for (const unsigned int value : order) {
        // Each write is followed at once by its read, so seven patterns make 14 calls.
        lines.push_back("cbDOut 0 " + std::to_string(driver) + " " + std::to_string(value));
        lines.push_back("cbDIn 0 " + std::to_string(reader));
    }
    return lines;
}

const std::vector<std::string> kBothReadUndriven = {"cbDIn 0 10", "cbDIn 0 11"};

// The left list is taken by value and extended, so named lists such as cycle can be reused in
// several sums.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Modes, WatchCyclesBothWaysUntilAKeyThenRests) {
    fake::value16 = 0xFF;  // every line reads high
    // The length is given because a plain literal would end at its first '\0'. Keys are polled
    // before each cycle, so two empty polls let two cycles run and 'q' ends the third poll.
    const runner::Ending ending = runWatch(std::string("\0\0q", 3));
    // Each cycle: A drives, both read undriven, B drives, both read undriven.
    const std::vector<std::string> cycle =
        std::vector<std::string>{"cbDConfigPort 0 10 1"} + patterns(10, 11) +
        std::vector<std::string>{"cbDConfigPort 0 10 2"} + kBothReadUndriven +
        std::vector<std::string>{"cbDConfigPort 0 11 1"} + patterns(11, 10) +
        std::vector<std::string>{"cbDConfigPort 0 11 2"} + kBothReadUndriven;
    const std::vector<std::string> firstCycle =
        std::vector<std::string>{"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2"} + cycle;
    const std::vector<std::string> &laterCycle = cycle;
    // A cycle is 14 + 14 pattern calls, 4 direction changes and 4 undriven reads, 36 in all. The
    // first has the two opening direction calls as well, 38, and the final rest adds 2.
    EXPECT_EQ(logged(), firstCycle + laterCycle + kAtRest);
    EXPECT_EQ(ending.stopSignal, 0);
    EXPECT_FALSE(ending.restoreFailed);
    EXPECT_EQ(report.cycles, 2);
    EXPECT_EQ(report.checks[0].passes, 2);
    EXPECT_EQ(report.checks[0].calls, 38 + 36 + 2);
    EXPECT_EQ(report.result, report::Verdict::Fault);
    EXPECT_GE(draws, 3) << "before the first cycle, after it, and at the end";
    EXPECT_NE(screen.find("2 cycles"), std::string::npos) << screen;
    EXPECT_NE(screen.find("! 6   WRONG: reads high"), std::string::npos) << screen;
}

// The single pair of direction calls is the closing restore; the opening pair belongs to the first
// cycle, which never starts.
TEST_F(Modes, WatchEndsOnQOrEnterBeforeAnyCycle) {
    for (const char *keys : {"q", "Q", "\n"}) {
        SCOPED_TRACE(keys);
        fake::reset();
        runWatch(keys);
        EXPECT_EQ(logged(), kAtRest);
        EXPECT_EQ(report.cycles, 0);
        EXPECT_EQ(report.result, report::Verdict::Pass) << "nothing read wrong";
    }
}

constexpr long kTwoCycles = 38 + 36;

TEST_F(Modes, WatchRestsAfterAFailingCallInItsFirstTwoCycles) {
    // Each call in turn gets status 1002 after failing - 1 successes. The log must then be exactly
    // two calls longer: nothing is tried after the failure but the restore.
    for (long failing = 1; failing <= kTwoCycles; ++failing) {
        SCOPED_TRACE(testing::Message() << "call " << failing << " fails");
        fake::reset();
        fake::statuses.assign(static_cast<std::size_t>(failing - 1), 0);
        fake::statuses.push_back(1002);
        const runner::Ending ending = runWatch("");
        const std::vector<std::string> calls = logged();
        EXPECT_EQ(static_cast<long>(calls.size()), failing + 2);
        EXPECT_EQ(lastTwo(calls), kAtRest);
        // The replay is told which call failed; runs without a failing call pass 0.
        EXPECT_EQ(replay::bothOutputs(calls, failing), "");
        EXPECT_EQ(report.result, report::Verdict::Error);
        EXPECT_EQ(report.checks[0].status, 1002);
        // Call 38 is the last of the first cycle, so a failure there still leaves 0 cycles
        // complete, and from call 39 on there is 1.
        EXPECT_EQ(report.cycles, failing > 38 ? 1 : 0);
        EXPECT_EQ(ending.stopSignal, 0);
    }
}

// Ended by a key, its restore refused: the report is an error, not a pass.
TEST_F(Modes, WatchWhoseRestoreFailsIsAnError) {
    fake::value16 = 0xFF;
    // The next two statuses fall on calls 39 and 40, the closing restore. Both must be tried: a
    // refusal for port A is no reason to leave out port B.
    fake::statuses.assign(38, 0);  // one cycle
    fake::statuses.push_back(1002);
    fake::statuses.push_back(1002);
    const runner::Ending ending = runWatch(std::string("\0q", 2));
    EXPECT_EQ(lastTwo(logged()), kAtRest);
    EXPECT_TRUE(ending.restoreFailed);
    EXPECT_EQ(report.cycles, 1);
    EXPECT_EQ(report.result, report::Verdict::Error);
    EXPECT_EQ(report.checks[0].status, 1002);
}

TEST_F(Modes, WatchRestsAfterAStopAtEachCallOfItsFirstTwoCycles) {
    for (const int signal : {SIGINT, SIGTERM}) {
        for (long after = 1; after <= kTwoCycles; ++after) {
            SCOPED_TRACE(testing::Message() << "signal " << signal << " after call " << after);
            fake::reset();
            checks::stopRequest.store(0);
            stopAfter = after;
            stopSignal = signal;
            fake::afterCall = askForStop;
            const runner::Ending ending = runWatch("");
            const std::vector<std::string> calls = logged();
            // The stop is noticed before the next call, even in the middle of the patterns, so
            // only the restore follows it.
            EXPECT_EQ(static_cast<long>(calls.size()), after + 2);
            EXPECT_EQ(lastTwo(calls), kAtRest);
            EXPECT_EQ(replay::bothOutputs(calls, 0), "");
            // Ctrl-C ends a watch as q does; another signal is a stop.
            EXPECT_EQ(ending.stopSignal, signal == SIGINT ? 0 : signal);
            // A stop is not a failure of the library and must not be reported as one.
            EXPECT_NE(report.result, report::Verdict::Error);
        }
    }
}

TEST_F(Modes, HoldDrivesOnePortAloneAndReadsTheOther) {
    struct Case {
        char port;
        unsigned value;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {'A',
         0x08,
         {"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2", "cbDConfigPort 0 10 1", "cbDOut 0 10 8",
          "cbDIn 0 11", "cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2"}},
        {'B',
         255,
         {"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2", "cbDConfigPort 0 11 1", "cbDOut 0 11 255",
          "cbDIn 0 10", "cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port);
        fake::reset();
        fake::value16 = 0x5A;
        // Unlike a watch, a hold given 'q' at its first poll has already driven the port and read
        // the other once, hence the full seven calls.
        const watch::HoldEnding ending = runHold(c.port, c.value, "q");
        EXPECT_EQ(logged(), c.calls);
        EXPECT_EQ(ending.status, 0);
        EXPECT_EQ(ending.ending.stopSignal, 0);
        EXPECT_EQ(ending.calls, 7);
        EXPECT_NE(screen.find("reads  0x5A =  90, lines 7..0 01011010"), std::string::npos)
            << screen;
    }
}

// Two direction calls to rest, one to make the port an output, the write and the read.
constexpr long kHoldToFirstRead = 5;

TEST_F(Modes, HoldRestsAfterAFailingCallOrAStopUpToItsFirstRead) {
    for (long n = 1; n <= kHoldToFirstRead; ++n) {
        {
            // The enclosing block ends this trace, so its label does not show up on failures in
            // the signal runs below.
            SCOPED_TRACE(testing::Message() << "call " << n << " fails");
            fake::reset();
            checks::stopRequest.store(0);
            fake::statuses.assign(static_cast<std::size_t>(n - 1), 0);
            fake::statuses.push_back(1002);
            const watch::HoldEnding ending = runHold('A', 1, "");
            const std::vector<std::string> calls = logged();
            EXPECT_EQ(static_cast<long>(calls.size()), n + 2);
            EXPECT_EQ(lastTwo(calls), kAtRest);
            EXPECT_EQ(replay::bothOutputs(calls, n), "");
            EXPECT_EQ(ending.status, 1002);
        }
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(testing::Message() << "signal " << signal << " after call " << n);
            fake::reset();
            checks::stopRequest.store(0);
            stopAfter = n;
            stopSignal = signal;
            fake::afterCall = askForStop;
            const watch::HoldEnding ending = runHold('B', 2, "");
            const std::vector<std::string> calls = logged();
            EXPECT_EQ(static_cast<long>(calls.size()), n + 2);
            EXPECT_EQ(lastTwo(calls), kAtRest);
            EXPECT_EQ(replay::bothOutputs(calls, 0), "");
            EXPECT_EQ(ending.status, 0);
            // As in a watch, SIGINT counts as an ordinary end and SIGTERM is passed on; neither
            // sets a failing status.
            EXPECT_EQ(ending.ending.stopSignal, signal == SIGINT ? 0 : signal);
        }
    }
}

// Wire 3 stuck low on a board whose inputs read low undriven: what is
// driven comes back without line 3, and nothing driven reads 0.
void wire3StuckLow() {
    // The hook runs after the call has been logged, so the last entry is the call just made. The
    // value set here is what the next read returns.
    const fake::Call &last = fake::calls.back();
    if (last.name == "cbDOut") {
        // 0xF7 clears bit 3: 0x08 comes back as 0 and 0xFF as 0xF7.
        fake::value16 = static_cast<std::uint16_t>(last.value & 0xF7U);
    } else if (last.name == "cbDConfigPort" && last.code == 2) {
        fake::value16 = 0;
    }
    // The fake has one hook, so this one also carries the stop request; tests that want none set
    // stopAfter to 0.
    askForStop();
}

const std::vector<std::string> kHoldA3 = {"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2",
                                          "cbDConfigPort 0 10 1", "cbDOut 0 10 8"};

// After the digital check's 40 calls: A holds 0x08 for the meter, then
// let go; both ports read as inputs with the cable off; A holds 0x08
// again, let go.
const std::vector<std::string> kGuideSteps =
    kHoldA3 + kAtRest + kAtRest + kBothReadUndriven + kHoldA3 + kAtRest;

TEST_F(Modes, GuideHoldsOnePortAtATimeAndLetsGoOfEachPattern) {
    stopAfter = 0;
    fake::afterCall = wire3StuckLow;
    const runner::Ending ending = runGuide("n\nn\n");
    const std::vector<std::string> calls = logged();
    // Must hold before the log is cut at call 40 below, as a shorter log would put that iterator
    // past the end. The steps are 16 calls, so 56 are expected.
    ASSERT_EQ(calls.size(), 40 + kGuideSteps.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 40, calls.end()), kGuideSteps);
    EXPECT_EQ(replay::bothOutputs(calls, 0), "");
    EXPECT_EQ(ending.stopSignal, 0);
    EXPECT_EQ(report.guideCount, 4);
    EXPECT_EQ(report.checks[0].faults[0].wiring.causes, digital::kLineAStuck);
}

TEST_F(Modes, GuideRestsAfterAFailingCallOrAStopAtEachOfItsSteps) {
    const long steps = static_cast<long>(kGuideSteps.size());
    // Calls 1 to 40 belong to the digital check, so the sweep starts at the guide's first own
    // call, 41, and ends at 56.
    for (long n = 41; n <= 40 + steps; ++n) {
        {
            SCOPED_TRACE(testing::Message() << "call " << n << " fails");
            fake::reset();
            checks::stopRequest.store(0);
            // The signal runs of the previous n leave stopAfter set. Without this, wire3StuckLow
            // would request a stop at that call and hide the failure under test.
            stopAfter = 0;
            fake::afterCall = wire3StuckLow;
            fake::statuses.assign(static_cast<std::size_t>(n - 1), 0);
            fake::statuses.push_back(1002);
            const runner::Ending ending = runGuide("n\nn\n");
            const std::vector<std::string> calls = logged();
            EXPECT_EQ(lastTwo(calls), kAtRest);
            EXPECT_EQ(replay::bothOutputs(calls, n), "");
            EXPECT_EQ(report.result, report::Verdict::Error);
            EXPECT_EQ(report.checks[0].status, 1002);
            EXPECT_EQ(ending.stopSignal, 0);
        }
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(testing::Message() << "signal " << signal << " after call " << n);
            fake::reset();
            checks::stopRequest.store(0);
            stopAfter = n;
            stopSignal = signal;
            fake::afterCall = wire3StuckLow;
            const runner::Ending ending = runGuide("n\nn\n");
            const std::vector<std::string> calls = logged();
            EXPECT_EQ(lastTwo(calls), kAtRest);
            // Here up to six calls may follow the stop, where watch and hold allow exactly the two
            // of the restore.
            EXPECT_LE(static_cast<long>(calls.size()), n + 6) << "no step begun after the stop";
            EXPECT_EQ(replay::bothOutputs(calls, 0), "");
            // A guide keeps SIGINT as its stop signal, while watch and hold turn it into 0.
            EXPECT_EQ(ending.stopSignal, signal) << "Ctrl-C is a stop in a guide";
            EXPECT_TRUE(report.stopped);
        }
    }
    checks::stopRequest.store(0);
}

}  // namespace
