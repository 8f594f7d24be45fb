// The forms of a report: text for a person, one JSON document for a
// program, JUnit XML for CI and an HTML record. Each writes the whole
// report to `out`.
#ifndef BOARD_CHECK_REPORT_WRITERS_H
#define BOARD_CHECK_REPORT_WRITERS_H

#include <cstdio>

#include "report.h"
#include "report_format.h"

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

// A library call and its arguments: "cbDConfigPort(board 0, port A,
// input)".
void writeCall(report_format::Out out, const Call &call);

// The name of the simulated board's status code, or nullptr when it has none.
const char *simulatedStatusName(int status);

// What failed in a check in error, without a period: "cbDConfigPort(board
// 0, port A, input) returned 1002 (SIM_NO_BOARD)", the name when the
// simulated board answered; "a library call failed with status 1002" when
// the call is not known.
void writeErrorSentence(report_format::Out out, const CheckResult &check, const Report &report);

// How a stopped run ended, without a period: "stopped by SIGINT after 843
// of 1000 passes"; "after 843 passes" without a pass limit.
void writeStopSentence(report_format::Out out, const Report &report);

// A check's sentences as the text shows them beneath the check's line: one
// a line, each indented by two spaces; nothing for a check that passed.
void writeCheckSentences(report_format::Out out, const CheckResult &check, const Report &report);

// The counter's sentence when the digital check found wire 0 faulty, with
// its period.
void writeDependsOnWire0Sentence(report_format::Out out);

// One fault's sentence as the text shows it, without its indent and line
// end: the "text" of a fault in the JSON.
void writeFaultSentence(report_format::Out out, const Fault &fault, const CheckResult &check,
                        const Report &report);

}  // namespace report

#endif  // BOARD_CHECK_REPORT_WRITERS_H
