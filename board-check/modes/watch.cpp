/*
 * Repeats the digital check on one board until a key or a signal ends it, and shows the running
 * counts. The whole watch is one check in the report, with a pass for each finished cycle. Both a
 * request to stop and a failed cycle leave the loop by the same way out, which restores the ports,
 * draws once more and concludes the report. runWatch opens the screen around this and closes it
 * before anything is printed.
 */
#include "watch.h"

#include <chrono>
#include <csignal>

#include "checks.h"
#include "judge.h"
#include "program.h"
#include "report_writers.h"
#include "watch_screen.h"

namespace watch {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRedraw = std::chrono::milliseconds(100);  // at most ten times a second

// On the steady clock, so that setting the system's time during a watch does not change the
// duration.
double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void drawWatch(const Console &console, const watch_screen::Watch &screen) {
    int rows = 0;
    // Also sets `rows`, so it must come before the draw.
    const watch_screen::Screen text = watch_screen::watch(screen, rows);
    console.draw(console.context, text.data(), rows);
}

}  // namespace

bool endsMode(char key) { return key == 'q' || key == 'Q' || key == '\n'; }

// Ctrl-C is an ordinary way to end a watch and so counts as 0, the same as no signal; any other
// signal keeps its number.
int stopSignal() {
    const int signal = checks::stopRequest.load();
    return signal == SIGINT ? 0 : signal;
}

runner::Ending watch(const command_line::Options &options, report::Report &report,
                     const Console &console) {
    report.board = options.board;
    report.repeat = 0;
    report.watch = true;
    report.checkCount = 1;
    report.startedMs = runner::utcNowMs();
    // A reference into the report, so what the loop adds is already there for judge::conclude.
    report::CheckResult &result = report.checks[0];
    result = judge::start(report::Check::Digital);
    result.cycles = true;

    checks::Session session;
    session.board = options.board;
    watch_screen::Watch screen;
    screen.board = options.board;
    const Clock::time_point start = Clock::now();
    Clock::time_point drawn = start;
    drawWatch(console, screen);
    // Stays true when a key ends the loop or a signal is seen between cycles; restorePorts is told
    // which it was.
    bool completed = true;
    for (bool first = true; checks::stopRequest.load() == 0; first = false) {
        // Keys are looked at between cycles, so a cycle that has begun is not cut short by one.
        if (endsMode(console.key(console.context, 0))) {
            break;
        }
        digital::Readings aToB{};
        digital::Readings bToA{};
        digital::Idle idle{};
        judge::passTime(result, runner::utcNowMs());
        // session.calls runs on over the whole watch, so only the difference is added: from 120 to
        // 132 adds 12. It is added before the outcome is tested, so that a failed cycle's calls
        // count too.
        const long before = session.calls;
        const checks::Outcome outcome = checks::watchCycle(session, first, aToB, bToA, idle);
        result.calls += session.calls - before;
        if (outcome != checks::Outcome::Done) {
            // A cycle broken off by Ctrl-C still counts as a completed watch; a failure or another
            // signal does not. The readings of an unfinished cycle are not judged.
            completed = outcome == checks::Outcome::Stopped && stopSignal() == 0;
            if (outcome == checks::Outcome::Failed) {
                judge::addFailedPass(result, session.status, session.failedCall);
            }
            break;
        }
        judge::addDigitalPass(result, aToB, bToA, idle);
        screen.cycles = result.passes;
        screen.lastAToB = aToB;
        screen.lastBToA = bToA;
        for (std::size_t wire = 0; wire < screen.cyclesWrong.size(); ++wire) {
            screen.cyclesWrong[wire] = result.passesWrong[wire];
        }
        // The first cycle is shown at once. Cycles that fall between two redraws are still
        // counted, and the draw after the loop shows the last of them.
        if (first || Clock::now() - drawn >= kRedraw) {
            drawn = Clock::now();
            screen.seconds = since(start);
            drawWatch(console, screen);
        }
    }
    const long before = session.calls;
    // Reached from each way out of the loop, a failed cycle included. Its calls belong to the
    // check as well.
    checks::restorePorts(session, completed);
    result.calls += session.calls - before;
    if (session.restoreFailed) {
        judge::addFailedPass(result, session.status, session.failedCall);
    }
    screen.seconds = since(start);
    drawWatch(console, screen);
    report.cycles = result.passes;
    // Measured after the ports are restored, so the duration includes that; the single check then
    // takes the same figure.
    report.durationUs =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    result.durationUs = report.durationUs;
    judge::conclude(report);
    // The signal is read again, so one that came while the ports were being restored is in the
    // ending too.
    return {stopSignal(), session.mayHaveDriven, session.restoreFailed};
}

}  // namespace watch

namespace modes {

int runWatch(const command_line::Options &options, report::Report &report, const Program &program) {
    if (!startScreen(program, "watch")) {
        return 1;
    }
    const runner::Ending ending = watch::watch(options, report, program.console);
    // Must come before either way of ending below, so that their text does not go to the watch's
    // screen.
    program.endScreen();
    // watch ends on Ctrl-C with its report; any other stop ends it without
    // one.
    if (ending.stopSignal != 0) {
        sayStopped(report, ending, program);
        return runner::exitStatus(report, ending);
    }
    return finish(options, report, ending, report::writeText, program);
}

}  // namespace modes
