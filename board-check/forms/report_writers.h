// The forms of a report: text for a person, one JSON document for a
// program, JUnit XML for CI and an HTML record. Each writes the whole
// report to `out`.
#ifndef BOARD_CHECK_REPORT_WRITERS_H
#define BOARD_CHECK_REPORT_WRITERS_H

#include <cstdio>

#include "report.h"

namespace report {

// Bumped whenever the JSON changes incompatibly.
constexpr int kJsonFormat = 3;

void writeText(std::FILE *out, const Report &report);

// The text report in its three parts, for a run that writes each as soon as
// it is known: the header before the first call, each check's lines after
// its last pass, the end after the last check. writeText is all three.
void writeTextHeader(std::FILE *out, const Report &report);
void writeTextCheck(std::FILE *out, const Report &report, int index);
void writeTextEnd(std::FILE *out, const Report &report);
void writeJson(std::FILE *out, const Report &report);
// JUnit XML: one testsuite, one testcase a check.
void writeJunit(std::FILE *out, const Report &report);
// An HTML test record, one self-contained page.
void writeHtml(std::FILE *out, const Report &report);

}  // namespace report

#endif  // BOARD_CHECK_REPORT_WRITERS_H
