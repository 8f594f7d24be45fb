// Whether board-check waits for Enter before it exits, as a plain decision
// over what the platform piece finds out.
#ifndef BOARD_CHECK_CONSOLE_PAUSE_H
#define BOARD_CHECK_CONSOLE_PAUSE_H

namespace console_pause {

struct Situation {
    bool json = false;            // --json: a program reads the output
    bool noPause = false;         // --no-pause
    bool inputIsConsole = false;  // each standard stream: a console, or redirected
    bool outputIsConsole = false;
    bool errorIsConsole = false;
    unsigned long consoleProcesses = 0;  // GetConsoleProcessList's count; 0 when it failed
    bool underWine = false;              // Wine, run from a Unix shell
};

// Only in a console window of its own (a double click in Explorer), which
// counts this process alone; a shell in the same console counts too. Never
// with --json or --no-pause, nor with any stream redirected. Under Wine a
// program started from a Unix terminal also counts alone, so Wine never
// waits.
bool shouldWait(const Situation &situation);

}  // namespace console_pause

#endif  // BOARD_CHECK_CONSOLE_PAUSE_H
