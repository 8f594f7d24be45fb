/*
 * Runs the chosen checks a set number of times and gathers the results into one report. run()
 * fills the header, gives each chosen check a slot in the first pass and adds to that slot in
 * later ones through runOnce(). A failed call or a stop request ends both loops, and the verdict
 * is drawn once, after them. exitStatus() then turns the report and the Ending into the program's
 * status.
 */
#include "runner.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "checks.h"
#include "judge.h"

namespace runner {

namespace {

constexpr int kSignalBase = 128;
constexpr int kFaultStatus = 3;

// Measured on the steady clock, which a change of the system time does not move.
std::int64_t microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// One pass of one check, its readings handed to the judge. Returns false
// when the run must stop.
bool runOnce(checks::Session &session, report::CheckResult &result, double toleranceMv) {
    // The session's count runs on over all checks, so this check's share is the difference.
    const long before = session.calls;
    const auto started = std::chrono::steady_clock::now();
    checks::Outcome outcome = checks::Outcome::Done;
    switch (result.check) {
        case report::Check::Digital: {
            digital::Readings aToB{};
            digital::Readings bToA{};
            outcome = checks::digital(session, aToB, bToA);
            // Readings of a check that did not finish may be incomplete and are not judged.
            if (outcome == checks::Outcome::Done) {
                judge::addDigitalPass(result, aToB, bToA);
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
    // Added whatever the outcome, so the calls of a failed or stopped check count too.
    result.calls += session.calls - before;
    result.durationUs += microsecondsSince(started);
    if (outcome == checks::Outcome::Failed) {
        judge::addFailedPass(result, session.status);
    }
    return outcome == checks::Outcome::Done;
}

// What every report says of the run before its first call.
void begin(const command_line::Options &options, report::Report &report) {
    report.board = options.board;
    report.repeat = options.repeat;
    report.toleranceMv = options.toleranceMv;
    // Hides the slots of any earlier use until run() starts them afresh.
    report.checkCount = 0;
    report.startedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
}

}  // namespace

// Uses the same header as a real run, then sets the error verdict directly, with no check present;
// a long message is cut to the buffer.
void refuse(const command_line::Options &options, report::Report &report, const char *error) {
    begin(options, report);
    report.result = report::Verdict::Error;
    static_cast<void>(std::snprintf(report.error.data(), report.error.size(), "%s", error));
}

Ending run(const command_line::Options &options, report::Report &report) {
    begin(options, report);
    const auto started = std::chrono::steady_clock::now();

    checks::Session session;
    session.board = options.board;
    bool going = checks::stopRequest.load() == 0;
    // With a stop already requested no pass is made, and the report holds no checks.
    for (int pass = 0; going && pass < options.repeat; ++pass) {
        int slot = 0;
        for (int check = 0; going && check < report::kChecks; ++check) {
            if (!options.checks[static_cast<std::size_t>(check)]) {
                continue;
            }
            // The increment comes first, so `slot` is already the number of checks begun when it
            // becomes checkCount: 1 after the first.
            report::CheckResult &result = report.checks[static_cast<std::size_t>(slot++)];
            if (pass == 0) {
                result = judge::start(static_cast<report::Check>(check));
                report.checkCount = slot;
            }
            // The stop request is read after the check has returned, so one that arrives during
            // the check's last call still prevents the next check.
            going =
                runOnce(session, result, options.toleranceMv) && checks::stopRequest.load() == 0;
        }
    }
    report.durationUs = microsecondsSince(started);
    judge::conclude(report);
    return {checks::stopRequest.load(), session.mayHaveDriven, session.restoreFailed};
}

int exitStatus(const report::Report &report, const Ending &ending) {
    // A failed restore decides the status only if something may have been driven. Otherwise the
    // signal, then the verdict, decides.
    if (ending.restoreFailed && ending.mayHaveDriven) {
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
            break;
    }
    return 1;
}

}  // namespace runner
