// board-check's command line:
//   board-check [--board N] [--json] [--no-pause] [--repeat N]
//               [--tolerance-mv X] [CHECK...]
// CHECK is digital, counter, analog or all; digital when none is named.
#ifndef BOARD_CHECK_COMMAND_LINE_H
#define BOARD_CHECK_COMMAND_LINE_H

#include <array>

#include "report.h"

namespace command_line {

enum class Action { Run, Help, Version, UsageError };

struct Options {
    Action action = Action::Run;
    int board = 0;
    bool json = false;
    bool noPause = false;
    int repeat = 1;
    double toleranceMv = 20.0;
    // Which checks to run; they run in the order of report::Check.
    std::array<bool, report::kChecks> checks{};
    // UsageError: what was wrong, one line without a newline.
    std::array<char, 160> error{};
};

Options parse(int argc, const char *const *argv);

// The usage text, ending in a newline.
const char *usage();

}  // namespace command_line

#endif  // BOARD_CHECK_COMMAND_LINE_H
