// Whether board-check waits for Enter before it exits, as a plain decision
// over what the platform piece finds out.
#ifndef BOARD_CHECK_CONSOLE_PAUSE_H
#define BOARD_CHECK_CONSOLE_PAUSE_H

namespace console_pause {

struct Situation {
    bool allowed = true;                 // neither --json nor --no-pause
    bool anyStreamRedirected = false;    // standard input, output or error is no console
    unsigned long consoleProcesses = 0;  // GetConsoleProcessList's count; 0 when it failed
    bool underWine = false;              // Wine, run from a Unix shell
};

// Only when the console window is this program's own (a double click in
// Explorer): it counts this process alone. A shell in the same console
// counts too. Under Wine a program started from a Unix terminal also counts
// alone, so Wine never waits.
bool shouldWait(const Situation &situation);

}  // namespace console_pause

#endif  // BOARD_CHECK_CONSOLE_PAUSE_H
