// The console on Windows is the console output device, CONOUT$, which
// standard output redirection does not touch.
#include <cstdlib>

#include <windows.h>

#include "console.h"

namespace {

bool openAttempted = false;  // the first character opens it, once
HANDLE consoleHandle = INVALID_HANDLE_VALUE;

void closeConsole() {
    CloseHandle(consoleHandle);
    consoleHandle = INVALID_HANDLE_VALUE;
}

}  // namespace

void consolePutChar(char c) {
    if (!openAttempted) {
        openAttempted = true;
        consoleHandle =
            CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (consoleHandle != INVALID_HANDLE_VALUE) {
            // Should registering fail, the system closes it at exit all the same.
            static_cast<void>(std::atexit(closeConsole));
        }
    }
    if (consoleHandle == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteConsoleA(consoleHandle, &c, 1, &written, nullptr);
}
