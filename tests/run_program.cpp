#include "run_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace run {

namespace {

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In the child: the environment, standard output to its file, then the program.
[[noreturn]] void execute(const std::string &path, const Environment &environment, int outputFd) {
    for (const auto &[name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    dup2(outputFd, STDOUT_FILENO);
    close(outputFd);
    execl(path.c_str(), path.c_str(), static_cast<char *>(nullptr));
    _exit(127);
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Result program(const std::string &path, const Environment &environment, Terminal terminal) {
    char outputPath[] = "/tmp/dio-test-stdout-XXXXXX";
    const int outputFd = mkstemp(outputPath);
    if (outputFd < 0) {
        return {};
    }

    Result result;
    if (terminal == Terminal::Controlling) {
        termios raw{};
        cfmakeraw(&raw);  // the bytes arrive exactly as written
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
        if (pid < 0) {
            close(outputFd);
            unlink(outputPath);
            return {};
        }
        if (pid == 0) {
            execute(path, environment, outputFd);
        }
        char buffer[4096];
        ssize_t n = 0;
        // Reading ends with EIO once the program and its terminal are gone.
        while ((n = read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                result.terminal.append(buffer, static_cast<std::size_t>(n));
            }
        }
        close(master);
        result.exitStatus = waitFor(pid);
    } else {
        const pid_t pid = fork();
        if (pid == 0) {
            setsid();  // a new session has no controlling terminal
            const int nothing = open("/dev/null", O_RDWR);
            dup2(nothing, STDIN_FILENO);
            dup2(nothing, STDERR_FILENO);
            execute(path, environment, outputFd);
        }
        result.exitStatus = waitFor(pid);
    }
    close(outputFd);
    result.standardOutput = readFile(outputPath);
    unlink(outputPath);
    return result;
}

}  // namespace run
