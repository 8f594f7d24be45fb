// Runs a program the way a user or a script would, and collects what it
// showed: under a pseudo-terminal that is its controlling terminal, or with
// no terminal at all. Standard output and standard error always go to files
// of their own.
#ifndef RUN_PROGRAM_H
#define RUN_PROGRAM_H

#include <string>
#include <utility>
#include <vector>

namespace run {

enum class Terminal {
    Controlling,
    None,
    // A controlling terminal that goes away after the first carriage return,
    // with SIGHUP ignored as under nohup.
    HungUpAfterFirstLine,
};

struct Result {
    std::string terminal;        // every byte written to the terminal
    std::string standardOutput;  // what reached standard output
    std::string standardError;   // what reached standard error
    int exitStatus = -1;         // -1 when the program did not exit normally
};

using Environment = std::vector<std::pair<std::string, std::string>>;
using Arguments = std::vector<std::string>;

// Each run takes its board's lock in a folder of its own (DIO_LOCK_DIR),
// unless `environment` names one.
// With `standardOutputTo`, standard output goes to that file instead (such
// as /dev/full), or with kClosedPipe to a pipe that nobody reads, and
// Result.standardOutput stays empty.
inline const std::string kClosedPipe = "|";
Result program(const std::string &path, const Environment &environment, Terminal terminal,
               const Arguments &arguments = {}, const std::string &standardOutputTo = "");

// A fresh folder of this test's own, removed with its contents when the
// value goes out of scope.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string path;
};

}  // namespace run

#endif  // RUN_PROGRAM_H
