// POSIX terminals: ANSI escapes for the cursor, termios for the keys.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "terminal.h"

namespace terminal {

namespace {

bool lineShown = false;
int rowsDrawn = 0;
int console = -1;  // the controlling terminal, for the screen and its keys
bool keysRaw = false;
termios savedKeys{};

void restoreKeys() {
    if (keysRaw) {
        tcsetattr(console, TCSANOW, &savedKeys);
        keysRaw = false;
    }
}

void writeError(const char *text) {
    static_cast<void>(std::fputs(text, stderr));
    static_cast<void>(std::fflush(stderr));
}

void writeConsole(const char *text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(console, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;  // a terminal gone: the run ends by its stop signal
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

}  // namespace

bool errorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool inputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

void unbufferInput() { static_cast<void>(std::setvbuf(stdin, nullptr, _IONBF, 0)); }

bool inputWaiting(int waitMs) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, waitMs) > 0;
}

void showLine(const char *line) {
    static_cast<void>(std::fprintf(stderr, "\r%s\x1b[K", line));
    static_cast<void>(std::fflush(stderr));
    lineShown = true;
}

void eraseLine() {
    if (lineShown) {
        writeError("\r\x1b[K");
        lineShown = false;
    }
}

bool openConsole() {
    if (console < 0) {
        // O_NOCTTY: a process without a terminal must not acquire one.
        console = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    return console >= 0 && isatty(console) == 1;
}

bool startScreen() {
    if (!openConsole() || tcgetattr(console, &savedKeys) != 0) {
        return false;
    }
    termios keys = savedKeys;
    // Each key as it comes, unechoed; ISIG stays, so Ctrl-C is SIGINT.
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 0;
    keys.c_cc[VTIME] = 0;
    // Ctrl-Z is no suspend: a mode stopped would hold its lines driven and
    // the cursor hidden for as long as it stays stopped.
    keys.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (tcsetattr(console, TCSANOW, &keys) != 0) {
        return false;
    }
    keysRaw = true;
    // Put back should the program end another way.
    static bool registered = false;
    if (!registered) {
        registered = std::atexit(restoreKeys) == 0;
    }
    rowsDrawn = 0;
    writeConsole("\x1b[?25l", 6);
    return true;
}

void drawScreen(const char *text, int rows) {
    std::array<char, 16> up{};
    if (rowsDrawn > 0) {
        const int length = std::snprintf(up.data(), up.size(), "\x1b[%dA\r", rowsDrawn);
        writeConsole(up.data(), static_cast<std::size_t>(length));
    }
    writeConsole(text, std::strlen(text));
    rowsDrawn = rows;
}

void writeLines(const char *text) {
    writeConsole(text, std::strlen(text));
    rowsDrawn = 0;
}

char readKey(int waitMs) {
    if (waitMs > 0) {
        pollfd waiting{console, POLLIN, 0};
        static_cast<void>(poll(&waiting, 1, waitMs));
    }
    char key = 0;
    ssize_t got = 0;
    while ((got = read(console, &key, 1)) < 0 && errno == EINTR) {
    }
    if (got != 1) {
        return 0;
    }
    return key == '\r' ? '\n' : key;
}

void endScreen() {
    if (console >= 0) {
        restoreKeys();
        writeConsole("\x1b[?25h", 6);
    }
    rowsDrawn = 0;
}

}  // namespace terminal
