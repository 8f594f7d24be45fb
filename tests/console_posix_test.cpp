// The POSIX console: the terminal is opened on the first character, and its
// descriptor is not passed on to child processes.
#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "console.h"

namespace {

// Descriptors above standard error that the process has open.
int extraDescriptor() {
    for (int fd = STDERR_FILENO + 1; fd < 64; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0) {
            return fd;
        }
    }
    return -1;
}

// Child's exit codes, each naming what went wrong.
constexpr int kOk = 0;
constexpr int kOpenedEarly = 10;
constexpr int kNotOpened = 11;
constexpr int kInherited = 12;
constexpr int kReopened = 13;

[[noreturn]] void exerciseConsole() {
    for (int fd = STDERR_FILENO + 1; fd < 64; ++fd) {
        close(fd);
    }
    if (extraDescriptor() != -1) {
        _exit(kOpenedEarly);
    }
    consolePutChar('o');
    const int fd = extraDescriptor();
    if (fd == -1) {
        _exit(kNotOpened);
    }
    if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) {
        _exit(kInherited);
    }
    consolePutChar('k');
    consolePutChar('\r');
    for (int other = fd + 1; other < 64; ++other) {
        if (fcntl(other, F_GETFD) >= 0) {
            _exit(kReopened);
        }
    }
    _exit(kOk);
}

TEST(ConsolePosix, OpensTheTerminalOnceOnFirstCharacterAndKeepsItFromChildren) {
    termios raw{};
    cfmakeraw(&raw);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        exerciseConsole();
    }
    std::string shown;
    char buffer[64];
    for (ssize_t n = 0; (n = read(master, buffer, sizeof buffer)) > 0;) {
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kOk);
    EXPECT_EQ(shown, "ok\r");
}

}  // namespace
