// Runs a program the way a user or a script would, and collects what it
// showed: under a pseudo-terminal that is its controlling terminal, or with
// no terminal at all. Standard output always goes to a file of its own.
#ifndef RUN_PROGRAM_H
#define RUN_PROGRAM_H

#include <string>
#include <utility>
#include <vector>

namespace run {

enum class Terminal { Controlling, None };

struct Result {
    std::string terminal;        // every byte written to the terminal
    std::string standardOutput;  // what reached standard output
    int exitStatus = -1;         // -1 when the program did not exit normally
};

using Environment = std::vector<std::pair<std::string, std::string>>;

Result program(const std::string &path, const Environment &environment, Terminal terminal);

}  // namespace run

#endif  // RUN_PROGRAM_H
