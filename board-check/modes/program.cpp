#include "program.h"

#include <cstdio>

#include "report_writers.h"

namespace modes {

namespace {

constexpr int kUsageError = 2;

// What a stopped run put back: only what the checks it began drive, since
// a run leaves alone what they do not use. A watch drives both ports.
const char *atRestText(const report::Report &report) {
    bool ports = report.watch;
    bool analog = false;
    for (int slot = 0; slot < report.checkCount; ++slot) {
        const report::CheckResult &check = report.checks[static_cast<std::size_t>(slot)];
        if (check.verdict != report::Verdict::NotRun) {
            analog = analog || check.check == report::Check::Analog;
            ports = ports || check.check != report::Check::Analog;
        }
    }
    if (!ports && !analog) {
        return kNothingDriven;
    }
    if (ports && analog) {
        return "the board is at rest (ports as inputs, analog outputs at 0 V).";
    }
    return analog ? "the board is at rest (analog outputs at 0 V)."
                  : "the board is at rest (ports as inputs).";
}

// A run that cannot start: one message, and every report asked for, with
// the result error and `error` saying why.
int refuse(const command_line::Options &options, report::Report &report, const Program &program,
           report::Refusal refusal, const char *message, const char *error) {
    static_cast<void>(std::fprintf(stderr, "board-check: %s\n", message));
    runner::refuse(options, report, refusal, error);
    if (options.json) {
        report::writeJson(stdout, report);
        static_cast<void>(wroteStandardOutput("the report"));
    }
    static_cast<void>(program.writeFiles(options, report));
    program.pauseIfOwnConsole(options.json, options.noPause);
    return 1;
}

}  // namespace

// Only the calls that put it at rest, succeeding, make it so: when they
// fail, an earlier run may have left a line driven even if this one drove
// none.
bool atRest(const runner::Ending &ending) { return !ending.restoreFailed; }

void sayStopped(const report::Report &report, const runner::Ending &ending,
                const Program &program) {
    static_cast<void>(std::fprintf(stderr, "board-check: stopped by %s; %s\n",
                                   program.signalName(ending.stopSignal),
                                   atRest(ending) ? atRestText(report) : kNotAtRest));
}

bool startScreen(const Program &program, const char *mode) {
    if (program.startScreen()) {
        return true;
    }
    static_cast<void>(
        std::fprintf(stderr, "board-check: %s cannot read keys from the terminal\n", mode));
    return false;
}

bool wroteStandardOutput(const char *what) {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return true;
    }
    static_cast<void>(std::fprintf(stderr, "board-check: could not write %s\n", what));
    return false;
}

int finish(const command_line::Options &options, const report::Report &report,
           const runner::Ending &ending, void (*text)(std::FILE *out, const report::Report &report),
           const Program &program) {
    const int status = runner::exitStatus(report, ending);
    if (options.json) {
        report::writeJson(stdout, report);
    } else {
        text(stdout, report);
    }
    // A CI job must not take a report that never arrived for a pass.
    bool written = wroteStandardOutput("the report");
    written = program.writeFiles(options, report) && written;
    if (ending.stopSignal != 0) {
        sayStopped(report, ending, program);
        // The stop's own status; not waiting for Enter, as it was asked to end.
        return written ? status : 1;
    }
    // Unasked, it warns only where this run drove: a board that refused
    // every call, as one that is absent does, drove nothing.
    if (ending.restoreFailed && ending.mayHaveDriven) {
        static_cast<void>(std::fprintf(stderr, "board-check: %s\n", kNotAtRest));
    }
    program.pauseIfOwnConsole(options.json, options.noPause);
    return written ? status : 1;
}

int start(const command_line::ModeRow &mode, const command_line::Options &options,
          report::Report &report, const Program &program) {
    // A live screen needs a person at a console to end it.
    if (mode.noConsole != nullptr && !program.openConsole()) {
        static_cast<void>(std::fprintf(stderr, "board-check: %s\n", mode.noConsole));
        return kUsageError;
    }
    if (mode.board) {
        program.label(options, report);
        // Before anything touches the board: a second program leaves the
        // running one's board alone, and its records say why, so that CI
        // sees a failure rather than a missing file. Not even the library
        // is loaded.
        Refused refused;
        if (!program.lock(options.board, refused)) {
            return refuse(options, report, program, refused.refusal, refused.why.data(),
                          refused.why.data());
        }
        const platform::LibraryError library = program.identify(report);
        if (library.error[0] != '\0') {
            return refuse(options, report, program, report::Refusal::Library,
                          library.message.data(), library.error.data());
        }
    }
    return mode.run(options, report, program);
}

}  // namespace modes
