// The one place that judges a run: each pass's readings go in, the finished
// report comes out. Pure code: no I/O, no heap, no board.
//
// A check's result keeps its evidence small, however long the run: the
// digital check's distinct sets of readings with their pass counts, and per
// wire the passes in which it read wrong; the counter's and the analog
// loop's faults, merged as they come. conclude() may be called after any
// pass, and again later: it works the verdicts out afresh each time.
#ifndef BOARD_CHECK_JUDGE_H
#define BOARD_CHECK_JUDGE_H

#include <cstdint>

#include "diagnosis.h"
#include "report.h"
#include "verdicts.h"

namespace judge {

// A check that has read nothing yet.
report::CheckResult start(report::Check check);

// The time of the pass about to be added: UTC, milliseconds since 1970.
// Every fault then knows the first and the last pass that saw it.
void passTime(report::CheckResult &check, std::int64_t utcMs);

// One pass that ran to its end.
// The undriven reads are the diagnosis's evidence too, but never make a
// wire read wrong or change by themselves.
void addDigitalPass(report::CheckResult &check, const digital::Readings &aToB,
                    const digital::Readings &bToA, const digital::Idle &idle);
void addCounterPass(report::CheckResult &check, const verdicts::CounterReadings &read);
void addAnalogPass(report::CheckResult &check, const verdicts::AnalogReadings &read,
                   double toleranceMv);

// A pass that a failing call cut short: the check is in error, with the
// first failing status and the call that returned it. Its readings are not
// evidence.
void addFailedPass(report::CheckResult &check, int status, const report::Call &call);

// A pass that a stop request cut short: the check is stopped, unless a
// call failed. Its readings are not evidence.
void addStoppedPass(report::CheckResult &check);

// Each check's faults and verdict from its evidence so far, the counter's
// dependence on wire 0, and the run's result: an error outranks a fault,
// and a fault a stop.
void conclude(report::Report &report);

// The same, with the digital check judged by `narrowed` in place of the
// diagnosis of its readings: what a guide's steps left of it.
void concludeNarrowed(report::Report &report, const digital::Diagnosis &narrowed);

// Merging, for the tests: the same fault seen again in another pass is one
// fault with one more pass (the largest analog error kept); a new one is
// added while there is room.
bool sameFault(const report::Fault &a, const report::Fault &b);
void mergeFault(report::CheckResult &check, const report::Fault &fault);

// Bit n: wire n read something other than a good cable gives, in either
// direction.
unsigned wrongWires(const digital::Readings &aToB, const digital::Readings &bToA);

}  // namespace judge

#endif  // BOARD_CHECK_JUDGE_H
