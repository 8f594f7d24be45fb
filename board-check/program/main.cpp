// board-check: checks a board's digital wiring in both directions, its
// counter and its analog loop, names each fault it finds, and leaves what
// its checks drive at rest: ports as inputs, analog outputs at 0 V.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board_lock.h"
#include "checks.h"
#include "command_line.h"
#include "platform.h"
#include "program.h"
#include "report_file.h"
#include "report_format.h"
#include "report_writers.h"
#include "terminal.h"

namespace {

constexpr int kUsageError = 2;

void copyLabel(report::Label &label, const char *text) {
    if (text != nullptr) {
        static_cast<void>(std::snprintf(label.data(), label.size(), "%s", text));
    }
}

// Who and what is tested, before the first call.
void label(const command_line::Options &options, report::Report &report) {
    copyLabel(report.serial, options.serial);
    copyLabel(report.operatorName, options.operatorName);
    if (options.station != nullptr) {
        copyLabel(report.station, options.station);
    } else {
        platform::hostName(report.station);
    }
    report.version = BOARD_CHECK_VERSION;
}

// Why the library cannot answer, if it cannot.
platform::LibraryError identify(report::Report &report) {
    return platform::identifyLibrary(report.library, report.simulated);
}

// A path in a message, kept to one line that the terminal shows as it is
// written.
void putPath(const char *path) { report_format::putShown(stderr, path, std::strlen(path)); }

void sayWaiting(const char *path, int giveUpAfterMs) {
    static_cast<void>(std::fputs("board-check: another program holds the lock of ", stderr));
    putPath(path);
    static_cast<void>(std::fprintf(stderr, "; waiting up to %d s\n", giveUpAfterMs / 1000));
}

// How long --append waits for its log's lock.
report_file::LogWait logWait{.waiting = sayWaiting};

// DIO_APPEND_TIMEOUT, the seconds --append waits for its log's lock before
// it gives up: a whole number from 1 to 3600, written as the options' are.
bool readAppendTimeout(report_file::LogWait &wait) {
    const char *text = std::getenv("DIO_APPEND_TIMEOUT");
    if (text == nullptr) {
        return true;
    }
    int seconds = 0;
    bool good = text[0] >= '1' && text[0] <= '9';
    for (const char *c = text; good && *c != '\0'; ++c) {
        good = *c >= '0' && *c <= '9' && (seconds = seconds * 10 + (*c - '0')) <= 3600;
    }
    if (!good) {
        static_cast<void>(
            std::fputs("board-check: DIO_APPEND_TIMEOUT must be a whole number of "
                       "seconds from 1 to 3600, not \"",
                       stderr));
        report_format::putShown(stderr, text, std::strlen(text));
        static_cast<void>(std::fputs("\"\n", stderr));
        return false;
    }
    wait.giveUpAfterMs = seconds * 1000;
    return true;
}

// Each report file asked for; false when any could not be written, each
// such one with its message.
bool writeFiles(const command_line::Options &options, const report::Report &report) {
    bool written = true;
    report_file::Reason reason{};
    for (const command_line::Form &form : command_line::kForms) {
        const char *path = options.*form.path;
        if (path == nullptr) {
            continue;
        }
        const bool done = form.appends
                              ? report_file::append(path, form.write, report, logWait, reason)
                              : report_file::writeWhole(path, form.write, report, reason);
        if (!done) {
            static_cast<void>(std::fprintf(stderr, "board-check: could not %s the %s to ",
                                           form.appends ? "add" : "write", form.what));
            putPath(path);
            static_cast<void>(std::fprintf(stderr, ": %s\n", reason.data()));
            written = false;
        }
    }
    return written;
}

// A station's unit: its records, each a new file in `folder`, one name for
// them all.
bool writeRecords(const char *folder, const char *stem, const report::Report &report) {
    int suffix = 1;
    std::array<char, report::kMaxPath> path{};
    report_file::Reason reason{};
    for (const command_line::Form &form : command_line::kForms) {
        if (form.extension != nullptr &&
            !report_file::createNew(folder, stem, form.extension, form.write, report, suffix, path,
                                    reason)) {
            static_cast<void>(
                std::fprintf(stderr, "board-check: could not write the %s into ", form.what));
            putPath(folder);
            static_cast<void>(std::fprintf(stderr, ": %s\n", reason.data()));
            return false;
        }
    }
    return true;
}

// watch, hold and guide on the console.
void drawOnConsole(void * /*context*/, const char *text, int rows) {
    terminal::drawScreen(text, rows);
}

char keyOnConsole(void * /*context*/, int waitMs) { return terminal::readKey(waitMs); }

void writeOnConsole(void * /*context*/, const char *text) { terminal::writeLines(text); }

bool lockBoard(int board, modes::Refused &refused) {
    const board_lock::Lock lock = board_lock::take(board);
    if (lock.outcome == board_lock::Outcome::Taken) {
        return true;
    }
    refused.refusal = lock.outcome == board_lock::Outcome::InUse ? report::Refusal::BoardInUse
                                                                 : report::Refusal::Lock;
    board_lock::describe(lock, board, refused.why.data(), refused.why.size());
    return false;
}

// summary's page goes through the writer of whole report files, which
// takes a report's writer: this one writes the page the mode gave instead.
struct Page {
    void (*write)(std::FILE *out, void *context) = nullptr;
    void *context = nullptr;
};
Page pageToWrite;

void writeThePage(std::FILE *out, const report::Report & /*report*/) {
    pageToWrite.write(out, pageToWrite.context);
}

bool writePage(const char *path, void (*write)(std::FILE *out, void *context), void *context,
               report_file::Reason &reason) {
    pageToWrite = Page{write, context};
    static const report::Report none;  // not read
    return report_file::writeWhole(path, writeThePage, none, reason);
}

}  // namespace

int main(int argc, char **argv) {
    // First of all: a stop from the first moment on is answered, never a
    // death that leaves no line and no record.
    platform::catchStopRequests();
    platform::holdClosedStandardStreams();
    const char *const *arguments = platform::utf8Arguments(argc, argv);
    const command_line::Options options = command_line::refuseOneFileTwice(
        command_line::parse(argc, arguments), report_file::sameFile);
    // A stop before the command line was read: no report was asked for yet.
    if (const int stop = checks::stopRequest.load(); stop != 0) {
        static_cast<void>(std::fprintf(stderr, "board-check: stopped by %s; %s\n",
                                       platform::signalName(stop), modes::kNothingDriven));
        return 128 + stop;
    }
    switch (options.action) {
        case command_line::Action::Help:
            static_cast<void>(std::fputs(command_line::usage(), stdout));
            return modes::wroteStandardOutput("the usage") ? 0 : 1;
        case command_line::Action::Version:
            static_cast<void>(std::printf("board-check %s\n", BOARD_CHECK_VERSION));
            return modes::wroteStandardOutput("the version") ? 0 : 1;
        case command_line::Action::UsageError:
            static_cast<void>(std::fprintf(stderr,
                                           "board-check: %s (board-check --help shows the usage)\n",
                                           options.error.data()));
            return kUsageError;
        case command_line::Action::Run:
            break;
    }
    if (options.appendFile != nullptr && !readAppendTimeout(logWait)) {
        return kUsageError;
    }
    // station's records: a folder that takes none is known before the
    // first unit is tested, not after it.
    if (report_file::Reason reason{}; options.recordsFolder != nullptr &&
                                      !report_file::canCreateIn(options.recordsFolder, reason)) {
        static_cast<void>(std::fputs("board-check: --records: cannot write records into ", stderr));
        putPath(options.recordsFolder);
        static_cast<void>(std::fprintf(stderr, ": %s\n", reason.data()));
        return kUsageError;
    }

    const modes::Program program{
        .console = {nullptr, drawOnConsole, keyOnConsole, writeOnConsole},
        .openConsole = terminal::openConsole,
        .startScreen = terminal::startScreen,
        .endScreen = terminal::endScreen,
        .errorIsTerminal = terminal::errorIsTerminal,
        .showLine = terminal::showLine,
        .eraseLine = terminal::eraseLine,
        .signalName = platform::signalName,
        .writeFiles = writeFiles,
        .pauseIfOwnConsole = platform::pauseIfOwnConsole,
        .inputIsTerminal = terminal::inputIsTerminal,
        .unbufferInput = terminal::unbufferInput,
        .inputWaiting = terminal::inputWaiting,
        .writeRecords = writeRecords,
        .label = label,
        .lock = lockBoard,
        .identify = identify,
        .openToRead = platform::openToRead,
        .writePage = writePage,
    };
    static report::Report report;  // large: kept off the stack
    return modes::start(command_line::modeRow(options.mode), options, report, program);
}
