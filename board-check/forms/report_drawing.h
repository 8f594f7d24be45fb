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

// What both drawings, the text's and the HTML's, say of wire n, in the
// sentences' words: one label for each fault that names the wire, "; "
// between them, an intermittent wire's share of the passes first so that
// a row cut short keeps it. Nothing for a wire found good.
void wireLabels(report_format::Out out, const CheckResult &check, int n);

// B's line that A's line n reaches: where a crossing takes it, else n.
int wireEnd(const CheckResult &check, int n);

// What one direction read on line n at the seven patterns: "right",
// "varies" (from pass to pass), or its bits, all-low first.
void putRead(report_format::Out out, const digital::Readings &readings, int n, bool changing);

}  // namespace report

#endif  // BOARD_CHECK_REPORT_DRAWING_H
