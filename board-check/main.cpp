// board-check: checks a board's digital wiring in both directions, its
// counter and its analog loop, names each fault it finds, and always leaves
// the board at rest: ports as inputs, analog outputs at 0 V.
#include <cstdio>
#include <cstring>

#include "board_lock.h"
#include "command_line.h"
#include "platform.h"
#include "report_file.h"
#include "report_writers.h"
#include "runner.h"

namespace {

constexpr int kUsageError = 2;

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
            static_cast<void>(std::fprintf(stderr,
                                           "board-check: could not write the %s to %s: %s\n",
                                           file.form, file.path, reason.data()));
            written = false;
        }
    }
    if (options.appendFile != nullptr &&
        !report_file::append(options.appendFile, report::writeJson, report, reason)) {
        static_cast<void>(std::fprintf(stderr, "board-check: could not add the report to %s: %s\n",
                                       options.appendFile, reason.data()));
        written = false;
    }
    return written;
}

}  // namespace

int main(int argc, char **argv) {
    const char *const *arguments = platform::utf8Arguments(argc, argv);
    const command_line::Options options = command_line::parse(argc, arguments);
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
    const platform::LibraryError library = identify(options, report);
    if (library.error[0] != '\0') {
        // No check can run: one message, and the reports asked for, saying why.
        static_cast<void>(std::fprintf(stderr, "board-check: %s\n", library.message.data()));
        runner::refuse(options, report, library.error.data());
        if (options.json) {
            report::writeJson(stdout, report);
            if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
                static_cast<void>(std::fputs("board-check: could not write the report\n", stderr));
            }
        }
        static_cast<void>(writeFiles(options, report));
        platform::pauseIfOwnConsole(options.json, options.noPause);
        return 1;
    }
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
    bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!written) {
        static_cast<void>(std::fputs("board-check: could not write the report\n", stderr));
    }
    written = writeFiles(options, report) && written;
    if (!atRest) {
        static_cast<void>(std::fputs(
            "board-check: putting the board back at rest failed: lines may still be driven.\n",
            stderr));
    }
    platform::pauseIfOwnConsole(options.json, options.noPause);
    return written ? status : 1;
}
