// guide, a mode for a technician at the bench: it runs the digital check,
// then asks for the steps the board model says tell what is left apart
// (the cable off, the cable back, a meter at one line while a port holds a
// pattern) until one cause is left, and reports what they left. It never
// drives both ports at once and puts back every pattern it drove.
#ifndef BOARD_CHECK_GUIDE_H
#define BOARD_CHECK_GUIDE_H

#include "command_line.h"
#include "report.h"
#include "runner.h"
#include "watch.h"

namespace guide {

// A pattern held this long without an answer is let go.
constexpr int kLetGoMs = 60 * 1000;

// The digital check, then the steps, each asked on `console` and answered
// by its keys: Enter for the cable, y, n, s or q for a meter; q ends it.
// `report` gets the check, judged by what the steps left, and the steps.
// SIGINT ends it as a stop; the board is at rest after any end.
runner::Ending walk(const command_line::Options &options, report::Report &report,
                    const watch::Console &console, int letGoMs = kLetGoMs);

}  // namespace guide

namespace modes {

struct Program;

// guide on the program's console, and its report when it ends.
int runGuide(const command_line::Options &options, report::Report &report, const Program &program);

}  // namespace modes

#endif  // BOARD_CHECK_GUIDE_H
