// What the program gives a mode: its terminal, its report files and its
// board, each as the platform does it, so that a mode's file calls the layer
// and nothing of the platform; and what every mode's end says.
#ifndef BOARD_CHECK_PROGRAM_H
#define BOARD_CHECK_PROGRAM_H

#include <array>
#include <cstdio>

#include "command_line.h"
#include "platform.h"
#include "report.h"
#include "runner.h"
#include "watch.h"

namespace modes {

// Why a run cannot have its board: what refused it, and one sentence.
struct Refused {
    report::Refusal refusal = report::Refusal::Lock;
    std::array<char, report::kMaxError> why{};
};

struct Program {
    // The screen of watch and hold, and their keys.
    watch::Console console{};
    bool (*openConsole)() = nullptr;
    bool (*startScreen)() = nullptr;
    void (*endScreen)() = nullptr;
    // The progress line on standard error.
    bool (*errorIsTerminal)() = nullptr;
    void (*showLine)(const char *line) = nullptr;
    void (*eraseLine)() = nullptr;
    const char *(*signalName)(int signal) = nullptr;
    // Each report file asked for; false when any could not be written, each
    // such one with its message.
    bool (*writeFiles)(const command_line::Options &options,
                       const report::Report &report) = nullptr;
    void (*pauseIfOwnConsole)(bool json, bool noPause) = nullptr;
    // station: whether a person types at standard input, to be asked; a
    // unit's JSON, JUnit and HTML records, each a new file in `folder`
    // named from `stem`, false when any could not be written, each such one
    // with its message.
    bool (*inputIsTerminal)() = nullptr;
    // station: standard input made unbuffered; then whether it has
    // something to read, waiting up to the time given, so that a stop
    // request between a prompt and its read is not lost.
    void (*unbufferInput)() = nullptr;
    bool (*inputWaiting)(int waitMs) = nullptr;
    bool (*writeRecords)(const char *folder, const char *stem,
                         const report::Report &report) = nullptr;
    // Who and what is tested; the board, one program at a time on it, or
    // false with why not; the library, and why it cannot answer, if it
    // cannot. (Stop requests are caught before the command line is read.)
    void (*label)(const command_line::Options &options, report::Report &report) = nullptr;
    bool (*lock)(int board, Refused &refused) = nullptr;
    platform::LibraryError (*identify)(report::Report &report) = nullptr;
    // summary and station: a file opened to read by its UTF-8 name
    // (nullptr, errno set, when it cannot be); summary: a page written whole, as the report files
    // are.
    std::FILE *(*openToRead)(const char *path) = nullptr;
    bool (*writePage)(const char *path, void (*write)(std::FILE *out, void *context), void *context,
                      std::array<char, 160> &reason) = nullptr;
};

// Runs `mode`: its console opened, or exit status 2 with its message; its
// board locked and its library found, or exit status 1 with one message and
// every report asked for saying why, and no call made; then its run. The
// exit status.
int start(const command_line::ModeRow &mode, const command_line::Options &options,
          report::Report &report, const Program &program);

constexpr const char *kNothingDriven = "no check had begun, and nothing was driven.";

// Starts the screen of `mode` (watch, hold); false, saying so, when the
// terminal gives no keys.
bool startScreen(const Program &program, const char *mode);

constexpr const char *kNotAtRest =
    "putting the board back at rest failed: lines may still be driven.";

// Whether every call that put the board back at rest succeeded.
bool atRest(const runner::Ending &ending);

// "board-check: stopped by SIGINT; the board is at rest (...)."
void sayStopped(const report::Report &report, const runner::Ending &ending, const Program &program);

// The end of a run that made a report: the report on standard output, as
// JSON or by `text`, and in its files; the stop, or a board not at rest,
// said. The exit status.
int finish(const command_line::Options &options, const report::Report &report,
           const runner::Ending &ending, void (*text)(std::FILE *out, const report::Report &report),
           const Program &program);

// Whether what went to standard output reached it; says so when it did not,
// since a usage nobody could read is no answer.
bool wroteStandardOutput(const char *what);

}  // namespace modes

#endif  // BOARD_CHECK_PROGRAM_H
