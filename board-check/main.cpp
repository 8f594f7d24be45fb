// board-check: checks a board's digital wiring in both directions, its
// counter and its analog loop, names each fault it finds, and always leaves
// the board at rest: ports as inputs, analog outputs at 0 V.
#include <cstdio>

#include "board_lock.h"
#include "command_line.h"
#include "platform.h"
#include "report_writers.h"
#include "runner.h"

namespace {

constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char **argv) {
    const command_line::Options options = command_line::parse(argc, argv);
    switch (options.action) {
        case command_line::Action::Help:
            static_cast<void>(std::fputs(command_line::usage(), stdout));
            return 0;
        case command_line::Action::Version:
            static_cast<void>(std::printf("board-check %s\n", BOARD_CHECK_VERSION));
            return 0;
        case command_line::Action::UsageError:
            static_cast<void>(std::fprintf(stderr,
                                           "board-check: %s (board-check --help shows the usage)\n",
                                           options.error.data()));
            return kUsageError;
        case command_line::Action::Run:
            break;
    }

    // Before anything touches the board or a report file: a second program
    // leaves the running one's board and record alone.
    if (!board_lock::takeOrSay("board-check", options.board)) {
        return 1;
    }
    platform::catchStopRequests();
    static report::Report report;  // large: kept off the stack
    platform::identifyLibrary(report.library, report.simulated);
    const runner::Ending ending = runner::run(options, report);
    const int status = runner::exitStatus(report, ending);

    const bool atRest = !(ending.restoreFailed && ending.mayHaveDriven);
    if (ending.stopSignal != 0) {
        static_cast<void>(std::fprintf(
            stderr, "board-check: stopped by %s; %s\n", platform::signalName(ending.stopSignal),
            atRest ? "the board is at rest (ports as inputs, analog outputs at 0 V)."
                   : "putting the board back at rest failed: lines may still be driven."));
        return status;
    }
    if (options.json) {
        report::writeJson(stdout, report);
    } else {
        report::writeText(stdout, report);
    }
    // A CI job must not take a report that never arrived for a pass.
    const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!written) {
        static_cast<void>(std::fputs("board-check: could not write the report\n", stderr));
    }
    if (!atRest) {
        static_cast<void>(std::fputs(
            "board-check: putting the board back at rest failed: lines may still be driven.\n",
            stderr));
    }
    platform::pauseIfOwnConsole(options.json, options.noPause);
    return written ? status : 1;
}
