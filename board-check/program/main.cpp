// board-check: checks a board's digital wiring in both directions, its
// counter and its analog loop, names each fault it finds, and leaves what
// its checks drive at rest: ports as inputs, analog outputs at 0 V.
#include <cstdio>
#include <cstring>

#include "board_lock.h"
#include "command_line.h"
#include "platform.h"
#include "report_file.h"
#include "report_format.h"
#include "report_writers.h"
#include "runner.h"
#include "terminal.h"
#include "watch.h"

namespace {

constexpr int kUsageError = 2;

// What a stopped run put back: only what the checks it began drive, since
// a run leaves alone what they do not use.
const char *atRestText(const command_line::Options &options, const report::Report &report) {
    bool ports = options.mode == command_line::Mode::Watch;
    bool analog = false;
    for (int slot = 0; slot < report.checkCount; ++slot) {
        const report::CheckResult &check = report.checks[static_cast<std::size_t>(slot)];
        if (check.verdict != report::Verdict::NotRun) {
            analog = analog || check.check == report::Check::Analog;
            ports = ports || check.check != report::Check::Analog;
        }
    }
    if (!ports && !analog) {
        return "no check had begun, and nothing was driven.";
    }
    if (ports && analog) {
        return "the board is at rest (ports as inputs, analog outputs at 0 V).";
    }
    return analog ? "the board is at rest (analog outputs at 0 V)."
                  : "the board is at rest (ports as inputs).";
}

constexpr const char *kNotAtRest =
    "putting the board back at rest failed: lines may still be driven.";

bool atRest(const runner::Ending &ending) {
    return !(ending.restoreFailed && ending.mayHaveDriven);
}

void sayStopped(const command_line::Options &options, const report::Report &report,
                const runner::Ending &ending) {
    static_cast<void>(std::fprintf(stderr, "board-check: stopped by %s; %s\n",
                                   platform::signalName(ending.stopSignal),
                                   atRest(ending) ? atRestText(options, report) : kNotAtRest));
}

void copyLabel(report::Label &label, const char *text) {
    if (text != nullptr) {
        static_cast<void>(std::snprintf(label.data(), label.size(), "%s", text));
    }
}

// Who and what is tested, before the first call; why the library cannot
// answer, if it cannot.
platform::LibraryError identify(const command_line::Options &options, report::Report &report) {
    copyLabel(report.serial, options.serial);
    copyLabel(report.operatorName, options.operatorName);
    if (options.station != nullptr) {
        copyLabel(report.station, options.station);
    } else {
        platform::hostName(report.station);
    }
    report.version = BOARD_CHECK_VERSION;
    return platform::identifyLibrary(report.library, report.simulated);
}

// A path in a message, kept to one line that the terminal shows as it is
// written.
void putPath(const char *path) { report_format::putShown(stderr, path, std::strlen(path)); }

// Each report file asked for; false when any could not be written, each
// such one with its message.
bool writeFiles(const command_line::Options &options, const report::Report &report) {
    struct File {
        const char *path;
        report_file::Writer write;
        const char *form;
    };
    const File files[] = {
        {options.jsonFile, report::writeJson, "JSON report"},
        {options.junitFile, report::writeJunit, "JUnit report"},
        {options.htmlFile, report::writeHtml, "HTML record"},
    };
    bool written = true;
    report_file::Reason reason{};
    for (const File &file : files) {
        if (file.path != nullptr &&
            !report_file::writeWhole(file.path, file.write, report, reason)) {
            static_cast<void>(
                std::fprintf(stderr, "board-check: could not write the %s to ", file.form));
            putPath(file.path);
            static_cast<void>(std::fprintf(stderr, ": %s\n", reason.data()));
            written = false;
        }
    }
    if (options.appendFile != nullptr &&
        !report_file::append(options.appendFile, report::writeJson, report, reason)) {
        static_cast<void>(std::fputs("board-check: could not add the report to ", stderr));
        putPath(options.appendFile);
        static_cast<void>(std::fprintf(stderr, ": %s\n", reason.data()));
        written = false;
    }
    return written;
}

// The text report as the run goes: the header before the first call, each
// check's lines as soon as it is done. A progress line on standard error
// when that is a terminal, shown once the run has lasted a second, erased
// before anything else is written and at the end.
struct Live {
    bool text = false;
    bool progressLine = false;
};

void started(void *context, const report::Report &report) {
    const auto *live = static_cast<const Live *>(context);
    if (live->text) {
        report::writeTextHeader(stdout, report);
        static_cast<void>(std::fflush(stdout));
    }
}

void checkDone(void *context, const report::Report &report, int index) {
    const auto *live = static_cast<const Live *>(context);
    if (live->text) {
        terminal::eraseLine();
        report::writeTextCheck(stdout, report, index);
        static_cast<void>(std::fflush(stdout));
    }
}

void showProgress(void *context, const progress::State &state) {
    const auto *live = static_cast<const Live *>(context);
    if (live->progressLine && state.elapsedSeconds > progress::kShowAfterSeconds) {
        terminal::showLine(progress::format(state).data());
    }
}

// watch and hold on the console.
void drawOnConsole(void * /*context*/, const char *text, int rows) {
    terminal::drawScreen(text, rows);
}

char keyOnConsole(void * /*context*/, int waitMs) { return terminal::readKey(waitMs); }

int holdOnConsole(const command_line::Options &options, const report::Report &report) {
    const watch::Console console{nullptr, drawOnConsole, keyOnConsole};
    if (!terminal::startScreen()) {
        static_cast<void>(
            std::fputs("board-check: hold cannot read keys from the terminal\n", stderr));
        return 1;
    }
    const watch::HoldEnding held = watch::hold(options, console);
    terminal::endScreen();
    if (!atRest(held.ending)) {
        static_cast<void>(std::fprintf(stderr, "board-check: %s\n", kNotAtRest));
        return 1;
    }
    if (held.status != 0) {
        // Named as a check's error is: the call, its arguments and its status.
        report::CheckResult failed;
        failed.status = held.status;
        failed.failedCall = held.failedCall;
        static_cast<void>(std::fputs("board-check: ", stderr));
        report::writeErrorSentence(stderr, failed, report);
        static_cast<void>(std::fputs("; the board is at rest (ports as inputs).\n", stderr));
        return 1;
    }
    if (held.ending.stopSignal != 0) {
        static_cast<void>(std::fprintf(
            stderr, "board-check: stopped by %s; the board is at rest (ports as inputs).\n",
            platform::signalName(held.ending.stopSignal)));
        return 128 + held.ending.stopSignal;
    }
    return 0;
}

// Whether what went to standard output reached it; says so when it did not,
// since a usage nobody could read is no answer.
bool wroteStandardOutput(const char *what) {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return true;
    }
    static_cast<void>(std::fprintf(stderr, "board-check: could not write %s\n", what));
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    platform::holdClosedStandardStreams();
    const char *const *arguments = platform::utf8Arguments(argc, argv);
    const command_line::Options options = command_line::refuseOneFileTwice(
        command_line::parse(argc, arguments), report_file::sameFile);
    switch (options.action) {
        case command_line::Action::Help:
            static_cast<void>(std::fputs(command_line::usage(), stdout));
            return wroteStandardOutput("the usage") ? 0 : 1;
        case command_line::Action::Version:
            static_cast<void>(std::printf("board-check %s\n", BOARD_CHECK_VERSION));
            return wroteStandardOutput("the version") ? 0 : 1;
        case command_line::Action::UsageError:
            static_cast<void>(std::fprintf(stderr,
                                           "board-check: %s (board-check --help shows the usage)\n",
                                           options.error.data()));
            return kUsageError;
        case command_line::Action::Run:
            break;
    }

    // A live screen needs a person at a console to end it.
    // watch's cycles can run without one as a soak run; hold has no such
    // form.
    if (options.mode != command_line::Mode::Checks && !terminal::openConsole()) {
        static_cast<void>(std::fputs(
            options.mode == command_line::Mode::Watch
                ? "board-check: watch needs a terminal, for its screen and its keys; for a run "
                  "without one use --for, such as board-check all --for 10m\n"
                : "board-check: hold needs a terminal, for its screen and its keys\n",
            stderr));
        return kUsageError;
    }
    // Before anything touches the board or a report file: a second program
    // leaves the running one's board and record alone.
    if (!board_lock::takeOrSay("board-check", options.board)) {
        return 1;
    }
    platform::catchStopRequests();
    static report::Report report;  // large: kept off the stack
    const platform::LibraryError library = identify(options, report);
    if (library.error[0] != '\0') {
        // No check can run: one message, and the reports asked for, saying why.
        static_cast<void>(std::fprintf(stderr, "board-check: %s\n", library.message.data()));
        runner::refuse(options, report, library.error.data());
        if (options.json) {
            report::writeJson(stdout, report);
            static_cast<void>(wroteStandardOutput("the report"));
        }
        static_cast<void>(writeFiles(options, report));
        platform::pauseIfOwnConsole(options.json, options.noPause);
        return 1;
    }
    if (options.mode == command_line::Mode::Hold) {
        return holdOnConsole(options, report);
    }
    runner::Ending ending;
    if (options.mode == command_line::Mode::Watch) {
        if (!terminal::startScreen()) {
            static_cast<void>(
                std::fputs("board-check: watch cannot read keys from the terminal\n", stderr));
            return 1;
        }
        const watch::Console console{nullptr, drawOnConsole, keyOnConsole};
        ending = watch::watch(options, report, console);
        terminal::endScreen();
    } else {
        Live live;
        live.text = !options.json;
        live.progressLine = terminal::errorIsTerminal();
        runner::Watcher watcher;
        watcher.context = &live;
        if (live.text) {
            watcher.started = started;
            watcher.checkDone = checkDone;
        }
        watcher.progress = showProgress;
        ending = runner::run(options, report, watcher);
        terminal::eraseLine();
    }
    const int status = runner::exitStatus(report, ending);

    // A stopped run's reports are written too, once the board is at rest:
    // a CI job and a database need the record. watch ends on Ctrl-C with its
    // report; any other stop ends it without one.
    if (ending.stopSignal != 0 && options.mode == command_line::Mode::Watch) {
        sayStopped(options, report, ending);
        return status;
    }
    if (options.json) {
        report::writeJson(stdout, report);
    } else if (options.mode == command_line::Mode::Watch) {
        report::writeText(stdout, report);
    } else {
        report::writeTextEnd(stdout, report);
    }
    // A CI job must not take a report that never arrived for a pass.
    bool written = wroteStandardOutput("the report");
    written = writeFiles(options, report) && written;
    if (ending.stopSignal != 0) {
        sayStopped(options, report, ending);
        // The stop's own status; not waiting for Enter, as it was asked to end.
        return written ? status : 1;
    }
    if (!atRest(ending)) {
        static_cast<void>(std::fprintf(stderr, "board-check: %s\n", kNotAtRest));
    }
    platform::pauseIfOwnConsole(options.json, options.noPause);
    return written ? status : 1;
}
