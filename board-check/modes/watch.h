// watch, a mode for a person at the bench: it cycles the digital patterns
// without end on a live screen, for finding a loose wire while wiggling the
// cable. It sets up safely as the digital check does and ends with both
// ports as inputs. Its console serves hold too.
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
    // Writes whole lines that stay, below what was drawn: guide's dialogue.
    void (*write)(void *context, const char *text) = nullptr;
};

// Whether a key ends a mode: q, Q or Enter.
bool endsMode(char key);

// The signal that stopped a mode, 0 for none: Ctrl-C ends a mode as its
// keys do; any other stop keeps its signal.
int stopSignal();

// Cycles until a key ends it, a stop is asked for or a call fails, then
// puts the board at rest. `report` gets the digital check, one pass a
// cycle. SIGINT (Ctrl-C) ends it as a key does: Ending.stopSignal is then 0.
runner::Ending watch(const command_line::Options &options, report::Report &report,
                     const Console &console);

}  // namespace watch

namespace modes {

struct Program;

// watch on the program's console, and its report when it ends.
int runWatch(const command_line::Options &options, report::Report &report, const Program &program);

}  // namespace modes

#endif  // BOARD_CHECK_WATCH_H
