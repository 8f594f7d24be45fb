/*
 * Runs a program as a child process and collects its output and exit status. The caller's choice
 * of terminal decides whether the child gets a pseudo-terminal or a session without one; either
 * way execute() turns it into the program. The parent drains the terminal, if there is one, before
 * it waits, and only then reads the output files. One temporary folder holds those files and the
 * program's locks, and it is removed when the call returns.
 */
#include "run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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

// In the child: the environment, standard output and error to their files,
// then the program.
[[noreturn]] void execute(const std::string &path, const Environment &environment,
                          const Arguments &arguments, int outputFd, int errorFd,
                          const std::string &lockFolder) {
    // Set before the caller's variables, so an entry of the same name in `environment` replaces
    // it.
    setenv("DIO_LOCK_DIR", lockFolder.c_str(), 1);
    for (const auto &[name, value] : environment) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    // The duplicates lack the close-on-exec flag, so they survive execv although the originals
    // were opened with it.
    dup2(outputFd, STDOUT_FILENO);
    dup2(errorFd, STDERR_FILENO);
    close(outputFd);
    close(errorFd);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent; waitFor() then reports 127.
    _exit(127);
}

// Waits at most a minute: a program that hangs is killed and counts as not
// having exited.
int waitFor(pid_t pid) {
    // 600 polls, 100000 microseconds apart, make 60 seconds.
    constexpr int kTenthsOfASecond = 600;
    int status = 0;
    for (int tenth = 0; tenth < kTenthsOfASecond; ++tenth) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // An exit code of 3 gives 3; death by a signal gives -1.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0 && errno != EINTR) {
            return -1;
        }
        usleep(100000);
    }
    kill(pid, SIGKILL);
    // Blocks until the killed child is reaped, so that no zombie remains.
    waitpid(pid, &status, 0);
    return -1;
}

// Reads the terminal until the program and its terminal are gone (EIO), or
// with `hangUp`, until the first line has come and then closes it.
std::string readTerminal(int master, bool hangUp) {
    std::string shown;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            shown.append(buffer, static_cast<std::size_t>(n));
        }
        // Searches all the text so far, since one read may deliver only part of a line.
        if (hangUp && shown.find('\r') != std::string::npos) {
            break;
        }
    }
    close(master);
    return shown;
}

}  // namespace

Result program(const std::string &path, const Environment &environment, Terminal terminal,
               const Arguments &arguments, const std::string &standardOutputTo) {
    const TempDir files;
    const std::string outputPath =
        standardOutputTo.empty() ? files.path + "/stdout" : standardOutputTo;
    const std::string errorPath = files.path + "/stderr";
    int outputFd = -1;
    if (standardOutputTo == kClosedPipe) {
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC) == 0) {
            close(ends[0]);  // a reader that went away before the first byte
            outputFd = ends[1];
        }
    } else {
        outputFd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    }
    const int errorFd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (outputFd < 0 || errorFd < 0) {
        return {};
    }

    Result result;
    if (terminal != Terminal::None) {
        termios raw{};
        // Otherwise the terminal could turn "\n" into "\r\n", and readTerminal() would see a '\r'
        // the program never wrote.
        cfmakeraw(&raw);  // the bytes arrive exactly as written
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
        if (pid == 0) {
            if (terminal == Terminal::HungUpAfterFirstLine) {
                // By default the SIGHUP that follows closing the master would kill the program.
                std::signal(SIGHUP, SIG_IGN);  // kept across exec
            }
            execute(path, environment, arguments, outputFd, errorFd, files.path);
        }
        if (pid > 0) {
            // Reading comes first: a program blocked on a full terminal buffer would never exit.
            result.terminal = readTerminal(master, terminal == Terminal::HungUpAfterFirstLine);
            result.exitStatus = waitFor(pid);
        }
    } else {
        const pid_t pid = fork();
        if (pid == 0) {
            setsid();  // a new session has no controlling terminal
            const int nothing = open("/dev/null", O_RDWR);
            dup2(nothing, STDIN_FILENO);
            execute(path, environment, arguments, outputFd, errorFd, files.path);
        }
        if (pid > 0) {
            result.exitStatus = waitFor(pid);
        }
    }
    close(outputFd);
    close(errorFd);
    // With a destination of the caller's own, nothing is read back.
    if (standardOutputTo.empty()) {
        result.standardOutput = readFile(outputPath);
    }
    result.standardError = readFile(errorPath);
    return result;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dio-test-XXXXXX").string();
    // mkdtemp replaces the X's in place; on failure `path` is not assigned, and the destructor
    // skips an empty one.
    if (mkdtemp(pattern.data()) != nullptr) {
        path = pattern;
    }
}

TempDir::~TempDir() {
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

}  // namespace run
