// The console on POSIX systems is the controlling terminal, /dev/tty.
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "console.h"

namespace {

constexpr int kNotOpened = -2;
constexpr int kNoConsole = -1;

int consoleFd = kNotOpened;

void closeConsole() {
    if (consoleFd >= 0) {
        close(consoleFd);
        consoleFd = kNoConsole;
    }
}

int openConsole() {
    // O_NOCTTY: a process without a terminal must not acquire one by printing.
    // O_CLOEXEC: children do not inherit the descriptor.
    const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        // Should registering fail, the system closes it at exit all the same.
        static_cast<void>(std::atexit(closeConsole));
    }
    return fd >= 0 ? fd : kNoConsole;
}

}  // namespace

void consolePutChar(char c) {
    if (consoleFd == kNotOpened) {
        consoleFd = openConsole();
    }
    if (consoleFd < 0) {
        return;
    }
    while (write(consoleFd, &c, 1) < 0 && errno == EINTR) {
    }
}
