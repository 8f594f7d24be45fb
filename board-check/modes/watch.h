// The two modes for a person at the bench: watch cycles the digital
// patterns without end on a live screen, hold drives one port with a value
// and shows what the other reads. Both set up safely as the digital check
// does and end with both ports as inputs.
#ifndef BOARD_CHECK_WATCH_H
#define BOARD_CHECK_WATCH_H

#include "command_line.h"
#include "report.h"
#include "runner.h"

namespace watch {

// The console they draw on and read keys from; a test gives its own.
struct Console {
    void *context = nullptr;
    // Draws the screen over the last one: `rows` rows, each ending in '\n'.
    void (*draw)(void *context, const char *text, int rows) = nullptr;
    // A key pressed, waiting up to `waitMs` for one; 0 for none.
    char (*key)(void *context, int waitMs) = nullptr;
};

// Whether a key ends a mode: q, Q or Enter.
bool endsMode(char key);

// Cycles until a key ends it, a stop is asked for or a call fails, then
// puts the board at rest. `report` gets the digital check, one pass a
// cycle. SIGINT (Ctrl-C) ends it as a key does: Ending.stopSignal is then 0.
runner::Ending watch(const command_line::Options &options, report::Report &report,
                     const Console &console);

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

#endif  // BOARD_CHECK_WATCH_H
