// The Windows console: its own calls for the cursor and the keys, which
// every console has, escapes or not.
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "terminal.h"

namespace terminal {

namespace {

std::size_t lineShown = 0;  // the length of the line shown; 0: none
bool screenStarted = false;
HANDLE keysHandle = INVALID_HANDLE_VALUE;    // CONIN$
HANDLE screenHandle = INVALID_HANDLE_VALUE;  // CONOUT$
bool haveOrigin = false;
COORD origin{};
DWORD savedKeys = 0;
CONSOLE_CURSOR_INFO savedCursor{};

bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

HANDLE errorHandle() { return GetStdHandle(STD_ERROR_HANDLE); }

void write(const char *text, std::size_t length) {
    DWORD written = 0;
    WriteConsoleA(errorHandle(), text, static_cast<DWORD>(length), &written, nullptr);
}

void writeScreen(const char *text, std::size_t length) {
    DWORD written = 0;
    WriteConsoleA(screenHandle, text, static_cast<DWORD>(length), &written, nullptr);
}

HANDLE openDevice(const char *name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

void spaces(std::size_t count) {
    char blank[64];
    std::memset(blank, ' ', sizeof blank);
    for (std::size_t left = count; left > 0;) {
        const std::size_t part = left < sizeof blank ? left : sizeof blank;
        write(blank, part);
        left -= part;
    }
}

}  // namespace

bool errorIsTerminal() { return isConsole(STD_ERROR_HANDLE); }

bool inputIsTerminal() { return isConsole(STD_INPUT_HANDLE); }

void unbufferInput() {}

bool inputWaiting(int /*waitMs*/) { return true; }

void showLine(const char *line) {
    // What the C library buffered for standard error goes first.
    static_cast<void>(std::fflush(stderr));
    const std::size_t length = std::strlen(line);
    write("\r", 1);
    write(line, length);
    if (length < lineShown) {
        spaces(lineShown - length);
        // Back to the end of the text, over the spaces.
        write("\r", 1);
        write(line, length);
    }
    lineShown = length > 0 ? length : 1;
}

void eraseLine() {
    if (lineShown > 0) {
        write("\r", 1);
        spaces(lineShown);
        write("\r", 1);
        lineShown = 0;
    }
}

bool openConsole() {
    if (keysHandle == INVALID_HANDLE_VALUE) {
        keysHandle = openDevice("CONIN$");
        screenHandle = openDevice("CONOUT$");
    }
    DWORD mode = 0;
    return keysHandle != INVALID_HANDLE_VALUE && screenHandle != INVALID_HANDLE_VALUE &&
           GetConsoleMode(keysHandle, &mode) != 0;
}

bool startScreen() {
    if (!openConsole() || GetConsoleMode(keysHandle, &savedKeys) == 0) {
        return false;
    }
    // No line editing, no echo; processed input keeps Ctrl-C a stop request.
    if (SetConsoleMode(keysHandle, ENABLE_PROCESSED_INPUT) == 0) {
        return false;
    }
    FlushConsoleInputBuffer(keysHandle);
    screenStarted = true;
    haveOrigin = false;
    if (GetConsoleCursorInfo(screenHandle, &savedCursor) != 0) {
        CONSOLE_CURSOR_INFO hidden = savedCursor;
        hidden.bVisible = FALSE;
        SetConsoleCursorInfo(screenHandle, &hidden);
    }
    return true;
}

void drawScreen(const char *text, int rows) {
    if (haveOrigin) {
        SetConsoleCursorPosition(screenHandle, origin);
    }
    writeScreen(text, std::strlen(text));
    // Where it starts, worked out after drawing: the console may have
    // scrolled to make room.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!haveOrigin && GetConsoleScreenBufferInfo(screenHandle, &info) != 0) {
        origin.X = 0;
        origin.Y = static_cast<SHORT>(info.dwCursorPosition.Y - rows);
        haveOrigin = origin.Y >= 0;
    }
}

void writeLines(const char *text) {
    writeScreen(text, std::strlen(text));
    haveOrigin = false;
}

char readKey(int waitMs) {
    // Waiting on the handle, even for no time, is what lets the console
    // take in what was typed (Wine's console reads its terminal only then).
    if (WaitForSingleObject(keysHandle, static_cast<DWORD>(waitMs)) != WAIT_OBJECT_0) {
        return 0;
    }
    DWORD waiting = 0;
    while (GetNumberOfConsoleInputEvents(keysHandle, &waiting) != 0 && waiting > 0) {
        INPUT_RECORD record{};
        DWORD read = 0;
        if (ReadConsoleInputA(keysHandle, &record, 1, &read) == 0 || read == 0) {
            return 0;
        }
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown != 0 &&
            record.Event.KeyEvent.uChar.AsciiChar != 0) {
            const char key = record.Event.KeyEvent.uChar.AsciiChar;
            return key == '\r' ? '\n' : key;
        }
    }
    return 0;
}

void endScreen() {
    if (screenStarted) {
        SetConsoleMode(keysHandle, savedKeys);
        SetConsoleCursorInfo(screenHandle, &savedCursor);
        screenStarted = false;
    }
}

}  // namespace terminal
