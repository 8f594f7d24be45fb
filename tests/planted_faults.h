// The single faults of the simulated board, each as the simulator's item
// and as the same fault on the guide's board model, and the simulator's own
// wiring run directly: the oracle of the model's and the guide's tests.
#ifndef PLANTED_FAULTS_H
#define PLANTED_FAULTS_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board_model.h"
#include "simboard_internal.h"

namespace planted {

using digital::BoardFaults;
using digital::State;

// One single fault: the simulator's item and the same fault on the model.
struct Planted {
    std::string item;
    BoardFaults faults;
};

inline void set(std::array<std::uint8_t, 2> &lines, int port, int line) {
    lines[static_cast<std::size_t>(port)] =
        static_cast<std::uint8_t>(lines[static_cast<std::size_t>(port)] | (1U << line));
}

inline std::vector<Planted> singleFaults() {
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
inline bool combine(const BoardFaults &first, const BoardFaults &second, BoardFaults &both) {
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

inline bool simFaults(const std::vector<std::string> &items, sim::Faults &faults) {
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

inline SimSeen simulate(const sim::Faults &faults, bool pullUp, const State &state) {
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

// Both ports read with nothing driven: with a pull, the same after a low
// drive as after a high one.
inline digital::Idle simIdle(const sim::Faults &faults, bool pullUp) {
    const SimSeen seen = simulate(faults, pullUp, {.cableOn = true, .driver = -1, .pattern = 0});
    return {.a = seen.a, .b = seen.b, .lowA = seen.a, .lowB = seen.b};
}

}  // namespace planted

#endif  // PLANTED_FAULTS_H
