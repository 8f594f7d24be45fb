// The console that the status line goes to: the terminal or console window
// the program runs in, never standard output.
#ifndef CONSOLE_H
#define CONSOLE_H

// Puts one character on the console with one write call. The console is
// opened on the first character and closed at exit; without a console the
// character is silently dropped.
void consolePutChar(char c);

#endif  // CONSOLE_H
