// guide in-process against the simulated board, its technician played by
// the test's console: the cable taken off and put back through the live
// file, each meter question answered from the probe file. A stuck line
// named from its three look-alikes; q, a pattern let go when nobody
// answers, a skipped step and an answer that fits nothing; and the board
// at rest after every end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "board_model.h"
#include "guide.h"
#include "run_program.h"
#include "sim_fixture.h"

namespace {

// The probe file's line, without its newline.
std::string readFile(const std::string &path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

void writeWhole(const std::string &path, const std::string &text) {
    const std::string temporary = path + ".tmp";
    std::ofstream(temporary) << text;
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

// The technician: what the console showed, and the keys for what it asks.
struct Technician {
    std::string live;
    std::string probe;
    std::string shown;
    std::string keys;
    std::size_t next = 0;
    // What to press for a meter question, given the probe's level there
    // ('0' or '1'); by default the truth.
    std::function<char(char level)> meter = [](char level) { return level == '1' ? 'y' : 'n'; };
    // The live file's lines for the cable taken off.
    std::string cableOff = "cable=out\n";
    // Pressed for the cable's prompts; '\0' presses nothing.
    char cableKey = '\n';
    // Pressed right after each meter answer, before the next question.
    std::string afterAnswer;
    std::vector<std::string> probeAt;  // the probe file when a line was shown
};

void write(void *context, const char *text) {
    auto *t = static_cast<Technician *>(context);
    const std::string line = text;
    t->shown += line;
    t->probeAt.push_back(readFile(t->probe));
    if (line.find("Take the cable off") != std::string::npos) {
        writeWhole(t->live, t->cableOff);
        t->keys += t->cableKey;
    } else if (line.find("Put the cable back") != std::string::npos) {
        writeWhole(t->live, "cable=in\n");
        t->keys += t->cableKey;
    } else if (line.find("Press Enter to hold it again") != std::string::npos) {
        t->keys += '\n';
    } else if (const std::size_t at = line.find("Measure line "); at != std::string::npos) {
        const char port = line[at + 13];
        const std::size_t terminal =
            (port == 'A' ? 0U : 8U) + static_cast<std::size_t>(line[at + 14] - '0');
        const std::string probe = readFile(t->probe);
        const char pressed = t->meter(probe.size() >= 16 ? probe[terminal] : '?');
        if (pressed != '\0') {
            t->keys += pressed;
            t->keys += t->afterAnswer;
        }
    }
}

char key(void *context, int /*waitMs*/) {
    auto *t = static_cast<Technician *>(context);
    return t->next < t->keys.size() ? t->keys[t->next++] : '\0';
}

std::string kinds(const report::Report &report) {
    std::string text;
    for (int i = 0; i < report.guideCount; ++i) {
        const report::GuideEntry &e = report.guideSteps[static_cast<std::size_t>(i)];
        static const char *const kKinds[] = {"off", "back", "meter"};
        static const char *const kAnswers[] = {"", ":high", ":low", ":skipped"};
        text += std::string(i == 0 ? "" : " ") + kKinds[static_cast<int>(e.step)] +
                kAnswers[static_cast<int>(e.answer)];
    }
    return text;
}

class Guide : public sim_test::Fixture {
protected:
    runner::Ending walk(const char *faults, const char *pull, int letGoMs = guide::kLetGoMs) {
        technician.live = work.path + "/live";
        technician.probe = work.path + "/probe";
        writeWhole(technician.live, "cable=in\n");
        use({.faults = faults,
             .pull = pull,
             .live = technician.live.c_str(),
             .probe = technician.probe.c_str()});
        const watch::Console console{.context = &technician, .key = key, .write = write};
        command_line::Options options;
        options.mode = command_line::Mode::Guide;
        report = report::Report{};
        return guide::walk(options, report, console, letGoMs);
    }

    // Every terminal at the undriven level but for the stuck ones: nothing
    // driven by board-check.
    std::string atRest() const { return readFile(technician.probe); }

    run::TempDir work;
    Technician technician;
    report::Report report;
};

TEST_F(Guide, AStuckLineIsToldFromItsLookAlikesByTheMeterAndTheCableOff) {
    struct Case {
        const char *fault;
        const char *pull;
        unsigned cause;
        const char *steps;
        const char *rest;
    };
    // Read through the cable, A3 stuck low, B3 stuck low and wire 3 open
    // read alike on a board whose inputs read low undriven.
    const Case cases[] = {
        {"A3:stuck=0", "down", digital::kLineAStuck, "meter:low off meter:low back",
         "0000000000000000"},
        {"B3:stuck=0", "down", digital::kLineBStuck, "meter:low off meter:high back",
         "0000000000000000"},
        {"wire3:open", "down", digital::kWireOpen, "meter:high", "0000000000000000"},
        {"B5:stuck=1", "up", digital::kLineBStuck, nullptr, "1111111111111111"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault + std::string(" pull ") + c.pull);
        technician = Technician{};
        const runner::Ending ending = walk(c.fault, c.pull);
        EXPECT_EQ(ending.stopSignal, 0);
        EXPECT_FALSE(ending.restoreFailed);
        EXPECT_EQ(report.result, report::Verdict::Fault);
        ASSERT_EQ(report.checks[0].faultCount, 1) << technician.shown;
        const digital::Fault &named = report.checks[0].faults[0].wiring;
        EXPECT_EQ(named.causes, c.cause) << technician.shown;
        EXPECT_TRUE(report.guide);
        EXPECT_FALSE(report.guideContradicted);
        if (c.steps != nullptr) {
            EXPECT_EQ(kinds(report), c.steps) << technician.shown;
        }
        ASSERT_GT(report.guideCount, 0);
        EXPECT_EQ(report.guideSteps[static_cast<std::size_t>(report.guideCount - 1)].left, 1);
        EXPECT_NE(technician.shown.find("1 explanation left\n"), std::string::npos);
        EXPECT_EQ(atRest(), c.rest);
    }
}

TEST_F(Guide, AMeterStepRecordsItsPatternAndLineAndTheCableOffWhatWasRead) {
    walk("A3:stuck=0", "down");
    ASSERT_EQ(report.guideCount, 4) << technician.shown;
    const report::GuideEntry &meter = report.guideSteps[0];
    EXPECT_EQ(meter.port, digital::kPortA);
    EXPECT_EQ(meter.driven, 0x08);
    EXPECT_EQ(meter.terminal, 3);
    EXPECT_EQ(meter.readA, -1);
    EXPECT_EQ(meter.left, 2);
    const report::GuideEntry &off = report.guideSteps[1];
    EXPECT_EQ(off.step, report::GuideStepKind::CableOff);
    EXPECT_EQ(off.readA, 0x00);
    EXPECT_EQ(off.readB, 0x00);
    EXPECT_EQ(off.port, -1);
    EXPECT_EQ(off.terminal, -1);
}

TEST_F(Guide, QEndsItWithWhatIsLeftAndTheBoardAtRest) {
    technician.meter = [](char) { return 'q'; };
    const runner::Ending ending = walk("A3:stuck=0", "down");
    EXPECT_EQ(ending.stopSignal, 0);
    EXPECT_EQ(report.guideCount, 0);
    EXPECT_EQ(report.result, report::Verdict::Fault);
    EXPECT_EQ(report.checks[0].faults[0].wiring.causes,
              digital::kLineAStuck | digital::kLineBStuck | digital::kWireOpen);
    EXPECT_EQ(technician.shown.find("cable"), std::string::npos) << "the cable was never off";
    EXPECT_EQ(atRest(), "0000000000000000");
}

TEST_F(Guide, ThePatternIsLetGoWhenNobodyAnswersAndHeldAgainOnEnter) {
    int asked = 0;
    technician.meter = [&asked](char level) {
        return ++asked == 1 ? '\0' : level == '1' ? 'y' : 'n';
    };
    walk("wire3:open", "down", 300);
    const std::size_t letGo = technician.shown.find(
        "No answer for 0.3 s: the pattern is let go. Press Enter to hold it again.\n");
    ASSERT_NE(letGo, std::string::npos) << technician.shown;
    // Held: A3 high, its wire open; let go, low.
    const auto line = static_cast<std::size_t>(
        std::count(technician.shown.begin(),
                   technician.shown.begin() + static_cast<std::ptrdiff_t>(letGo), '\n'));
    ASSERT_GT(technician.probeAt.size(), line);
    EXPECT_EQ(technician.probeAt[line - 1], "0001000000000000") << "held while asked";
    EXPECT_EQ(technician.probeAt[line], "0000000000000000") << "let go";
    EXPECT_EQ(asked, 2) << "asked again once held again";
    EXPECT_EQ(kinds(report), "meter:high") << technician.shown;
    EXPECT_EQ(report.checks[0].faults[0].wiring.causes, digital::kWireOpen);
}

TEST_F(Guide, ASkippedStepIsRecordedAndAnotherOffered) {
    int asked = 0;
    technician.meter = [&asked](char level) {
        return ++asked == 1 ? 's' : level == '1' ? 'y' : 'n';
    };
    walk("A3:stuck=0", "down");
    const std::string steps = kinds(report);
    EXPECT_EQ(steps.rfind("meter:skipped ", 0), 0U) << steps;
    EXPECT_GT(asked, 1);
    EXPECT_EQ(report.checks[0].faultCount, 1);
    EXPECT_EQ(report.checks[0].faults[0].wiring.causes, digital::kLineAStuck) << technician.shown;
}

TEST_F(Guide, AReadingThatFitsNothingEndsItContradicted) {
    // The board changes while the cable is off: A5 now reads high, which
    // no explanation left gives.
    technician.cableOff = "cable=out\nfaults=A3:stuck=0,A5:stuck=1\n";
    walk("A3:stuck=0", "down");
    EXPECT_TRUE(report.guideContradicted);
    EXPECT_NE(technician.shown.find("that reading fits none of the explanations left: check the "
                                    "meter's ground and the line\n"),
              std::string::npos)
        << technician.shown;
    EXPECT_NE(technician.shown.find("Put the cable back on"), std::string::npos)
        << "the cable is asked back before the report";
    EXPECT_EQ(report.result, report::Verdict::Fault);
    EXPECT_EQ(report.checks[0].faults[0].wiring.causes, digital::kLineAStuck | digital::kLineBStuck)
        << "what was left before the answer";
}

TEST_F(Guide, KeysPressedBeforeAQuestionIsShownDoNotAnswerIt) {
    // A second press after each answer, the opposite of the truth: a
    // bounced key, or one pressed too soon. Of these two faults, three
    // meter questions come one after the other with the cable off.
    technician.afterAnswer = "yn";
    walk("A3:stuck=0,wire5:open", "down");
    EXPECT_FALSE(report.guideContradicted) << technician.shown;
    ASSERT_EQ(report.checks[0].faultCount, 2) << technician.shown;
    EXPECT_EQ(report.checks[0].faults[0].wiring.causes, digital::kLineAStuck) << technician.shown;
    EXPECT_EQ(report.checks[0].faults[1].wiring.kind, digital::Kind::Open) << technician.shown;
    int questions = 0;
    for (std::size_t at = technician.shown.find("Is it high?"); at != std::string::npos;
         at = technician.shown.find("Is it high?", at + 1)) {
        ++questions;
    }
    int answers = 0;
    for (int i = 0; i < report.guideCount; ++i) {
        const report::GuideEntry &entry = report.guideSteps[static_cast<std::size_t>(i)];
        answers += entry.step == report::GuideStepKind::Meter ? 1 : 0;
    }
    EXPECT_EQ(answers, questions) << "each answer pressed after its own question";
}

TEST_F(Guide, AGoodBoardNeedsNoStep) {
    walk(nullptr, "down");
    EXPECT_EQ(report.result, report::Verdict::Pass);
    EXPECT_EQ(report.guideCount, 0);
    EXPECT_EQ(technician.shown, "Running the digital check.\n");
}

TEST_F(Guide, ACallThatFailsKeepsWhatTheAnswersLeft) {
    // A bad live file fails every call from the cable-off read on.
    technician.cableOff = "cable=off\n";
    const runner::Ending ending = walk("A3:stuck=0", "down");
    EXPECT_EQ(report.result, report::Verdict::Error);
    EXPECT_TRUE(ending.restoreFailed);
    EXPECT_EQ(kinds(report), "meter:low") << technician.shown;
    EXPECT_EQ(report.checks[0].faults[0].wiring.causes, digital::kLineAStuck | digital::kLineBStuck)
        << "the meter's answer had ruled out the open wire";
}

TEST_F(Guide, WhenNoStepCanTellWhatIsLeftApartItSaysSo) {
    // Inputs without pull resistors: what a dead output leaves floating
    // reads what the model cannot know.
    walk("A0:no-drive", "none");
    EXPECT_NE(technician.shown.find("No step board-check can take safely tells what is left "
                                    "apart; the report lists it all.\n"),
              std::string::npos)
        << technician.shown;
    EXPECT_EQ(report.result, report::Verdict::Fault);
}

// Two groups of three explanations are more boards than the guide can
// weigh: it takes no step, rather than walk part of them and take the
// truth for a bad meter, and the report is the check's, group by group.
TEST_F(Guide, TooManyExplanationsToWeighAreLeftAsTheCheckListsThem) {
    walk("wire1:open,wire2:open,A5:stuck=1,A6:stuck=1", "down");
    EXPECT_EQ(technician.shown,
              "Running the digital check.\n"
              "More explanations fit than the guide can weigh step by step; the report lists "
              "them.\n");
    EXPECT_EQ(report.result, report::Verdict::Fault);
    EXPECT_EQ(report.guideCount, 0);
    EXPECT_FALSE(report.guideContradicted);
    const report::CheckResult &digital = report.checks[0];
    ASSERT_EQ(digital.faultCount, 2);
    for (int g = 0; g < 2; ++g) {
        const report::Fault &f = digital.faults[static_cast<std::size_t>(g)];
        EXPECT_EQ(f.kind, report::Kind::WiringAmbiguous);
        EXPECT_EQ(f.group, g);
        EXPECT_EQ(f.alternatives, 3);
        EXPECT_FALSE(f.moreAlternatives);
    }
    EXPECT_EQ(atRest(), "0000011000000110");
}

// A question about a line of the port that drives names that line's own
// pattern, not another line's.
TEST_F(Guide, AMeterQuestionDrivesTheLineItMeasuresApart) {
    struct Case {
        const char *fault;
        const char *pull;
        const char *question;
    };
    const Case cases[] = {
        {"wire3:open", "up",
         "Port A holds 0xF7 now: line A3 low, the others high. Measure line A3 against ground"},
        {"B4:reads=1", "up",
         "Port A holds 0xEF now: line A4 low, the others high. Measure line A4 against ground"},
        {"A1:no-drive", "down",
         "Port A holds 0x02 now: line A1 high, the others low. Measure line A1 against ground"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        technician = Technician{};
        walk(c.fault, c.pull);
        EXPECT_NE(technician.shown.find(c.question), std::string::npos) << technician.shown;
    }
}

}  // namespace
