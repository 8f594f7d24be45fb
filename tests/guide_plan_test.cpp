// The guide's planning played through against the simulated board's own
// wiring: every step's outcome comes from the simulator with the planted
// faults, never from the guide's model. Every single fault under both
// pulls ends as the planted fault alone, within two readings and one cable
// move, driving nothing unsafe on the planted board; a fixed sample of
// pairs ends as the planted pair for at least 95% of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board_model.h"
#include "diagnosis.h"
#include "guide_plan.h"
#include "guide_sentences.h"
#include "planted_faults.h"

namespace {

using namespace planted;
using guide::Step;
using guide::StepKind;

digital::Readings simReadings(const sim::Faults &faults, bool pullUp, int driver) {
    digital::Readings read{};
    for (std::size_t p = 0; p < digital::kPatterns; ++p) {
        const SimSeen seen = simulate(
            faults, pullUp, {.cableOn = true, .driver = driver, .pattern = digital::kDriven[p]});
        read[p] = driver == digital::kPortA ? seen.b : seen.a;
    }
    return read;
}

// What the technician sees: the simulator's reads with the cable off, or
// its level at the terminal measured.
unsigned outcome(const sim::Faults &faults, bool pullUp, const Step &step) {
    if (step.kind == StepKind::CableOff) {
        const SimSeen seen =
            simulate(faults, pullUp, {.cableOn = false, .driver = -1, .pattern = 0});
        return seen.a | (static_cast<unsigned>(seen.b) << 8U);
    }
    if (step.kind == StepKind::Meter) {
        const SimSeen seen =
            simulate(faults, pullUp,
                     {.cableOn = step.cableOn, .driver = step.port, .pattern = step.pattern});
        return (seen.levels >> static_cast<unsigned>(step.terminal)) & 1U;
    }
    return 0;
}

// The faults with their shorts' settling left out: where a stuck line holds
// a short's node, no reading can tell how it settles, and the report says
// it may settle any of those ways.
BoardFaults unsettled(BoardFaults f) {
    for (digital::Short &sh : f.shorts) {
        sh.settle = 0;
        sh.winner = 0;
    }
    return f;
}

// Whether the planted faults are among the boards the check's own
// explanations may be: when they are not, a smaller set of faults reads
// exactly like them (a swap under a short of the same wires, two shorts
// sharing a wire), and no step can tell them apart.
bool amongExplanations(const digital::Diagnosis &d, const BoardFaults &planted) {
    for (int e = 0; e < d.alternativeCount; ++e) {
        std::array<digital::Pictured, 64> boards{};
        const int n = digital::boardsOf(d.alternatives[static_cast<std::size_t>(e)], d,
                                        {true, true, false}, boards.data(), 64);
        for (int i = 0; i < n && i < 64; ++i) {
            if (boards[static_cast<std::size_t>(i)].board.faults == planted) {
                return true;
            }
        }
    }
    return false;
}

struct Played {
    bool named = false;  // one set of faults left, the planted one
    int readings = 0;
    int steps = 0;
    int cableOffs = 0;
    bool unsafe = false;
    bool contradicted = false;
    bool oneExplanation = false;  // the report names one explanation
    bool telling = false;         // the planted faults are among the check's explanations
    std::string left;
};

Played play(const sim::Faults &faults, const BoardFaults &planted, bool pullUp) {
    const digital::Diagnosis d =
        digital::diagnose(simReadings(faults, pullUp, digital::kPortA),
                          simReadings(faults, pullUp, digital::kPortB), simIdle(faults, pullUp));
    static guide::Guide g;
    guide::start(d, g);
    Played played;
    played.telling = amongExplanations(d, planted);
    const digital::Board real{.faults = planted,
                              .pull = pullUp ? digital::Pull::High : digital::Pull::Low};
    for (int steps = 0; steps < 12; ++steps) {
        const Step step = guide::nextStep(g);
        if (step.kind == StepKind::None) {
            break;
        }
        if (step.kind == StepKind::Meter) {
            const digital::State state{
                .cableOn = step.cableOn, .driver = step.port, .pattern = step.pattern};
            const std::uint16_t fighting = digital::fights(real, state);
            played.unsafe =
                played.unsafe ||
                (fighting != 0 && fighting != digital::nodeOf(real, state, step.terminal));
        }
        played.cableOffs += step.kind == StepKind::CableOff ? 1 : 0;
        ++played.steps;
        const int before = guide::wholeLeft(g);
        if (!guide::answer(g, step, outcome(faults, pullUp, step))) {
            played.contradicted = true;
            break;
        }
        // A reading counts when it told causes apart; the one that shows
        // only the undriven level is the check's to take.
        played.readings += guide::wholeLeft(g) < before ? 1 : 0;
    }
    // What is left, told as the report tells it: one explanation whose
    // boards are the planted faults alone.
    const digital::Diagnosis left = guide::narrowed(g);
    played.left = std::to_string(guide::wholeLeft(g)) + " left, " +
                  std::to_string(left.alternativeCount) + " explanations";
    played.oneExplanation = left.alternativeCount == 1 && !left.moreAlternatives;
    if (guide::wholeLeft(g) == 1 && !left.moreAlternatives) {
        bool all = true;
        bool found = false;
        for (int e = 0; e < left.alternativeCount; ++e) {
            std::array<digital::Pictured, 16> boards{};
            const int n = digital::boardsOf(left.alternatives[static_cast<std::size_t>(e)], d,
                                            {true, true, false}, boards.data(), 16);
            all = all && n > 0 && n <= 16;
            for (int i = 0; i < n && i < 16; ++i) {
                const BoardFaults &f = boards[static_cast<std::size_t>(i)].board.faults;
                found = found || f == planted;
                // Only one explanation, or look-alikes that no step tells apart.
                all = all && (unsettled(f) == unsettled(planted) || left.alternativeCount > 1);
            }
        }
        played.named = all && found;
    }
    return played;
}

TEST(GuidePlan, EverySingleFaultIsNamedWithinTwoReadingsAndOneCableMove) {
    int boards = 0;
    int maxReadings = 0;
    int maxSteps = 0;
    for (const Planted &p : singleFaults()) {
        sim::Faults faults;
        ASSERT_TRUE(simFaults({p.item}, faults));
        for (const bool pullUp : {false, true}) {
            SCOPED_TRACE(p.item + (pullUp ? " pull up" : " pull down"));
            const Played played = play(faults, p.faults, pullUp);
            EXPECT_TRUE(played.named && played.oneExplanation) << played.left;
            EXPECT_LE(played.readings, 2);
            EXPECT_LE(played.cableOffs, 1);
            EXPECT_FALSE(played.unsafe);
            EXPECT_FALSE(played.contradicted);
            maxReadings = played.readings > maxReadings ? played.readings : maxReadings;
            maxSteps = played.steps > maxSteps ? played.steps : maxSteps;
            ++boards;
        }
    }
    std::printf("single faults: %d boards, at most %d readings, %d steps\n", boards, maxReadings,
                maxSteps);
}

TEST(GuidePlan, MostSampledPairsAreNamedAsPlanted) {
    const std::vector<Planted> all = singleFaults();
    std::mt19937 random(22);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same draws each run
    std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
    int tried = 0;
    int named = 0;
    int telling = 0;
    int namedTelling = 0;
    int oneExplanation = 0;
    while (tried < 200) {
        const std::size_t i = pick(random);
        const std::size_t j = pick(random);
        sim::Faults faults;
        BoardFaults model;
        if (i == j || !simFaults({all[i].item, all[j].item}, faults) ||
            !combine(all[i].faults, all[j].faults, model)) {
            continue;
        }
        const bool pullUp = (tried % 2) == 1;
        const Played played = play(faults, model, pullUp);
        EXPECT_FALSE(played.unsafe) << all[i].item << "," << all[j].item;
        ++tried;
        named += played.named ? 1 : 0;
        telling += played.telling ? 1 : 0;
        namedTelling += played.telling && played.named ? 1 : 0;
        oneExplanation += played.named && played.oneExplanation ? 1 : 0;
        if (!played.named && played.telling && std::getenv("GUIDE_TELL") != nullptr) {
            std::printf("%s,%s %s: %s, %d steps\n", all[i].item.c_str(), all[j].item.c_str(),
                        pullUp ? "up" : "down", played.left.c_str(), played.steps);
        }
    }
    std::printf(
        "pairs: %d of %d left as the planted cause alone (%d as one explanation); of the "
        "%d the check's explanations hold, %d\n",
        named, tried, oneExplanation, telling, namedTelling);
    EXPECT_GE(namedTelling * 100, telling * 95);
    EXPECT_GE(telling * 100, tried * 80);
}

// An answer no board left gives: the guide says so and keeps what it had.
TEST(GuidePlan, AnAnswerThatFitsNothingIsContradicted) {
    sim::Faults faults;
    ASSERT_TRUE(simFaults({"A3:stuck=0"}, faults));
    const digital::Diagnosis d =
        digital::diagnose(simReadings(faults, false, digital::kPortA),
                          simReadings(faults, false, digital::kPortB), simIdle(faults, false));
    static guide::Guide g;
    guide::start(d, g);
    ASSERT_GT(guide::wholeLeft(g), 1);
    // Every cause of wire 3 reads low at B3 while A drives all low: high
    // fits none of them.
    const Step step{.kind = StepKind::Meter,
                    .cableOn = true,
                    .port = digital::kPortA,
                    .pattern = 0x00,
                    .terminal = 8 + 3};
    const int left = guide::wholeLeft(g);
    EXPECT_FALSE(guide::answer(g, step, 1));
    EXPECT_TRUE(g.contradicted);
    EXPECT_EQ(guide::wholeLeft(g), left);
    EXPECT_TRUE(guide::answer(g, step, 0));
    EXPECT_EQ(guide::wholeLeft(g), left);
}

// A skipped step is not offered again; the next best is.
TEST(GuidePlan, ASkippedStepIsNotOfferedAgain) {
    sim::Faults faults;
    ASSERT_TRUE(simFaults({"wire4:open"}, faults));
    const digital::Diagnosis d =
        digital::diagnose(simReadings(faults, true, digital::kPortA),
                          simReadings(faults, true, digital::kPortB), simIdle(faults, true));
    static guide::Guide g;
    guide::start(d, g);
    const Step first = guide::nextStep(g);
    ASSERT_NE(first.kind, StepKind::None);
    guide::skip(g, first);
    const Step second = guide::nextStep(g);
    EXPECT_FALSE(second == first);
}

// A good board and a board of one plain cause need no step.
TEST(GuidePlan, NothingToTellApartNeedsNoStep) {
    static guide::Guide g;
    guide::start(
        digital::diagnose(digital::goodReadings(), digital::goodReadings(), digital::Idle{}), g);
    EXPECT_EQ(guide::nextStep(g).kind, StepKind::None);
    sim::Faults faults;
    ASSERT_TRUE(simFaults({"wire2-5:swap"}, faults));
    guide::start(
        digital::diagnose(simReadings(faults, false, digital::kPortA),
                          simReadings(faults, false, digital::kPortB), simIdle(faults, false)),
        g);
    EXPECT_EQ(guide::wholeLeft(g), 1);
    EXPECT_EQ(guide::nextStep(g).kind, StepKind::None);
}

// What is left told as the report tells it: causes merged while every
// combination is left, and one cause named as that cause.
TEST(GuidePlan, WhatIsLeftIsNarrowedCauseByCause) {
    sim::Faults faults;
    ASSERT_TRUE(simFaults({"B5:stuck=0"}, faults));
    const digital::Diagnosis d =
        digital::diagnose(simReadings(faults, false, digital::kPortA),
                          simReadings(faults, false, digital::kPortB), simIdle(faults, false));
    static guide::Guide g;
    guide::start(d, g);
    digital::Diagnosis left = guide::narrowed(g);
    ASSERT_EQ(left.alternativeCount, 1);
    EXPECT_EQ(left.alternatives[0].faults[0].kind, digital::Kind::StuckLow);
    EXPECT_EQ(left.alternatives[0].faults[0].causes,
              digital::kLineAStuck | digital::kLineBStuck | digital::kWireOpen);
    // A5 measured low while it drives high: a line of wire 5 is stuck.
    const Step a5{.kind = StepKind::Meter,
                  .cableOn = true,
                  .port = digital::kPortA,
                  .pattern = 0x20,
                  .terminal = 5};
    ASSERT_TRUE(guide::answer(g, a5, 0));
    left = guide::narrowed(g);
    ASSERT_EQ(left.alternativeCount, 1);
    EXPECT_EQ(left.alternatives[0].faults[0].causes, digital::kLineAStuck | digital::kLineBStuck);
    EXPECT_EQ(guide::wholeLeft(g), 2);
    // The cable off, A5 measured high while it drives high: B5 is stuck.
    const Step off{.kind = StepKind::CableOff};
    ASSERT_TRUE(guide::answer(g, off, 0x0000));
    const Step a5Alone{.kind = StepKind::Meter,
                       .cableOn = false,
                       .port = digital::kPortA,
                       .pattern = 0x20,
                       .terminal = 5};
    ASSERT_TRUE(guide::answer(g, a5Alone, 1));
    left = guide::narrowed(g);
    ASSERT_EQ(left.alternativeCount, 1);
    EXPECT_EQ(left.alternatives[0].faults[0].kind, digital::Kind::StuckLow);
    EXPECT_EQ(left.alternatives[0].faults[0].causes, digital::kLineBStuck);
    EXPECT_EQ(guide::wholeLeft(g), 1);
}

// Two faults' causes are merged only when every combination of them is
// left: left as pairs alone, they stay two explanations.
TEST(GuidePlan, CausesLeftOnlyInPairsAreNotMerged) {
    sim::Faults faults;
    ASSERT_TRUE(simFaults({"A3:stuck=0", "A5:stuck=0"}, faults));
    const digital::Diagnosis d =
        digital::diagnose(simReadings(faults, false, digital::kPortA),
                          simReadings(faults, false, digital::kPortB), simIdle(faults, false));
    static guide::Guide g;
    guide::start(d, g);
    // The explanation of two stuck wires, and the boards of each choice of
    // its two faults' first two causes.
    int two = 0;
    while (two < d.alternativeCount &&
           d.alternatives[static_cast<std::size_t>(two)].faultCount != 2) {
        ++two;
    }
    ASSERT_LT(two, d.alternativeCount);
    const auto boardsOf = [two](std::int8_t first, std::int8_t second) {
        std::uint64_t mask = 0;
        for (int i = 0; i < g.count; ++i) {
            const auto &choice = g.boards[static_cast<std::size_t>(i)].choice;
            if (g.explanation[static_cast<std::size_t>(i)] == two && choice[0] == first &&
                choice[1] == second) {
                mask |= std::uint64_t{1} << static_cast<unsigned>(i);
            }
        }
        return mask;
    };
    const std::uint64_t same = boardsOf(0, 0) | boardsOf(1, 1);
    const std::uint64_t crossed = boardsOf(0, 1) | boardsOf(1, 0);
    ASSERT_NE(boardsOf(0, 0), 0U);
    ASSERT_NE(boardsOf(1, 1), 0U);
    ASSERT_NE(boardsOf(0, 1), 0U);
    ASSERT_NE(boardsOf(1, 0), 0U);
    g.alive = same;
    digital::Diagnosis left = guide::narrowed(g);
    ASSERT_EQ(left.alternativeCount, 2);
    EXPECT_NE(left.alternatives[0].faults[0].causes, left.alternatives[1].faults[0].causes);
    g.alive = same | crossed;
    left = guide::narrowed(g);
    ASSERT_EQ(left.alternativeCount, 1);
    EXPECT_EQ(std::popcount(left.alternatives[0].faults[0].causes), 2);
}

struct SafeCase {
    Step step;
    bool safe;
};

// A meter step is safe when no board left makes drivers fight but at the
// node measured: with A3 maybe stuck low, A3 driven high fights it.
TEST(GuidePlan, AStepThatMakesABoardLeftFightElsewhereIsUnsafe) {
    sim::Faults faults;
    ASSERT_TRUE(simFaults({"A3:stuck=0"}, faults));
    const digital::Diagnosis d =
        digital::diagnose(simReadings(faults, false, digital::kPortA),
                          simReadings(faults, false, digital::kPortB), simIdle(faults, false));
    static guide::Guide g;
    guide::start(d, g);
    ASSERT_GT(guide::wholeLeft(g), 1);
    const SafeCase cases[] = {
        {{.kind = StepKind::Meter,
          .cableOn = true,
          .port = digital::kPortA,
          .pattern = 0x08,
          .terminal = 0},
         false},
        {{.kind = StepKind::Meter,
          .cableOn = true,
          .port = digital::kPortA,
          .pattern = 0x08,
          .terminal = 3},
         true},
        {{.kind = StepKind::Meter,
          .cableOn = true,
          .port = digital::kPortA,
          .pattern = 0x00,
          .terminal = 0},
         true},
        {{.kind = StepKind::CableOff}, true},
    };
    for (const SafeCase &c : cases) {
        SCOPED_TRACE(c.step.terminal);
        EXPECT_EQ(guide::safeStep(g, c.step), c.safe);
    }
}

struct PromptCase {
    Step step;
    const char *text;
};

// The prompts as the technician reads them, in the guide's own words.
TEST(GuidePlan, EachStepIsAskedInItsOwnWords) {
    const PromptCase cases[] = {
        {{.kind = StepKind::Meter,
          .cableOn = true,
          .port = digital::kPortA,
          .pattern = 0x08,
          .terminal = 3},
         "Port A holds 0x08 now: line A3 high, the others low. Measure line A3 against ground "
         "with a meter. Is it high? [y/n/s/q]"},
        {{.kind = StepKind::Meter,
          .cableOn = false,
          .port = digital::kPortB,
          .pattern = 0xFB,
          .terminal = 10},
         "Port B holds 0xFB now: line B2 low, the others high. Measure line B2 against ground "
         "with a meter. Is it high? [y/n/s/q]"},
        {{.kind = StepKind::Meter,
          .cableOn = true,
          .port = digital::kPortB,
          .pattern = 0x00,
          .terminal = 7},
         "Port B holds 0x00 now: every line low. Measure line A7 against ground with a meter. "
         "Is it high? [y/n/s/q]"},
        {{.kind = StepKind::CableOff}, "Take the cable off the board, then press Enter."},
        {{.kind = StepKind::CableBack}, "Put the cable back on, then press Enter."},
    };
    for (const PromptCase &c : cases) {
        EXPECT_STREQ(guide::prompt(c.step).data(), c.text);
    }
    EXPECT_STREQ(guide::leftLine(1).data(), "1 explanation left");
    EXPECT_STREQ(guide::leftLine(3).data(), "3 explanations left");
}

// What the steps leave is told group by group afresh: each group's
// choices are those the explanations left have on its wires, every choice
// of one a group is one of them, and the faults named beside the groups
// are in every one of them.
void expectGroupsOfWhatIsLeft(const digital::Diagnosis &left) {
    if (left.groupCount == 0 || left.moreAlternatives) {
        return;
    }
    long combinations = 1;
    for (int g = 0; g < left.groupCount; ++g) {
        combinations *= digital::choiceCount(left, g);
    }
    EXPECT_EQ(combinations, left.alternativeCount);
    const auto holds = [](const digital::Explanation &e, const digital::Fault &f) {
        return std::find(e.faults.begin(), e.faults.begin() + e.faultCount, f) !=
               e.faults.begin() + e.faultCount;
    };
    for (int a = 0; a < left.alternativeCount; ++a) {
        const digital::Explanation &e = left.alternatives[static_cast<std::size_t>(a)];
        for (int i = 0; i < left.certainCount; ++i) {
            EXPECT_TRUE(holds(e, left.certain[static_cast<std::size_t>(i)])) << a;
        }
        for (int g = 0; g < left.groupCount; ++g) {
            bool one = false;
            for (int c = 0; c < digital::choiceCount(left, g) && !one; ++c) {
                const digital::Explanation choice = digital::choiceOf(left, g, c);
                bool all = true;
                for (int i = 0; i < choice.faultCount; ++i) {
                    all = all && holds(e, choice.faults[static_cast<std::size_t>(i)]);
                }
                one = all;
            }
            EXPECT_TRUE(one) << "explanation " << a << " has no choice of group " << g;
        }
    }
}

TEST(GuidePlan, WhatIsLeftIsToldInGroupsAfterEachStep) {
    // Wires 1 and 2 read low, three explanations; wire 5 stuck high, one.
    sim::Faults faults;
    ASSERT_TRUE(simFaults({"wire1:open", "wire2:open", "A5:stuck=1"}, faults));
    const digital::Diagnosis d =
        digital::diagnose(simReadings(faults, false, digital::kPortA),
                          simReadings(faults, false, digital::kPortB), simIdle(faults, false));
    ASSERT_EQ(d.groupCount, 1);
    ASSERT_EQ(digital::choiceCount(d, 0), 3);
    ASSERT_EQ(d.certainCount, 1);
    static guide::Guide g;
    guide::start(d, g);
    for (int steps = 0; steps < 12; ++steps) {
        const Step step = guide::nextStep(g);
        if (step.kind == StepKind::None) {
            break;
        }
        ASSERT_TRUE(guide::answer(g, step, outcome(faults, false, step)));
        const digital::Diagnosis left = guide::narrowed(g);
        expectGroupsOfWhatIsLeft(left);
        if (left.outcome == digital::Outcome::Explained) {
            EXPECT_EQ(left.groupCount, 0);
        }
    }
    // One explanation left: no group of the check's is told any more.
    const digital::Diagnosis last = guide::narrowed(g);
    EXPECT_EQ(last.outcome, digital::Outcome::Explained);
    EXPECT_EQ(last.groupCount, 0);
    EXPECT_EQ(last.certainCount, 0);
}

// Steps weighed over part of what fits would name a part as the answer and
// take the truth for a bad meter: when the explanations' boards are too
// many to hold, or their list is cut, the guide holds none and offers no
// step, and what it leaves is the check's own list.
TEST(GuidePlan, TooManyExplanationsAreLeftAsTheCheckListsThem) {
    struct Case {
        std::vector<std::string> faults;
        bool cutList;  // the list marked cut, as a search that ran out of room marks it
    };
    const Case cases[] = {
        // Two groups of three: 9 explanations, more boards than a guide holds.
        {{"wire1:open", "wire2:open", "A5:stuck=1", "A6:stuck=1"}, false},
        // One group of three beside a plain fault fits, but not as a cut list.
        {{"wire1:open", "wire2:open", "A5:stuck=1"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.faults.size());
        sim::Faults faults;
        ASSERT_TRUE(simFaults(c.faults, faults));
        digital::Diagnosis d =
            digital::diagnose(simReadings(faults, false, digital::kPortA),
                              simReadings(faults, false, digital::kPortB), simIdle(faults, false));
        d.moreAlternatives = d.moreAlternatives || c.cutList;
        ASSERT_TRUE(d.moreAlternatives);
        static guide::Guide g;
        guide::start(d, g);
        EXPECT_TRUE(g.cut);
        EXPECT_EQ(guide::wholeLeft(g), 0);
        EXPECT_EQ(guide::nextStep(g).kind, StepKind::None);
        const digital::Diagnosis left = guide::narrowed(g);
        EXPECT_EQ(left.outcome, d.outcome);
        EXPECT_EQ(left.alternativeCount, d.alternativeCount);
        EXPECT_TRUE(left.moreAlternatives);
        EXPECT_EQ(left.groupCount, d.groupCount);
        EXPECT_EQ(left.certainCount, d.certainCount);
    }
    // Held whole, the same board is walked.
    sim::Faults faults;
    ASSERT_TRUE(simFaults({"wire1:open", "wire2:open", "A5:stuck=1"}, faults));
    static guide::Guide whole;
    guide::start(
        digital::diagnose(simReadings(faults, false, digital::kPortA),
                          simReadings(faults, false, digital::kPortB), simIdle(faults, false)),
        whole);
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(guide::wholeLeft(whole), 26);  // (2 + 3 x 3 + 2) x 2, causes multiplied out
    EXPECT_NE(guide::nextStep(whole).kind, StepKind::None);
}

// A technician who cannot measure the first lines asked for still gets the
// steps that tell some of what is left apart, such as the cable off that
// tells line A5 stuck from B5, though none settles it all: the guide does
// not say that no step can tell what is left apart while one can.
TEST(GuidePlan, AStepThatTellsSomeApartIsOfferedWhenNoneSettlesItAll) {
    sim::Faults faults;
    ASSERT_TRUE(simFaults({"wire1:open", "wire2:open", "A5:stuck=1"}, faults));
    static guide::Guide g;
    guide::start(
        digital::diagnose(simReadings(faults, false, digital::kPortA),
                          simReadings(faults, false, digital::kPortB), simIdle(faults, false)),
        g);
    ASSERT_EQ(guide::wholeLeft(g), 26);
    int readings = 0;
    int skips = 0;
    for (int steps = 0; steps < 60; ++steps) {
        const Step step = guide::nextStep(g);
        if (step.kind == StepKind::None) {
            break;
        }
        ASSERT_TRUE(guide::safeStep(g, step));
        // Every meter reading on wires 1 and 2 skipped; the others answered.
        const int line = step.terminal % digital::kWires;
        if (step.kind == StepKind::Meter && (line == 1 || line == 2)) {
            guide::skip(g, step);
            ++skips;
            continue;
        }
        const int before = guide::wholeLeft(g);
        ASSERT_TRUE(guide::answer(g, step, outcome(faults, false, step)));
        if (step.kind != StepKind::CableBack) {
            EXPECT_LT(guide::wholeLeft(g), before) << "a step offered told nothing apart";
            ++readings;
        }
    }
    EXPECT_GT(skips, 0);
    EXPECT_GT(readings, 0);
    // Wire 5's stuck line is told whatever wires 1 and 2 leave: 13 left.
    EXPECT_EQ(guide::wholeLeft(g), 13);
    const digital::Diagnosis left = guide::narrowed(g);
    bool a5 = false;
    for (int a = 0; a < left.alternativeCount; ++a) {
        const digital::Explanation &e = left.alternatives[static_cast<std::size_t>(a)];
        for (int i = 0; i < e.faultCount; ++i) {
            const digital::Fault &f = e.faults[static_cast<std::size_t>(i)];
            if (f.kind == digital::Kind::StuckHigh && f.wires[0] == 5) {
                EXPECT_EQ(f.causes, digital::kLineAStuck);
                a5 = true;
            }
        }
    }
    EXPECT_TRUE(a5);
}

// A technician who can measure nothing is never asked one question twice,
// and the guide ends: no step once skipped comes back, also after as many
// skips as the guide keeps.
TEST(GuidePlan, SkippingEveryReadingEndsWithNoQuestionAskedTwice) {
    const std::vector<std::vector<std::string>> boards = {
        {"A3:stuck=0"},
        {"wire1:open", "wire2:open", "A5:stuck=1"},
        {"A1:no-drive", "B6:reads=0", "B3:no-drive"},
        {"A0:no-drive", "A2:no-drive", "B5:reads=0", "B7:reads=1"},
    };
    for (const std::vector<std::string> &items : boards) {
        SCOPED_TRACE(items[0] + " and " + std::to_string(items.size() - 1) + " more");
        sim::Faults faults;
        ASSERT_TRUE(simFaults(items, faults));
        static guide::Guide g;
        guide::start(
            digital::diagnose(simReadings(faults, false, digital::kPortA),
                              simReadings(faults, false, digital::kPortB), simIdle(faults, false)),
            g);
        std::vector<Step> asked;
        bool ended = false;
        for (int steps = 0; steps < 200 && !ended; ++steps) {
            const Step step = guide::nextStep(g);
            ended = step.kind == StepKind::None;
            if (ended) {
                break;
            }
            if (step.kind != StepKind::Meter) {
                ASSERT_TRUE(guide::answer(g, step, outcome(faults, false, step)));
                continue;
            }
            ASSERT_EQ(std::count(asked.begin(), asked.end(), step), 0)
                << "asked again after " << asked.size() << " skips";
            asked.push_back(step);
            guide::skip(g, step);
        }
        EXPECT_TRUE(ended);
        EXPECT_LE(asked.size(), static_cast<std::size_t>(guide::kMaxSkipped));
    }
}

}  // namespace
