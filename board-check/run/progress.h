// Where a run is, for the progress line a person sees on a long run.
#ifndef BOARD_CHECK_PROGRESS_H
#define BOARD_CHECK_PROGRESS_H

#include <array>

#include "report.h"

namespace progress {

struct State {
    long pass = 1;                                 // the pass being made, from 1
    report::Check check = report::Check::Digital;  // the check last done
    double elapsedSeconds = 0.0;
    int faults = 0;             // faults seen so far, over every check
    double leftSeconds = -1.0;  // --for's time left; below 0: no --for
};

using Line = std::array<char, 192>;

// "pass 12, digital, 0:42 elapsed, 1 fault so far": one line, no newline;
// with --for, "0:42 elapsed, 9:18 left".
Line format(const State &state);

// Whether a line is shown at all: only a run that has lasted over a second.
constexpr double kShowAfterSeconds = 1.0;

}  // namespace progress

#endif  // BOARD_CHECK_PROGRESS_H
