// The checks, run when no mode is named: the text report as the run goes,
// a progress line on a terminal, and the reports at the end.
#ifndef BOARD_CHECK_CHECKS_RUN_H
#define BOARD_CHECK_CHECKS_RUN_H

#include "command_line.h"
#include "report.h"

namespace modes {

struct Program;

int runChecks(const command_line::Options &options, report::Report &report, const Program &program);

}  // namespace modes

#endif  // BOARD_CHECK_CHECKS_RUN_H
