/*
 * Drives one port with a fixed value and shows what the other port reads, until a key, a stop
 * request or a failed call ends the loop. One session runs through the start, the reads and the
 * restore, and its results become the HoldEnding. The caller prints to standard error only once
 * the screen has ended, then turns that ending into the exit status.
 */
#include "hold.h"

#include <chrono>
#include <cstdio>

#include "checks.h"
#include "drv1208do.h"
#include "program.h"
#include "report_writers.h"
#include "shared_sentences.h"
#include "watch_screen.h"

namespace watch {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kHoldRead = std::chrono::milliseconds(500);
constexpr int kKeyWaitMs = 50;

}  // namespace

HoldEnding hold(const command_line::Options &options, const Console &console) {
    const int driven = options.holdPort == 'A' ? DRV_PORT_A : DRV_PORT_B;
    const int reader = options.holdPort == 'A' ? DRV_PORT_B : DRV_PORT_A;
    checks::Session session;
    session.board = options.board;
    watch_screen::Hold screen;
    screen.board = options.board;
    screen.driven = options.holdPort;
    screen.value = options.holdValue;

    const auto draw = [&console, &screen] {
        int rows = 0;
        const watch_screen::Screen text = watch_screen::hold(screen, rows);
        console.draw(console.context, text.data(), rows);
    };
    draw();
    bool going = checks::holdStart(session, driven, options.holdValue) == checks::Outcome::Done;
    // Set back by one whole period, so the first pass reads at once rather than after 500 ms.
    Clock::time_point read = Clock::now() - kHoldRead;
    while (going) {
        if (Clock::now() - read >= kHoldRead) {
            read = Clock::now();
            going = checks::holdRead(session, reader, screen.read) == checks::Outcome::Done;
            if (!going) {
                break;
            }
            screen.haveRead = true;
            draw();
        }
        // The wait for a key also paces the loop: with 50 ms waits, a read due at 500 ms can start
        // about 50 ms late.
        going =
            !endsMode(console.key(console.context, kKeyWaitMs)) && checks::stopRequest.load() == 0;
    }
    // Reached also when holdStart or a read failed, and before the session is copied below,
    // because restoreFailed is not final until this returns.
    checks::restorePorts(session, true);
    HoldEnding ending;
    ending.ending = {stopSignal(), session.mayHaveDriven, session.restoreFailed};
    ending.status = session.status;
    ending.failedCall = session.failedCall;
    ending.calls = session.calls;
    return ending;
}

}  // namespace watch

namespace modes {

int runHold(const command_line::Options &options, report::Report &report, const Program &program) {
    if (!startScreen(program, "hold")) {
        return 1;
    }
    const watch::HoldEnding held = watch::hold(options, program.console);
    program.endScreen();
    // At rest only when the calls that put it there succeeded.
    const bool rested = atRest(held.ending);
    const char *rest = rested ? "the board is at rest (ports as inputs)." : kNotAtRest;
    // Tested before the stop, so a run with both a failed call and a signal names the call and
    // returns 1.
    if (held.status != 0) {
        // Named as a check's error is: the call, its arguments and its status.
        report::CheckResult failed;
        failed.status = held.status;
        failed.failedCall = held.failedCall;
        static_cast<void>(std::fputs("board-check: ", stderr));
        report::writeErrorSentence(stderr, failed, report);
        static_cast<void>(std::fprintf(stderr, "; %s\n", rest));
        return 1;
    }
    if (held.ending.stopSignal != 0) {
        static_cast<void>(std::fprintf(stderr, "board-check: stopped by %s; %s\n",
                                       program.signalName(held.ending.stopSignal), rest));
        // The shell's convention for a signal: SIGINT, 2, gives 130.
        return rested ? 128 + held.ending.stopSignal : 1;
    }
    if (!rested) {
        static_cast<void>(std::fprintf(stderr, "board-check: %s\n", kNotAtRest));
        return 1;
    }
    return 0;
}

}  // namespace modes
