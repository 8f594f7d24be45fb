// The text report's drawing of the cable under a digital fault: one row a
// wire from A's line to B's, what each direction read on it, the fault
// marked on its row, and shorts and crossings joined between their rows.
// Plain ASCII within 80 columns, for any console.
#ifndef BOARD_CHECK_REPORT_DRAWING_H
#define BOARD_CHECK_REPORT_DRAWING_H

#include "report.h"
#include "report_format.h"

namespace report {

// The longest line the drawing writes, its newline left out.
constexpr int kDrawingWidth = 80;

// Writes the drawing of a digital check's cable; nothing for a check that
// read nothing.
void drawCable(report_format::Out out, const CheckResult &check);

}  // namespace report

#endif  // BOARD_CHECK_REPORT_DRAWING_H
