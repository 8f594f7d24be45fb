// A whole board-check run: the chosen checks, pass after pass, gathered
// into one report.
#ifndef BOARD_CHECK_RUNNER_H
#define BOARD_CHECK_RUNNER_H

#include <cstdint>

#include "command_line.h"
#include "progress.h"
#include "report.h"

namespace runner {

struct Ending {
    int stopSignal = 0;          // the signal that stopped the run; 0: it ran to its end
    bool mayHaveDriven = false;  // a call may have made a line or output drive
    bool restoreFailed = false;  // putting the board back at rest failed
};

// Whoever wants to know while the run goes on; each may be null.
struct Watcher {
    void *context = nullptr;
    // Before the first call, with the report's header filled in.
    void (*started)(void *context, const report::Report &report) = nullptr;
    // Check `index` has made its last pass and is judged: its lines can be
    // written. Called once for each check, in order, unless the run is
    // stopped by a signal first.
    void (*checkDone)(void *context, const report::Report &report, int index) = nullptr;
    // A soak run's checkpoint: the report so far, judged, its `running`
    // set, every --checkpoint interval between two passes.
    void (*checkpoint)(void *context, const report::Report &report) = nullptr;
    // Where the run is, at most ten times a second.
    void (*progress)(void *context, const progress::State &state) = nullptr;
};

// Runs the checks that `options` chose and fills `report` with what they
// found: --repeat passes, or passes until --for's time is up or, with
// --until-fault, one finds a fault. A failing call or a stop ends the run
// after the board is put back at rest; the checks not yet run are left out
// of the report.
Ending run(const command_line::Options &options, report::Report &report,
           const Watcher &watcher = {});

// Fills `report` as a run that could not start: no check, the result
// error, and `error` saying why.
void refuse(const command_line::Options &options, report::Report &report, report::Refusal refusal,
            const char *error);

// 0 every check passed, 3 a fault, 1 a failed call (it outranks a fault),
// 128 + the signal when stopped, and 1 when the board could not be put back
// at rest.
int exitStatus(const report::Report &report, const Ending &ending);

// The time now, UTC, in milliseconds since 1970.
std::int64_t utcNowMs();

}  // namespace runner

#endif  // BOARD_CHECK_RUNNER_H
