// What board-check needs of the system it runs on: one implementation for
// POSIX and one for Windows, chosen by the build.
#ifndef BOARD_CHECK_PLATFORM_H
#define BOARD_CHECK_PLATFORM_H

#include <array>
#include <cstdio>

#include "report.h"

namespace platform {

// A standard stream that was closed when the program started gets a
// stand-in that cannot be written to (on POSIX, /dev/null opened for
// reading): no file the program opens later, such as the board's lock,
// takes its number and receives the report, and writing the report fails,
// as it should. So does writing to a pipe whose reader went away.
void holdClosedStandardStreams();

// From now on SIGINT, SIGTERM, SIGHUP and SIGQUIT (on Windows: Ctrl-C,
// Ctrl-Break, and the console being closed) set checks::stopRequest instead
// of ending the process, so that the run can put the board back at rest
// first. A signal ignored when the program started stays ignored (on
// Windows, Ctrl-C ignored by the parent stays ignored by the system itself).
void catchStopRequests();

// Why the driver library cannot answer: `error` for the report, such as
// "cbw32.dll not found", and `message`, one line for a person. Both empty
// when it can.
struct LibraryError {
    std::array<char, report::kMaxError> error{};
    std::array<char, 256> message{};
};

// The driver library that answers the calls: its path in UTF-8 (empty when
// not known), and whether it is this project's simulated board. On Windows
// board-check binds cbw32.dll on first use, and this is that use: it loads
// the library and makes sure it has every call the checks make, and returns
// an error when it has not, before any call.
LibraryError identifyLibrary(std::array<char, report::kMaxPath> &path, bool &simulated);

// Waits for Enter when the program has a console window of its own, which
// would otherwise close before the report can be read. Never with --json or
// --no-pause.
void pauseIfOwnConsole(bool json, bool noPause);

// The program's arguments in UTF-8. On Windows they are read anew as
// UTF-16 from the command line, since argv holds them in the ANSI code page
// where letters outside it are lost; elsewhere they are argv as it is.
const char *const *utf8Arguments(int &argc, char **argv);

// This computer's host name in UTF-8, or "" when it has none.
void hostName(report::Label &name);

// A file opened to read, in binary, by its UTF-8 name; nullptr with errno
// set when it cannot be. On Windows by its wide name, as report files are.
std::FILE *openToRead(const char *path);

// The signal's name for a message, such as "SIGINT".
const char *signalName(int signal);

}  // namespace platform

#endif  // BOARD_CHECK_PLATFORM_H
