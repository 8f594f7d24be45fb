// The sentences every form of the report and hold say, written once: a
// failed call and its status, the error, the stop, and a check's fault
// sentences.
#ifndef BOARD_CHECK_SHARED_SENTENCES_H
#define BOARD_CHECK_SHARED_SENTENCES_H

#include "report.h"
#include "report_format.h"

namespace report {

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
// A checkpoint's instead: "running: 843 passes made when this was written,
// before the run ended".
void writeStopSentence(report_format::Out out, const Report &report);

// A check's sentences, one a line, each after `indent` (the text's two
// spaces; the record forms' none), an explanation's faults and a wire's
// misreads two spaces further in; nothing for a check that passed.
void writeCheckSentences(report_format::Out out, const CheckResult &check, const Report &report,
                         const char *indent);

// The counter's sentence when the digital check found wire 0 faulty, with
// its period.
void writeDependsOnWire0Sentence(report_format::Out out);

// One fault's sentence as the text shows it, without its indent and line
// end, "Intermittent: seen in ..." included: the "text" of a fault in the
// JSON.
void writeFaultSentence(report_format::Out out, const Fault &fault, const CheckResult &check,
                        const Report &report);

// A guide's steps, one a line after `indent`, numbered from 1, each with
// what it left: "1. cable off: A read 0x00, B read 0x08; 2 explanations
// left"; then, when an answer fit nothing, the guide's sentence for it.
// Nothing when it took no step and nothing contradicted it.
void writeGuideSteps(report_format::Out out, const Report &report, const char *indent);

}  // namespace report

#endif  // BOARD_CHECK_SHARED_SENTENCES_H
