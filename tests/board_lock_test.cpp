// One program per board: dio-test and board-check each take the board's
// lock before their first call, and a second program on the same board
// makes no call and says who holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "recording_library.h"
#include "run_program.h"

namespace {

const std::string kDioTest = DIO_TEST_PROGRAM;
const std::string kBoardCheck = BOARD_CHECK_PROGRAM;

// The lock's abstract socket address: a zero byte, then dio-board-N and the
// scope (DIO_LOCK_DIR) after a dash; false when it cannot be one.
bool lockAddress(int board, const std::string &scope, sockaddr_un &address, socklen_t &length) {
    const std::string name =
        std::string(1, '\0') + "dio-board-" + std::to_string(board) + "-" + scope;
    if (name.size() > sizeof address.sun_path) {
        return false;
    }
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    return true;
}

// The test itself holds board `board`'s lock, by the name the programs use:
// the socket to close to let go, or -1.
int holdLock(int board, const std::string &scope) {
    sockaddr_un address{};
    socklen_t length = 0;
    if (!lockAddress(board, scope, address, length)) {
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
        listen(fd, 16) == 0) {
        return fd;
    }
    if (fd >= 0) {
        close(fd);
    }
    return -1;
}

// The holder of board `board`'s lock: its process id as the kernel tells
// it, or 0 while no one holds it.
pid_t lockHolder(int board, const std::string &scope) {
    sockaddr_un address{};
    socklen_t length = 0;
    if (!lockAddress(board, scope, address, length)) {
        return 0;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return 0;
    }
    pid_t holder = 0;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), length) == 0) {
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0) {
            holder = credentials.pid;
        }
    }
    close(fd);
    return holder;
}

struct Identity {
    uid_t user;
    gid_t group;
};

// A program run in the background with extra environment, as `as` when
// given, with no terminal; its standard output thrown away and its standard
// error in `errorPath`.
pid_t start(const std::string &path, const run::Environment &extra, const run::Arguments &arguments,
            const Identity *as = nullptr, const std::string &errorPath = "/dev/null") {
    // What `extra` sets replaces what this test inherited, DIO_LOCK_DIR
    // above all.
    std::vector<std::string> settings;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string setting = *entry;
        bool replaced = false;
        for (const auto &named : extra) {
            replaced = replaced || setting.rfind(named.first + "=", 0) == 0;
        }
        if (!replaced) {
            settings.push_back(setting);
        }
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
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int input = open("/dev/null", O_RDONLY);
        const int output = open("/dev/null", O_WRONLY);
        const int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || output < 0 || error < 0 || dup2(input, STDIN_FILENO) < 0 ||
            dup2(output, STDOUT_FILENO) < 0 || dup2(error, STDERR_FILENO) < 0) {
            _exit(126);
        }
        if (as != nullptr &&
            (setgroups(0, nullptr) != 0 || setgid(as->group) != 0 || setuid(as->user) != 0)) {
            _exit(126);
        }
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Waits up to thirty seconds for `pid` to hold board `board`.
bool holds(pid_t pid, int board, const std::string &scope) {
    for (int tenth = 0; tenth < 300; ++tenth) {
        if (lockHolder(board, scope) == pid) {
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

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string inUse(const char *program, int board, long pid) {
    return std::string(program) + ": board " + std::to_string(board) +
           " is in use by another program (process " + std::to_string(pid) + ")\n";
}

// Each call takes this long in a holder: long enough to outlast the other
// programs' runs on a loaded machine. Holders are killed when done with.
const std::pair<std::string, std::string> kSlow = {"FAKE_CBW32_DELAY_US", "20000"};

class BoardLock : public RecordingLibraryTest {
protected:
    run::Environment scoped(run::Environment extra = {}) const {
        extra.emplace_back("DIO_LOCK_DIR", scope);
        return extra;
    }
    run::Environment fakeScoped(run::Environment extra = {}) const {
        return withFake(scoped(std::move(extra)));
    }

    // A folder of this test's own, and the scope of its locks: so that
    // tests running at once never see each other's board as in use.
    run::TempDir locks;
    std::string scope = locks.path;
};

// The test itself holds board 0's lock, by the name the programs use.
TEST_F(BoardLock, ASecondProgramMakesNoCallAndNamesTheHolder) {
    const int held = holdLock(0, scope);
    ASSERT_GE(held, 0) << std::strerror(errno);

    const struct {
        const char *name;
        const std::string &program;
        run::Arguments arguments;
    } cases[] = {
        {"dio-test", kDioTest, {}},
        {"board-check", kBoardCheck, {"all"}},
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

    // Another board is free; help asks for no board.
    const run::Result other =
        run::program(kBoardCheck, scoped(), run::Terminal::None, {"--board", "1", "--json"});
    EXPECT_EQ(other.exitStatus, 1) << "the simulated board has board 0 alone";
    EXPECT_NE(other.standardOutput.find("\"board\": 1"), std::string::npos) << other.standardError;
    const run::Result help = run::program(kBoardCheck, scoped(), run::Terminal::None, {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    close(held);
}

// A run refused the board still writes every record asked for, so that CI
// sees a failure rather than a missing file: the result error, the refusal
// as its error, no check, and no call. Each file replaces the earlier one
// whole, and the log gets its line.
TEST_F(BoardLock, ARefusedRunWritesEveryRecordAskedFor) {
    for (const int board : {0, 3}) {
        SCOPED_TRACE(board);
        const int held = holdLock(board, scope);
        ASSERT_GE(held, 0) << std::strerror(errno);
        const run::TempDir records;
        const std::string json = records.path + "/run.json";
        const std::string junit = records.path + "/run.xml";
        const std::string html = records.path + "/run.html";
        const std::string lines = records.path + "/runs.jsonl";
        for (const std::string &path : {json, junit, html}) {
            std::ofstream(path) << "earlier\n";
        }
        std::ofstream(lines) << "{\"earlier\": true}\n";

        const run::Result result = run::program(
            kBoardCheck, fakeScoped(), run::Terminal::None,
            {"all", "--board", std::to_string(board), "--serial", "SN-7", "--station", "bench-2",
             "--json", "--json-file", json, "--junit", junit, "--html", html, "--append", lines});
        close(held);
        const std::string refusal = "board " + std::to_string(board) +
                                    " is in use by another program (process " +
                                    std::to_string(getpid()) + ")";
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError, "board-check: " + refusal + "\n");
        EXPECT_TRUE(readLog(logPath).empty()) << "no library call";

        // The record: who and what, no library loaded, no check.
        const std::string record = readFile(json);
        const std::regex expected(
            R"(\{"format": 3, "version": "1\.0\.0", "started": "[-0-9T:]{19}Z", )"
            R"("serial": "SN-7", "station": "bench-2", "operator": null, "board": )" +
            std::to_string(board) +
            R"(, "library": null, "simulated": false, "repeat": 1, "passes": 0, )"
            R"("result": "error", )"
            R"("error": ")" +
            std::regex_replace(refusal, std::regex(R"([()])"), R"(\$&)") +
            R"(", "duration_s": 0\.000000, "checks": \[\]\}\n)");
        EXPECT_TRUE(std::regex_match(record, expected)) << record;
        EXPECT_EQ(result.standardOutput, record) << "--json shows the same record";
        EXPECT_EQ(readFile(lines), "{\"earlier\": true}\n" + record);

        const std::string xml = readFile(junit);
        EXPECT_NE(xml.find(R"(<testsuites name="board-check" tests="1" failures="0" errors="1" )"
                           R"(skipped="0")"),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find(R"(<testcase name="board" )"), std::string::npos) << xml;
        EXPECT_NE(xml.find(R"(<error type="board-in-use" message=")" + refusal + "\">" + refusal +
                           "</error>"),
                  std::string::npos)
            << xml;
        const std::string page = readFile(html);
        EXPECT_NE(page.find(R"(<span id="result" class="error">ERROR</span>)"), std::string::npos)
            << page;
        EXPECT_NE(page.find("<td id=\"error\">" + refusal + "</td>"), std::string::npos) << page;

        // Renamed into place: nothing else is left in the folder.
        std::vector<std::string> left;
        for (const auto &entry : std::filesystem::directory_iterator(records.path)) {
            left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left,
                  (std::vector<std::string>{"run.html", "run.json", "run.xml", "runs.jsonl"}));
    }
}

// dio-test slowed by the recording library holds the board while
// board-check and a second dio-test try the simulated one.
TEST_F(BoardLock, TwoProgramsOnOneBoard) {
    const pid_t holder = start(kDioTest, fakeScoped({{"FAKE_CBW32_DELAY_US", "2000"}}), {});
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(holds(holder, 0, scope));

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
    EXPECT_EQ(lockHolder(0, scope), 0);
    const run::Result after = run::program(kBoardCheck, scoped(), run::Terminal::None, {"all"});
    EXPECT_EQ(after.exitStatus, 0) << after.standardError;
}

// Whether every folder above `path` lets other users through, as running
// a program of the build as another user needs: a build made in a private
// folder (mktemp -d makes one) does not.
bool othersCanReach(const std::string &path) {
    for (std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
         !folder.empty(); folder = folder.parent_path()) {
        struct stat status {};
        if (stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
            return false;
        }
        if (folder == folder.root_path()) {
            break;
        }
    }
    return true;
}

// The lock is no file that one user makes and another cannot open: a
// second user's programs are refused while the first holds the board, and
// take it as soon as it has let go.
TEST_F(BoardLock, TwoUsersOnOneBoard) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "running programs as two users needs root";
    }
    // The fake library's folder itself too: a file in it.
    for (const std::string &program :
         {kDioTest, kBoardCheck, std::string(FAKE_LIBRARY_DIR) + "/library"}) {
        if (!othersCanReach(program)) {
            GTEST_SKIP() << "other users cannot reach " << program
                         << ": a folder above it is private";
        }
    }
    const Identity first{65534, 65534};
    const Identity second{65533, 65533};
    // Each user's call log in a folder that user can write: a call made
    // would show.
    const run::TempDir secondWork;
    ASSERT_EQ(chmod(work.path.c_str(), 0777), 0);
    ASSERT_EQ(chmod(secondWork.path.c_str(), 0777), 0);
    const std::string secondLog = secondWork.path + "/calls.log";
    const run::Environment secondFake =
        scoped({{"LD_LIBRARY_PATH", FAKE_LIBRARY_DIR}, {"FAKE_CBW32_LOG", secondLog}});
    const std::string errors = secondWork.path + "/stderr";

    const pid_t holder = start(kDioTest, fakeScoped({kSlow}), {}, &first);
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(holds(holder, 0, scope));
    const struct {
        const char *name;
        const std::string &program;
        run::Arguments arguments;
    } cases[] = {
        {"board-check", kBoardCheck, {"all"}},
        {"dio-test", kDioTest, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int status = waitFor(start(c.program, secondFake, c.arguments, &second, errors));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(readFile(errors), inUse(c.name, 0, holder));
        EXPECT_FALSE(std::filesystem::exists(secondLog)) << "the second user called the library";
    }
    EXPECT_EQ(lockHolder(0, scope), holder);

    kill(holder, SIGKILL);
    static_cast<void>(waitFor(holder));
    struct stat status {};
    ASSERT_EQ(stat(logPath.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, first.user) << "the holder ran as the first user";
    EXPECT_FALSE(readLog(logPath).empty());
    const int after = waitFor(start(kBoardCheck, scoped(), {"all"}, &second, errors));
    EXPECT_TRUE(WIFEXITED(after) && WEXITSTATUS(after) == 0) << readFile(errors);
    EXPECT_EQ(readFile(errors), "");
}

// Where the lock file of earlier releases lay, a report, or the file's
// removal, is nothing to the lock: the holder keeps the board.
TEST_F(BoardLock, AReportWhereTheLockFileWasLeavesTheBoardHeld) {
    const std::string oldLock = locks.path + "/dio-board-0.lock";
    const pid_t holder = start(kDioTest, fakeScoped({kSlow}), {});
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(holds(holder, 0, scope));

    const run::Result report = run::program(kBoardCheck, scoped(), run::Terminal::None,
                                            {"--board", "1", "--json-file", oldLock});
    EXPECT_EQ(report.exitStatus, 1) << "the simulated board has board 0 alone";
    EXPECT_NE(readFile(oldLock).find("\"board\": 1"), std::string::npos) << report.standardError;
    const run::Result replaced = run::program(kBoardCheck, scoped(), run::Terminal::None);
    EXPECT_EQ(replaced.exitStatus, 1);
    EXPECT_EQ(replaced.standardError, inUse("board-check", 0, holder));

    ASSERT_EQ(unlink(oldLock.c_str()), 0);
    const run::Result removed = run::program(kDioTest, scoped(), run::Terminal::None);
    EXPECT_EQ(removed.exitStatus, 1);
    EXPECT_EQ(removed.standardError, inUse("dio-test", 0, holder));
    EXPECT_EQ(lockHolder(0, scope), holder);
    kill(holder, SIGKILL);
    static_cast<void>(waitFor(holder));
}

// A holder killed outright lets go at once: the kernel frees the name with
// the process.
TEST_F(BoardLock, AKilledHolderLetsGoAtOnce) {
    const pid_t holder = start(kBoardCheck, fakeScoped({kSlow}), {"all", "--for", "1m"});
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(holds(holder, 0, scope));
    kill(holder, SIGKILL);
    const int status = waitFor(holder);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(lockHolder(0, scope), 0);
    const run::Result after = run::program(kDioTest, scoped(), run::Terminal::None);
    EXPECT_EQ(after.exitStatus, 0) << after.standardError;
}

// DIO_LOCK_DIR is a scope: the same board in another scope is another
// lock, whatever the value names, and the same scope is the same lock.
TEST_F(BoardLock, EachScopeIsALockOfItsOwn) {
    const int held = holdLock(0, scope);
    ASSERT_GE(held, 0) << std::strerror(errno);
    const struct {
        std::string scope;
        int exitStatus;
    } cases[] = {
        {scope, 1},
        {scope + "/", 0},
        {scope.substr(0, scope.size() - 1), 0},
        {locks.path + "/no such folder", 0},
        {scope + "\x1b[2J\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scope);
        for (const std::string &program : {kDioTest, kBoardCheck}) {
            const run::Result result =
                run::program(program, {{"DIO_LOCK_DIR", c.scope}}, run::Terminal::None);
            EXPECT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
        }
    }
    close(held);
    EXPECT_EQ(run::program(kDioTest, scoped(), run::Terminal::None).exitStatus, 0);
}

// The name is 106 bytes at most, "dio-board-0-" included: a longer scope is
// an error that makes no call.
TEST_F(BoardLock, AScopeTooLongForTheNameIsRefused) {
    // Unique, as every test's scope is.
    std::string longest = std::filesystem::path(locks.path).filename().string();
    longest.resize(106 - std::string("dio-board-0-").size(), 's');
    const run::Result fits =
        run::program(kDioTest, withFake({{"DIO_LOCK_DIR", longest}}), run::Terminal::None);
    EXPECT_EQ(fits.exitStatus, 0) << fits.standardError;
    std::filesystem::remove(logPath);
    for (const std::string &program : {kDioTest, kBoardCheck}) {
        SCOPED_TRACE(program);
        const run::Result result =
            run::program(program, withFake({{"DIO_LOCK_DIR", longest + "s"}}), run::Terminal::None);
        EXPECT_EQ(result.exitStatus, 1);
        const std::string name = program == kDioTest ? "dio-test" : "board-check";
        EXPECT_EQ(result.standardError,
                  name +
                      ": cannot lock board 0 against other programs: DIO_LOCK_DIR is too long "
                      "for the lock's name (106 bytes at most, dio-board-N- included)\n");
        EXPECT_TRUE(readLog(logPath).empty()) << "no library call";
    }
    // board-check's record says so, as an error of the lock.
    const std::string junit = locks.path + "/run.xml";
    const run::Result recorded =
        run::program(kBoardCheck, withFake({{"DIO_LOCK_DIR", longest + "s"}}), run::Terminal::None,
                     {"--junit", junit});
    EXPECT_EQ(recorded.exitStatus, 1);
    EXPECT_NE(readFile(junit).find(
                  "<error type=\"lock-error\" message=\"cannot lock board 0 against other "
                  "programs: DIO_LOCK_DIR is too long for the lock&apos;s name (106 "
                  "bytes at most, dio-board-N- included)\">"),
              std::string::npos)
        << readFile(junit);
    EXPECT_TRUE(readLog(logPath).empty()) << "no library call";
}

// Started with its standard streams closed, a program keeps the lock above
// them: a stream written to or reopened later must never be the lock.
TEST_F(BoardLock, AClosedStandardStreamNeverBecomesTheLock) {
    const struct {
        const std::string &program;
        const char *arguments;
    } cases[] = {
        {kDioTest, ""},
        {kBoardCheck, " all --for 1m"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        const pid_t holder =
            start("/bin/sh", fakeScoped({kSlow}),
                  {"-c", std::string("exec \"$0\"") + c.arguments + " <&- >&- 2>&-", c.program});
        ASSERT_GT(holder, 0);
        ASSERT_TRUE(holds(holder, 0, scope));
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
            std::error_code absent;
            const std::filesystem::path target = std::filesystem::read_symlink(
                "/proc/" + std::to_string(holder) + "/fd/" + std::to_string(fd), absent);
            EXPECT_EQ(target.string().rfind("socket:", 0), std::string::npos) << fd;
        }
        kill(holder, SIGKILL);
        static_cast<void>(waitFor(holder));
    }
}

}  // namespace
