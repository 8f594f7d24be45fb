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
#include "simboard_internal.h"

namespace {

using digital::Board;
using digital::BoardFaults;
using digital::Levels;
using digital::State;

// One single fault: the simulator's item and the same fault on the model.
struct Planted {
    std::string item;
    BoardFaults faults;
};

void set(std::array<std::uint8_t, 2> &lines, int port, int line) {
    lines[static_cast<std::size_t>(port)] =
        static_cast<std::uint8_t>(lines[static_cast<std::size_t>(port)] | (1U << line));
}

std::vector<Planted> singleFaults() {
    std::vector<Planted> all;
    for (int port = 0; port < 2; ++port) {
        const std::string name = port == 0 ? "A" : "B";
        for (int n = 0; n < 8; ++n) {
            const std::string line = name + std::to_string(n);
            for (int level = 0; level < 2; ++level) {
                Planted stuck{.item = line + ":stuck=" + std::to_string(level), .faults = {}};
                set(level == 0 ? stuck.faults.stuckLow : stuck.faults.stuckHigh, port, n);
                all.push_back(stuck);
                Planted reads{.item = line + ":reads=" + std::to_string(level), .faults = {}};
                set(level == 0 ? reads.faults.readsLow : reads.faults.readsHigh, port, n);
                all.push_back(reads);
            }
            Planted dead{.item = line + ":no-drive", .faults = {}};
            set(dead.faults.noDrive, port, n);
            all.push_back(dead);
        }
    }
    for (int n = 0; n < 8; ++n) {
        Planted open{.item = "wire" + std::to_string(n) + ":open", .faults = {}};
        open.faults.open = static_cast<std::uint8_t>(1U << n);
        all.push_back(open);
        for (int m = n + 1; m < 8; ++m) {
            const std::string wires = "wire" + std::to_string(n) + "-" + std::to_string(m);
            Planted shorted{.item = wires + ":short", .faults = {}};
            shorted.faults.shortCount = 1;
            shorted.faults.shorts[0] = {.wires = static_cast<std::uint8_t>((1U << n) | (1U << m)),
                                        .settle = digital::kSettleLow,
                                        .winner = 0};
            all.push_back(shorted);
            Planted swapped{.item = wires + ":swap", .faults = {}};
            swapped.faults.reaches[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(m);
            swapped.faults.reaches[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(n);
            all.push_back(swapped);
        }
    }
    return all;
}

// Two faults on the model: the first's with the second's added.
bool combine(const BoardFaults &first, const BoardFaults &second, BoardFaults &both) {
    both = first;
    for (std::size_t p = 0; p < 2; ++p) {
        both.stuckLow[p] |= second.stuckLow[p];
        both.stuckHigh[p] |= second.stuckHigh[p];
        both.noDrive[p] |= second.noDrive[p];
        both.readsLow[p] |= second.readsLow[p];
        both.readsHigh[p] |= second.readsHigh[p];
    }
    both.open |= second.open;
    for (int s = 0; s < second.shortCount; ++s) {
        both.shorts[static_cast<std::size_t>(both.shortCount++)] =
            second.shorts[static_cast<std::size_t>(s)];
    }
    for (std::size_t n = 0; n < 8; ++n) {
        if (second.reaches[n] != n) {
            if (both.reaches[n] != n) {
                return false;
            }
            both.reaches[n] = second.reaches[n];
        }
    }
    return true;
}

bool simFaults(const std::vector<std::string> &items, sim::Faults &faults) {
    for (const std::string &item : items) {
        if (sim::parseFaultItem(item.c_str(), item.c_str() + item.size(), true, faults) !=
            nullptr) {
            return false;
        }
    }
    return true;
}

// The simulator's levels and reads for one state.
struct SimSeen {
    std::uint16_t levels;
    std::uint8_t a;
    std::uint8_t b;
};

SimSeen simulate(const sim::Faults &faults, bool pullUp, const State &state) {
    sim::Board board;
    board.settings.faults = faults;
    board.settings.pull = pullUp ? sim::Pull::Up : sim::Pull::Down;
    board.settings.cableOff = !state.cableOn;
    if (state.driver >= 0) {
        sim::Port &port = state.driver == digital::kPortA ? board.a : board.b;
        port.direction = sim::kOutput;
        port.latch = state.pattern;
    }
    sim::wireUp(board);
    return {.levels = board.levels,
            .a = sim::lines(board, sim::kPortA),
            .b = sim::lines(board, sim::kPortB)};
}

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

// Both ports read with nothing driven: with a pull, the same after a low
// drive as after a high one.
digital::Idle simIdle(const sim::Faults &faults, bool pullUp) {
    const SimSeen seen = simulate(faults, pullUp, {.cableOn = true, .driver = -1});
    return {.a = seen.a, .b = seen.b, .lowA = seen.a, .lowB = seen.b};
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
                std::array<Board, 64> out{};
                const int n = digital::boardsOf(d.alternatives[static_cast<std::size_t>(e)], d,
                                                {true, true, false}, out.data(), 64);
                ASSERT_LE(n, 64);
                boards.insert(boards.end(), out.begin(), out.begin() + n);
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
