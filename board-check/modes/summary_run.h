// summary on the command line: the files read, the figures printed, and
// the page written when asked for. Needs neither a console nor the board.
#ifndef BOARD_CHECK_SUMMARY_RUN_H
#define BOARD_CHECK_SUMMARY_RUN_H

#include "command_line.h"
#include "program.h"
#include "report.h"

namespace modes {

// Exit status 0, or 1 when a file could not be read or the page written;
// bad lines in a file are figures, not errors.
int runSummary(const command_line::Options &options, report::Report &report,
               const Program &program);

}  // namespace modes

#endif  // BOARD_CHECK_SUMMARY_RUN_H
