// One program per board: dio-test and board-check each take the board's
// lock before their first call, and a second program on the same board
// makes no call and says who holds it.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "recording_library.h"
#include "run_program.h"

namespace {

const std::string kDioTest = DIO_TEST_PROGRAM;
const std::string kBoardCheck = BOARD_CHECK_PROGRAM;

// The holder of a write lock on `path`: its process id, or 0 while the file
// is missing or unlocked.
pid_t lockHolder(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct flock question {};
    question.l_type = F_WRLCK;
    question.l_whence = SEEK_SET;
    const bool asked = fcntl(fd, F_GETLK, &question) == 0;
    close(fd);
    return asked && question.l_type != F_UNLCK ? question.l_pid : 0;
}

// A program run in the background with extra environment, its output
// thrown away.
pid_t start(const std::string &path, const run::Environment &extra,
            const run::Arguments &arguments) {
    std::vector<std::string> settings;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        settings.emplace_back(*entry);
    }
    for (const auto &[name, value] : extra) {
        settings.push_back(name + "=" + value);
    }
    std::vector<char *> envp;
    for (std::string &setting : settings) {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> words = {path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Waits up to ten seconds for `pid` to hold the lock file.
bool holds(pid_t pid, const std::string &path) {
    for (int tenth = 0; tenth < 100; ++tenth) {
        if (lockHolder(path) == pid) {
            return true;
        }
        usleep(100000);
    }
    return false;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string inUse(const char *program, int board, long pid) {
    return std::string(program) + ": board " + std::to_string(board) +
           " is in use by another program (process " + std::to_string(pid) + ")\n";
}

class BoardLock : public RecordingLibraryTest {
protected:
    run::Environment scoped(run::Environment extra = {}) const {
        extra.emplace_back("DIO_LOCK_DIR", locks.path);
        return extra;
    }
    run::Environment fakeScoped(run::Environment extra = {}) const {
        return withFake(scoped(std::move(extra)));
    }

    run::TempDir locks;
    std::string board0 = locks.path + "/dio-board-0.lock";
};

// The test itself holds board 0's lock file, by the name the programs use.
TEST_F(BoardLock, ASecondProgramMakesNoCallAndNamesTheHolder) {
    const int fd = open(board0.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &request), 0);

    const struct {
        const char *name;
        const std::string &program;
        run::Arguments arguments;
    } cases[] = {
        {"dio-test", kDioTest, {}},
        {"board-check", kBoardCheck, {"all", "--json"}},
        {"board-check", kBoardCheck, {"--board", "0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        const run::Result result =
            run::program(c.program, fakeScoped(), run::Terminal::Controlling, c.arguments);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError, inUse(c.name, 0, getpid()));
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.terminal, "");
        EXPECT_TRUE(readLog(logPath).empty()) << "no library call";
    }

    // The record of the run that holds the board stays as it was.
    const std::string json = locks.path + "/report.json";
    const std::string lines = locks.path + "/runs.jsonl";
    {
        std::FILE *earlier = std::fopen(lines.c_str(), "w");
        ASSERT_NE(earlier, nullptr);
        std::fputs("{\"earlier\": true}\n", earlier);
        std::fclose(earlier);
    }
    const run::Result refused =
        run::program(kBoardCheck, fakeScoped(), run::Terminal::None,
                     {"--json-file", json, "--append", lines, "--junit", json + ".xml"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(access(json.c_str(), F_OK), -1) << "a report file was written";
    EXPECT_EQ(access((json + ".xml").c_str(), F_OK), -1) << "a JUnit file was written";
    std::ifstream appended(lines);
    const std::string kept((std::istreambuf_iterator<char>(appended)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "{\"earlier\": true}\n");

    // Another board is free; help asks for no board.
    const run::Result other =
        run::program(kBoardCheck, scoped(), run::Terminal::None, {"--board", "1", "--json"});
    EXPECT_EQ(other.exitStatus, 1) << "the simulated board has board 0 alone";
    EXPECT_NE(other.standardOutput.find("\"board\": 1"), std::string::npos) << other.standardError;
    const run::Result help = run::program(kBoardCheck, scoped(), run::Terminal::None, {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    close(fd);
}

// dio-test slowed by the recording library holds the board while
// board-check and a second dio-test try the simulated one.
TEST_F(BoardLock, TwoProgramsOnOneBoard) {
    const pid_t holder = start(kDioTest, fakeScoped({{"FAKE_CBW32_DELAY_US", "2000"}}), {});
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(holds(holder, board0));

    const run::Result check = run::program(kBoardCheck, scoped(), run::Terminal::None, {"all"});
    EXPECT_EQ(check.exitStatus, 1);
    EXPECT_EQ(check.standardError, inUse("board-check", 0, holder));
    EXPECT_EQ(check.standardOutput, "");
    const run::Result second = run::program(kDioTest, scoped(), run::Terminal::Controlling);
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_EQ(second.standardError, inUse("dio-test", 0, holder));
    EXPECT_EQ(second.terminal, "");

    // Let go at its end: the next program runs.
    const int status = waitFor(holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readLog(logPath).size(), 2002U) << "the holder's calls alone";
    EXPECT_EQ(lockHolder(board0), 0);
    const run::Result after = run::program(kBoardCheck, scoped(), run::Terminal::None, {"all"});
    EXPECT_EQ(after.exitStatus, 0) << after.standardError;
}

TEST_F(BoardLock, ACrashLetsGo) {
    const pid_t holder = start(kBoardCheck, fakeScoped({{"FAKE_CBW32_DELAY_US", "100000"}}), {});
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(holds(holder, board0));
    kill(holder, SIGKILL);
    const int status = waitFor(holder);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    const run::Result after = run::program(kDioTest, scoped(), run::Terminal::None);
    EXPECT_EQ(after.exitStatus, 0) << after.standardError;
}

TEST_F(BoardLock, NoLockFolderMeansNoRun) {
    const std::string missing = locks.path + "/missing";
    for (const std::string &program : {kDioTest, kBoardCheck}) {
        SCOPED_TRACE(program);
        const run::Result result =
            run::program(program, withFake({{"DIO_LOCK_DIR", missing}}), run::Terminal::None);
        EXPECT_EQ(result.exitStatus, 1);
        const std::string name = program == kDioTest ? "dio-test" : "board-check";
        EXPECT_EQ(result.standardError, name + ": cannot lock board 0 against other programs: " +
                                            missing + ": No such file or directory\n");
        EXPECT_TRUE(readLog(logPath).empty()) << "no library call";
    }
}

// A folder's control bytes are shown escaped, and a long one is cut so
// that the reason still ends the line.
TEST_F(BoardLock, AnOddLockFolderIsShownOnOneCleanLine) {
    const std::string odd = locks.path + "/\x1b[2J" + std::string(600, 'd');
    const run::Result result =
        run::program(kBoardCheck, withFake({{"DIO_LOCK_DIR", odd}}), run::Terminal::None);
    EXPECT_EQ(result.exitStatus, 1);
    const std::string &line = result.standardError;
    EXPECT_EQ(line.rfind("board-check: cannot lock board 0 against other programs: " + locks.path +
                             "/\\x1B[2Jddd",
                         0),
              0U)
        << line;
    const std::string end = "ddd...: File name too long\n";
    ASSERT_GE(line.size(), end.size());
    EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_TRUE(readLog(logPath).empty());
}

// A link planted in the shared folder is never followed.
TEST_F(BoardLock, ALinkInTheLockFilesPlaceIsRefused) {
    const std::string target = locks.path + "/target";
    ASSERT_EQ(symlink(target.c_str(), board0.c_str()), 0);
    const run::Result result = run::program(kDioTest, fakeScoped(), run::Terminal::None);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("cannot lock board 0"), std::string::npos)
        << result.standardError;
    EXPECT_EQ(access(target.c_str(), F_OK), -1) << "the link's target was made";
    EXPECT_TRUE(readLog(logPath).empty());
}

// Nor a FIFO: opening it never waits, and it is no lock file.
TEST_F(BoardLock, AFifoInTheLockFilesPlaceIsRefused) {
    ASSERT_EQ(mkfifo(board0.c_str(), 0600), 0);
    const run::Result result = run::program(kDioTest, fakeScoped(), run::Terminal::None);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("cannot lock board 0"), std::string::npos)
        << result.standardError;
    EXPECT_TRUE(readLog(logPath).empty());
}

}  // namespace

// Started with a standard stream closed, a program must not take the lock
// file for that stream: what the library says on it (the simulated board's
// message on a bad setting) would go into the lock file.
TEST_F(BoardLock, AClosedStandardStreamNeverBecomesTheLockFile) {
    for (const std::string &program : {kDioTest, kBoardCheck}) {
        for (const char *closing : {"2>&-", "<&- >&- 2>&-"}) {
            SCOPED_TRACE(program + " " + closing);
            const run::Result result =
                run::program("/bin/sh", scoped({{"DIO_SIM_FAULTS", "bogus"}}), run::Terminal::None,
                             {"-c", std::string("exec \"$0\" ") + closing, program});
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(std::filesystem::file_size(board0), 0U) << "bytes went into the lock file";
        }
    }
}
