// Every sentence a report says of a fault, written once, so that each form
// of the report (text, JSON, the record files) carries the words the person
// saw. Each goes to a report_format::Out: a file, or a fixed Text buffer.
#ifndef BOARD_CHECK_SENTENCES_H
#define BOARD_CHECK_SENTENCES_H

#include "diagnosis.h"
#include "report.h"
#include "report_format.h"

namespace sentences {

// A wiring fault: what it is and every cause that fits the readings, with
// its period.
void wiringSentence(report_format::Out out, const digital::Fault &fault);

// Any fault of a check, with its period: wiring, intermittent, counter or
// analog (`toleranceMv` for the analog ones). An ambiguous or unexplained
// diagnosis names the wires that read wrong and those that read alike; the
// text lists beneath it the explanations (each fault with its
// wiringSentence), or each wire's misreadSentence. Without the
// "Intermittent: seen in ..." the writers add.
void faultSentence(report_format::Out out, const report::Fault &fault,
                   const report::CheckResult &check, double toleranceMv);

// What wire `wire` read wrong, decoded: which line, when which port drove
// which patterns, high or low, with its period. False, writing nothing,
// when it read right both ways or its readings were left out.
bool misreadSentence(report_format::Out out, const digital::Diagnosis &diagnosis, int wire);

// What the digital check found an undriven input to read, with its period:
// low, high, or floating (what floating lines read undriven is left out of
// the diagnosis). False, writing nothing, when the readings do not show it.
bool undrivenSentence(report_format::Out out, const digital::Diagnosis &diagnosis);

// Millivolts with their sign and two decimals ("+0.15"); a tolerance with
// as few decimals as it needs ("20", "0.5").
void putMillivolts(report_format::Out out, double value);
void putTolerance(report_format::Out out, double value);

}  // namespace sentences

#endif  // BOARD_CHECK_SENTENCES_H
