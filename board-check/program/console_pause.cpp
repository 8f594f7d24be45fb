/*
 * Combines the caller's findings into one answer, reading no system state itself.
 */
#include "console_pause.h"

namespace console_pause {

bool shouldWait(const Situation &situation) {
    const bool allStreamsOnTheConsole =
        situation.inputIsConsole && situation.outputIsConsole && situation.errorIsConsole;
    // Exactly 1, so a failed count of 0 means no wait.
    return !situation.json && !situation.noPause && allStreamsOnTheConsole &&
           !situation.underWine && situation.consoleProcesses == 1;
}

}  // namespace console_pause
