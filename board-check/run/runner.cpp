/*
 * Drives the chosen checks pass after pass and gathers what they find into one report. run() fills
 * the header through begin(), then sends each chosen check through runOnce(), which hands complete
 * readings to the judge. A check keeps the same report slot in every pass, so its results add up
 * there. The stop request is looked at between checks, and a check that does not finish ends the
 * loops too. Verdicts are brought up to date by judge::conclude() before a callback or
 * exitStatus() relies on them.
 */
#include "runner.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "checks.h"
#include "judge.h"

namespace runner {

namespace {

// Shells report a process killed by a signal the same way: SIGINT, 2, gives 130.
constexpr int kSignalBase = 128;
constexpr int kFaultStatus = 3;

// The steady clock never goes back, so setting the system time during a run cannot spoil a
// duration.
std::int64_t microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// One pass of one check, its readings handed to the judge. Returns false
// when the run must stop. The check's time is summed in nanoseconds: a pass
// on the simulated board takes about a microsecond, and whole microseconds
// a pass would lose most of it.
bool runOnce(checks::Session &session, report::CheckResult &result, std::int64_t &checkNs,
             double toleranceMv) {
    // session.calls counts over the whole run; the difference is this check's share in this pass.
    const long before = session.calls;
    const auto started = std::chrono::steady_clock::now();
    checks::Outcome outcome = checks::Outcome::Done;
    switch (result.check) {
        case report::Check::Digital: {
            digital::Readings aToB{};
            digital::Readings bToA{};
            digital::Idle idle{};
            outcome = checks::digital(session, aToB, bToA, idle);
            // Readings are judged only when the check came to its end: after a failed or stopped
            // one they may be partly filled, and would pass for wrong values from the board.
            if (outcome == checks::Outcome::Done) {
                judge::addDigitalPass(result, aToB, bToA, idle);
            }
            break;
        }
        case report::Check::Counter: {
            verdicts::CounterReadings read;
            outcome = checks::counter(session, read);
            if (outcome == checks::Outcome::Done) {
                judge::addCounterPass(result, read);
            }
            break;
        }
        case report::Check::Analog: {
            verdicts::AnalogReadings read{};
            outcome = checks::analog(session, read);
            if (outcome == checks::Outcome::Done) {
                judge::addAnalogPass(result, read, toleranceMv);
            }
            break;
        }
    }
    // Calls and time are counted for a failed or stopped pass as well.
    result.calls += session.calls - before;
    checkNs += std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now() - started)
                   .count();
    // Set from the running sum, not added to: 1000 passes of 1400 ns make 1400 us, where cutting
    // each pass to whole microseconds would make 1000.
    result.durationUs = checkNs / 1000;
    if (outcome == checks::Outcome::Failed) {
        judge::addFailedPass(result, session.status, session.failedCall);
    }
    if (outcome == checks::Outcome::Stopped) {
        judge::addStoppedPass(result);
    }
    return outcome == checks::Outcome::Done;
}

// What every report says of the run before its first call.
void begin(const command_line::Options &options, report::Report &report) {
    const bool soak = command_line::soak(options);
    report.board = options.board;
    // 0 stands for no limit on passes; run() turns the same condition into LONG_MAX.
    report.repeat = soak && !options.repeatGiven ? 0 : options.repeat;
    report.toleranceMv = options.toleranceMv;
    report.soak = soak;
    report.forSeconds = options.forSeconds;
    report.untilFault = options.untilFault;
    report.passes = 0;
    // The old slots are not cleared here. With the count at 0 they are out of use until
    // judge::start() overwrites them.
    report.checkCount = 0;
    report.startedMs = utcNowMs();
}

}  // namespace

// The header is filled first, so a refused run still reports its board, options and start time.
void refuse(const command_line::Options &options, report::Report &report, report::Refusal refusal,
            const char *error) {
    begin(options, report);
    report.result = report::Verdict::Error;
    report.refusal = refusal;
    // Printed through "%s" so that a percent sign in the message is plain text; a message longer
    // than the buffer is cut.
    static_cast<void>(std::snprintf(report.error.data(), report.error.size(), "%s", error));
}

Ending run(const command_line::Options &options, report::Report &report, const Watcher &watcher) {
    begin(options, report);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // A soak run without --repeat has no pass limit.
    const bool soak = report.soak;
    const long passLimit = soak && !options.repeatGiven ? LONG_MAX : options.repeat;
    if (watcher.started != nullptr) {
        watcher.started(watcher.context, report);
    }

    Clock::time_point lastProgress = start;
    Clock::time_point lastCheckpoint = start;
    const auto elapsed = [&start] {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Which slots have had their lines written, so that checkDone comes once for each, either in
    // the last pass or at the end of the run.
    std::array<bool, report::kChecks> written{};
    std::array<std::int64_t, report::kChecks> checkNs{};
    // Judged only for a watcher that writes the lines: judging takes time
    // that is no check's.
    const auto writeCheck = [&](int slot, bool judged) {
        written[static_cast<std::size_t>(slot)] = true;
        if (watcher.checkDone != nullptr) {
            if (!judged) {
                judge::conclude(report);
            }
            watcher.checkDone(watcher.context, report, slot);
        }
    };

    int checksChosen = 0;
    for (const bool check : options.checks) {
        checksChosen += check ? 1 : 0;
    }
    checks::Session session;
    session.board = options.board;
    bool going = checks::stopRequest.load() == 0;
    for (long pass = 0; going && pass < passLimit; ++pass) {
        // The time limit is looked at between passes and never before the first. A run therefore
        // makes at least one pass unless it is stopped or a call fails, and may overrun by the
        // length of a pass.
        if (pass > 0 && options.forSeconds > 0 &&
            elapsed() >= static_cast<double>(options.forSeconds)) {
            break;
        }
        // Known to be the last pass: each check's lines follow it at once.
        const bool lastPass = !soak && pass == passLimit - 1;
        // Whole when every check ran it to its end, even if a stop came
        // right after the last call.
        bool whole = true;
        // Counts the chosen checks reached in this pass, while `check` counts all kinds. With only
        // the first and third chosen, they use slots 0 and 1.
        int slot = 0;
        for (int check = 0; going && check < report::kChecks; ++check) {
            if (!options.checks[static_cast<std::size_t>(check)]) {
                continue;
            }
            report::CheckResult &result = report.checks[static_cast<std::size_t>(slot)];
            // Slots are set up in the first pass alone; doing so again would throw away the
            // results of earlier passes.
            if (pass == 0) {
                result = judge::start(static_cast<report::Check>(check));
                report.checkCount = slot + 1;
            }
            judge::passTime(result, utcNowMs());
            whole = runOnce(session, result, checkNs[static_cast<std::size_t>(slot)],
                            options.toleranceMv);
            // `whole` and `going` part when a stop arrives after the check's last call: the check
            // still counts, but no further one starts.
            going = whole && checks::stopRequest.load() == 0;
            if (going && lastPass) {
                writeCheck(slot, false);
            }
            // Looked at after each check, so a check longer than 100 ms delays the line until it
            // ends.
            if (watcher.progress != nullptr &&
                Clock::now() - lastProgress >= std::chrono::milliseconds(100)) {
                lastProgress = Clock::now();
                judge::conclude(report);
                progress::State state;
                state.pass = pass + 1;
                state.check = result.check;
                state.elapsedSeconds = elapsed();
                if (options.forSeconds > 0) {
                    // The pass under way may run past the limit. The time left is held at 0
                    // because a value below 0 tells the formatter that there is no limit.
                    state.leftSeconds =
                        std::max(0.0, static_cast<double>(options.forSeconds) - elapsed());
                }
                for (int i = 0; i < report.checkCount; ++i) {
                    state.faults += report.checks[static_cast<std::size_t>(i)].faultCount;
                }
                watcher.progress(watcher.context, state);
            }
            ++slot;
        }
        // Both conditions are needed. Of three checks, a stop after the first leaves `whole` true
        // but slot at 1; a failure in the third brings slot to 3 but leaves `whole` false.
        if (whole && slot == checksChosen) {
            report.passes = pass + 1;
        }
        if (going) {
            // Judged after each pass only under this option, since the loop needs the verdict to
            // decide whether to go on.
            if (options.untilFault) {
                judge::conclude(report);
                going = report.result != report::Verdict::Fault;
            }
        }
        // A soak run's record so far, so that a power cut in hour 7 leaves
        // one: between passes, every checkpoint interval.
        // None when --for's time is up: the record of the end follows.
        const bool timeUp =
            options.forSeconds > 0 && elapsed() >= static_cast<double>(options.forSeconds);
        if (going && soak && !timeUp && watcher.checkpoint != nullptr &&
            Clock::now() - lastCheckpoint >= std::chrono::seconds(options.checkpointSeconds)) {
            // Taken before the callback, so the time spent writing counts towards the next
            // interval.
            lastCheckpoint = Clock::now();
            judge::conclude(report);
            report.durationUs = microsecondsSince(start);
            // Set only around the callback, so the final report never says that the run is still
            // going.
            report.running = true;
            watcher.checkpoint(watcher.context, report);
            report.running = false;
        }
    }
    // Covers the whole run, callbacks and judging included, so it can exceed the sum of the
    // checks' own times.
    report.durationUs = microsecondsSince(start);
    // A stop or an error ended the run before these checks began.
    for (int check = 0; check < report::kChecks; ++check) {
        const bool chosen = options.checks[static_cast<std::size_t>(check)];
        bool present = false;
        for (int slot = 0; slot < report.checkCount; ++slot) {
            present = present || report.checks[static_cast<std::size_t>(slot)].check ==
                                     static_cast<report::Check>(check);
        }
        // Chosen checks that never began get a fresh result after those that did. Checks begin in
        // order, so the report keeps that order.
        if (chosen && !present) {
            report.checks[static_cast<std::size_t>(report.checkCount++)] =
                judge::start(static_cast<report::Check>(check));
        }
    }
    report.stopped = checks::stopRequest.load() != 0;
    judge::conclude(report);
    // Writes what the last pass did not: every check of a soak run, for which lastPass is never
    // true, and those left when a stop or failure came first. conclude() has just run, so it is
    // not repeated.
    for (int slot = 0; slot < report.checkCount; ++slot) {
        if (!written[static_cast<std::size_t>(slot)]) {
            writeCheck(slot, true);
        }
    }
    return {checks::stopRequest.load(), session.mayHaveDriven, session.restoreFailed};
}

std::int64_t utcNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The order ranks the endings: a board not put back at rest hides a signal, and a signal hides the
// verdict.
int exitStatus(const report::Report &report, const Ending &ending) {
    if (ending.restoreFailed) {
        return 1;
    }
    if (ending.stopSignal != 0) {
        return kSignalBase + ending.stopSignal;
    }
    switch (report.result) {
        case report::Verdict::Pass:
            return 0;
        case report::Verdict::Fault:
            return kFaultStatus;
        case report::Verdict::Error:
        case report::Verdict::Stopped:
        case report::Verdict::NotRun:
            break;
    }
    return 1;
}

}  // namespace runner
