// The tables of modes and of report forms. Of modes: its rows in the order of Mode, every option a
// row names one of kOptions, and main's start of a row taking only what the row says it needs: a
// row that needs no console and no board (as a summary of earlier records would) opens no console,
// takes no lock and loads no library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "program.h"

namespace {

using command_line::ModeRow;

TEST(ModeTable, RowsAreInTheOrderOfModeAndNameOnlyKnownOptions) {
    ASSERT_EQ(command_line::kModes.size(), 6U);
    EXPECT_EQ(command_line::kModes[0].mode, command_line::Mode::Checks);
    EXPECT_EQ(command_line::kModes[0].name, nullptr) << "the checks are named by no word";
    for (std::size_t i = 0; i < command_line::kModes.size(); ++i) {
        const ModeRow &row = command_line::kModes[i];
        SCOPED_TRACE(row.name != nullptr ? row.name : "checks");
        EXPECT_EQ(static_cast<std::size_t>(row.mode), i);
        EXPECT_EQ(&command_line::modeRow(row.mode), &row);
        EXPECT_NE(row.run, nullptr);
        for (const char *name : row.options) {
            bool known = false;
            for (const command_line::Option &option : command_line::kOptions) {
                known = known || std::strcmp(option.name, name) == 0;
            }
            EXPECT_TRUE(known) << name;
        }
    }
    EXPECT_EQ(command_line::kModeNames.data(), &command_line::kModes[1]);
    EXPECT_EQ(command_line::kModeNames.size(), command_line::kModes.size() - 1);
}

// Each form's option keeps its path where the form reads it, and no two
// forms share an option or a path.
TEST(FormTable, EachFormsOptionSetsTheFormsPath) {
    ASSERT_EQ(command_line::kForms.size(), 4U);
    for (const command_line::Form &form : command_line::kForms) {
        SCOPED_TRACE(form.option);
        const char *argv[] = {"board-check", form.option, "the-file", nullptr};
        const command_line::Options options = command_line::parse(3, argv);
        ASSERT_EQ(options.action, command_line::Action::Run) << options.error.data();
        EXPECT_STREQ(options.*form.path, "the-file");
        for (const command_line::Form &other : command_line::kForms) {
            if (&other != &form) {
                EXPECT_EQ(options.*other.path, nullptr) << other.option;
            }
        }
        EXPECT_NE(form.write, nullptr);
    }
    EXPECT_TRUE(command_line::kForms.back().appends) << "the log is added to last";
}

// What start asked of the program, in order.
std::vector<std::string> asked;
int runs = 0;
bool consoleOpens = true;
bool lockTaken = true;

bool openConsole() {
    asked.emplace_back("console");
    return consoleOpens;
}
void label(const command_line::Options & /*options*/, report::Report & /*report*/) {
    asked.emplace_back("label");
}
bool lock(int board, modes::Refused &refused) {
    asked.push_back("lock " + std::to_string(board));
    if (!lockTaken) {
        refused.refusal = report::Refusal::BoardInUse;
        std::snprintf(refused.why.data(), refused.why.size(), "board %d is held", board);
    }
    return lockTaken;
}
platform::LibraryError identify(report::Report & /*report*/) {
    asked.emplace_back("library");
    return {};
}
bool writeFiles(const command_line::Options & /*options*/, const report::Report &report) {
    asked.push_back(std::string("files of ") + report.error.data());
    return true;
}
void pauseIfOwnConsole(bool /*json*/, bool /*noPause*/) { asked.emplace_back("pause"); }
int run(const command_line::Options & /*options*/, report::Report & /*report*/,
        const modes::Program & /*program*/) {
    asked.emplace_back("run");
    ++runs;
    return 42;
}

class ModeStart : public ::testing::Test {
protected:
    void SetUp() override {
        asked.clear();
        runs = 0;
        consoleOpens = true;
        lockTaken = true;
        options.board = 3;
    }

    int start(const ModeRow &row) { return modes::start(row, options, report, program); }

    command_line::Options options;
    report::Report report;
    const modes::Program program{
        .openConsole = openConsole,
        .writeFiles = writeFiles,
        .pauseIfOwnConsole = pauseIfOwnConsole,
        .label = label,
        .lock = lock,
        .identify = identify,
    };
};

TEST_F(ModeStart, ARowThatNeedsNeitherConsoleNorBoardOnlyRuns) {
    const ModeRow summary{.name = "summary", .run = run};
    EXPECT_EQ(start(summary), 42);
    EXPECT_EQ(asked, (std::vector<std::string>{"run"}));
}

TEST_F(ModeStart, ARowThatNeedsTheBoardLocksItAndLoadsTheLibraryFirst) {
    const ModeRow checks{.board = true, .run = run};
    EXPECT_EQ(start(checks), 42);
    EXPECT_EQ(asked, (std::vector<std::string>{"label", "lock 3", "library", "run"}));

    // Refused the board: its message, and the records asked for saying
    // why; no library loaded, nothing run.
    asked.clear();
    lockTaken = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(start(checks), 1) << "another program holds the board";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "board-check: board 3 is held\n");
    EXPECT_EQ(asked,
              (std::vector<std::string>{"label", "lock 3", "files of board 3 is held", "pause"}));
    EXPECT_EQ(report.result, report::Verdict::Error);
    EXPECT_EQ(report.refusal, report::Refusal::BoardInUse);
    EXPECT_EQ(report.board, 3);
    EXPECT_EQ(report.checkCount, 0);
}

TEST_F(ModeStart, ARowThatNeedsAConsoleWithoutOneSaysItsMessageAndExits2) {
    const ModeRow screen{
        .name = "screen", .noConsole = "screen needs a terminal", .board = true, .run = run};
    consoleOpens = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(start(screen), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "board-check: screen needs a terminal\n");
    EXPECT_EQ(asked, (std::vector<std::string>{"console"})) << "no lock taken, nothing run";

    asked.clear();
    consoleOpens = true;
    EXPECT_EQ(start(screen), 42);
    EXPECT_EQ(asked, (std::vector<std::string>{"console", "label", "lock 3", "library", "run"}));
}

}  // namespace
