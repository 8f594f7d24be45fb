// What board-check draws for a person at a terminal, never on standard
// output, which keeps the report alone: the progress line of a long run on
// standard error, and the live screen of watch and hold, with their keys,
// on the console itself (/dev/tty, or CONIN$ and CONOUT$). One
// implementation for POSIX terminals and one for the Windows console.
#ifndef BOARD_CHECK_TERMINAL_H
#define BOARD_CHECK_TERMINAL_H

namespace terminal {

// Whether standard error, or standard input, is a terminal (a console).
bool errorIsTerminal();
bool inputIsTerminal();

// Standard input, unbuffered, so that whether it has something to read is
// the system's to say; then whether it has (or is at its end), waiting up
// to `waitMs`. False too when a signal cut the wait short. On Windows it
// says yes at once: the read itself waits, and Ctrl-C ends it.
void unbufferInput();
bool inputWaiting(int waitMs);

// One line drawn over the one before, the cursor left on it; erased again,
// leaving the cursor at the start of an empty row.
void showLine(const char *line);
void eraseLine();

// Opens the console for the live screen: false when there is none (no
// controlling terminal, no console window).
bool openConsole();

// The live screen on the console: keys read one at a time without echo
// (Ctrl-C still stops), the cursor hidden. False when there is no console.
bool startScreen();
// Draws `text`, `rows` lines of the same width each ending in '\n', over
// the last one drawn.
void drawScreen(const char *text, int rows);
// A key pressed, waiting up to `waitMs` for one; 0 for none. Enter is '\n'.
char readKey(int waitMs);
// Writes `text`, whole lines, below what was drawn: lines that stay, as a
// dialogue's, where the next screen drawn goes below them.
void writeLines(const char *text);
// Keys and cursor as they were; the screen stays, the cursor below it.
void endScreen();

}  // namespace terminal

#endif  // BOARD_CHECK_TERMINAL_H
