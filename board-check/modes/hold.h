// hold, a mode for a person at the bench: it drives one port with a value
// and shows what the other reads, for a meter. It sets up safely as the
// digital check does and ends with both ports as inputs.
#ifndef BOARD_CHECK_HOLD_H
#define BOARD_CHECK_HOLD_H

#include "command_line.h"
#include "report.h"
#include "runner.h"
#include "watch.h"

namespace watch {

// What hold came to.
struct HoldEnding {
    runner::Ending ending;
    int status = 0;             // the first failing library status; 0 while none
    report::Call failedCall{};  // the call that returned it
    long calls = 0;
};

// Holds options.holdValue on options.holdPort until a key ends it, a stop
// is asked for or a call fails, reading the other port about every half
// second; then puts the board at rest.
HoldEnding hold(const command_line::Options &options, const Console &console);

}  // namespace watch

namespace modes {

// hold on the program's console; it writes no report.
int runHold(const command_line::Options &options, report::Report &report, const Program &program);

}  // namespace modes

#endif  // BOARD_CHECK_HOLD_H
