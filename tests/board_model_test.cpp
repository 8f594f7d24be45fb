// The guide's board model against the simulated board's own wiring model:
// for every single fault and every pair of them the simulator accepts,
// under both pulls, with the cable on and off, with nothing driven or
// either port driving, the level at each terminal and what each input
// reads. And the boards an explanation may be: the planted one among them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board_model.h"
#include "diagnosis.h"
#include "planted_faults.h"
#include "simboard_internal.h"

namespace {

using namespace planted;
using digital::Board;
using digital::BoardFaults;
using digital::Levels;
using digital::State;

// Every state with all 256 patterns on each port, or `patterns` only.
std::vector<State> states(const std::vector<int> &patterns) {
    std::vector<State> all;
    for (const bool cable : {true, false}) {
        all.push_back({.cableOn = cable, .driver = -1, .pattern = 0});
        for (const int driver : {digital::kPortA, digital::kPortB}) {
            for (const int pattern : patterns) {
                all.push_back({.cableOn = cable,
                               .driver = driver,
                               .pattern = static_cast<std::uint8_t>(pattern)});
            }
        }
    }
    return all;
}

// Compares the model with the simulator; returns the failures' count, with
// the first few told.
int compare(const std::string &what, const sim::Faults &faults, const BoardFaults &model,
            const std::vector<State> &all) {
    int failures = 0;
    for (const bool pullUp : {false, true}) {
        const Board board{.faults = model,
                          .pull = pullUp ? digital::Pull::High : digital::Pull::Low};
        for (const State &state : all) {
            const SimSeen seen = simulate(faults, pullUp, state);
            const Levels levels = digital::terminals(board, state);
            const Levels reads = digital::portReads(board, state);
            const auto readA = static_cast<std::uint8_t>(reads.level & 0xFFU);
            const auto readB = static_cast<std::uint8_t>(reads.level >> 8U);
            const bool same = levels.level == seen.levels && levels.known == 0xFFFF &&
                              reads.known == 0xFFFF && readA == seen.a && readB == seen.b;
            if (!same && ++failures <= 3) {
                ADD_FAILURE() << what << (pullUp ? " pull up" : " pull down")
                              << (state.cableOn ? " cable in" : " cable out") << " driver "
                              << state.driver << " pattern " << int{state.pattern} << ": levels "
                              << levels.level << " sim " << seen.levels << ", reads " << int{readA}
                              << "/" << int{readB} << " sim " << int{seen.a} << "/" << int{seen.b};
            }
        }
    }
    return failures;
}

std::vector<int> everyPattern() {
    std::vector<int> all(256);
    for (int p = 0; p < 256; ++p) {
        all[static_cast<std::size_t>(p)] = p;
    }
    return all;
}

TEST(BoardModel, EverySingleFaultAsTheSimulatorWiresIt) {
    const std::vector<State> all = states(everyPattern());
    const std::vector<Planted> planted = singleFaults();
    ASSERT_EQ(planted.size(), 144U);
    for (const Planted &p : planted) {
        sim::Faults faults;
        ASSERT_TRUE(simFaults({p.item}, faults)) << p.item;
        EXPECT_EQ(compare(p.item, faults, p.faults, all), 0);
    }
}

TEST(BoardModel, EveryPairTheSimulatorAcceptsAsItWiresIt) {
    const std::vector<State> all = states({0x00, 0xFF, 0x0F, 0x55, 0xA3, 0x18});
    const std::vector<Planted> planted = singleFaults();
    int pairs = 0;
    for (std::size_t i = 0; i < planted.size(); ++i) {
        for (std::size_t j = i + 1; j < planted.size(); ++j) {
            sim::Faults faults;
            BoardFaults model;
            if (!simFaults({planted[i].item, planted[j].item}, faults) ||
                !combine(planted[i].faults, planted[j].faults, model)) {
                continue;
            }
            ++pairs;
            ASSERT_EQ(compare(planted[i].item + "," + planted[j].item, faults, model, all), 0);
        }
    }
    EXPECT_GT(pairs, 9000);
}

// Nothing drives a floating node: its level is not known, while a stuck
// line's and a driven line's are.
TEST(BoardModel, AFloatingNodeIsNotKnown) {
    Board board{.faults = {}, .pull = digital::Pull::Float};
    board.faults.stuckLow[digital::kPortB] = 0x04;
    board.faults.open = 0x01;
    const Levels levels =
        digital::terminals(board, {.cableOn = true, .driver = digital::kPortA, .pattern = 0xFF});
    EXPECT_EQ(levels.known, 0xFFFF & ~0x0100 & 0xFFFF);
    EXPECT_EQ(levels.level, 0xFBFB & 0xFEFF);
    const Levels off = digital::terminals(board, {.cableOn = false, .driver = -1, .pattern = 0});
    EXPECT_EQ(off.known, 0x0400);
    EXPECT_EQ(off.level, 0);
}

// A short that settles high, or to one wire's driver, as the diagnosis's
// look-alikes do: with the cable on only.
TEST(BoardModel, AShortSettlesAsItSays) {
    Board board{.faults = {}, .pull = digital::Pull::Low};
    board.faults.shortCount = 1;
    board.faults.shorts[0] = {.wires = 0x06, .settle = digital::kSettleHigh, .winner = 0};
    const State drive{.cableOn = true, .driver = digital::kPortA, .pattern = 0x02};
    EXPECT_EQ(digital::terminals(board, drive).level, 0x0606);
    board.faults.shorts[0] = {.wires = 0x06, .settle = digital::kSettleWire, .winner = 2};
    EXPECT_EQ(digital::terminals(board, drive).level, 0x0000);
    board.faults.reaches = {0, 2, 1, 3, 4, 5, 6, 7};
    const State fromB{.cableOn = true, .driver = digital::kPortB, .pattern = 0x02};
    // Wire 2 reaches B1, which drives high: the winner's driver.
    EXPECT_EQ(digital::terminals(board, fromB).level, 0x0606);
    EXPECT_EQ(
        digital::terminals(board, {.cableOn = false, .driver = digital::kPortA, .pattern = 0x02})
            .level,
        0x0002);
}

digital::Readings simReadings(const sim::Faults &faults, bool pullUp, int driver) {
    digital::Readings read{};
    for (std::size_t p = 0; p < digital::kPatterns; ++p) {
        const SimSeen seen = simulate(
            faults, pullUp, {.cableOn = true, .driver = driver, .pattern = digital::kDriven[p]});
        read[p] = driver == digital::kPortA ? seen.b : seen.a;
    }
    return read;
}

// Every single fault, both pulls: the boards the diagnosis's explanations
// may be hold the planted board, each gives the readings, and none is there
// twice.
TEST(BoardModel, ExplanationsMultipliedOutHoldThePlantedBoard) {
    for (const Planted &p : singleFaults()) {
        sim::Faults faults;
        ASSERT_TRUE(simFaults({p.item}, faults));
        for (const bool pullUp : {false, true}) {
            SCOPED_TRACE(p.item + (pullUp ? " up" : " down"));
            const digital::Diagnosis d = digital::diagnose(
                simReadings(faults, pullUp, digital::kPortA),
                simReadings(faults, pullUp, digital::kPortB), simIdle(faults, pullUp));
            std::vector<Board> boards;
            for (int e = 0; e < d.alternativeCount; ++e) {
                std::array<digital::Pictured, 64> out{};
                const int n = digital::boardsOf(d.alternatives[static_cast<std::size_t>(e)], d,
                                                {true, true, false}, out.data(), 64);
                ASSERT_LE(n, 64);
                for (int i = 0; i < n; ++i) {
                    boards.push_back(out[static_cast<std::size_t>(i)].board);
                }
            }
            const Board planted{.faults = p.faults,
                                .pull = pullUp ? digital::Pull::High : digital::Pull::Low};
            int found = 0;
            for (const Board &b : boards) {
                EXPECT_TRUE(digital::givesReadings(b, d));
                found += b == planted ? 1 : 0;
            }
            EXPECT_EQ(found, 1);
        }
    }
}

}  // namespace
