/*
 * Requires four conditions at once, so a failed process count of 0 prevents waiting.
 */
#include "console_pause.h"

namespace console_pause {

bool shouldWait(const Situation &situation) {
    return situation.allowed && !situation.anyStreamRedirected && !situation.underWine &&
           situation.consoleProcesses == 1;
}

}  // namespace console_pause
