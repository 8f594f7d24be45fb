// A board as one explanation of the diagnosis pictures it, made concrete:
// every cause multiplied out and one undriven level chosen. From it, the
// level a meter reads at each terminal and what each port reads, for a
// pattern driven on one port or none, with the cable on or off. Pure code:
// no I/O, no heap.
//
// Terminals are bits of a mask: A0..A7 are bits 0 to 7, B0..B7 bits 8 to
// 15. The cable joins A's line n to B's line reaches[n]; open wires, shorts
// and swaps are in the cable and go with it, shorts sitting at A's
// connector. A stuck line forces its node (a low first), a driven node
// takes the AND of its drivers unless a short settles otherwise, and a node
// that nothing drives reads the undriven level.
#ifndef BOARD_CHECK_BOARD_MODEL_H
#define BOARD_CHECK_BOARD_MODEL_H

#include <array>
#include <cstdint>

#include "diagnosis.h"

namespace digital {

// What an input reads with nothing driving its node. Float: its last level,
// which the model does not know.
enum class Pull { Low, High, Float };

// Two or more wires shorted together: `wires` by their A end, settling as
// one of the kSettle... bits; kSettleWire: wire `winner`'s driver wins.
struct Short {
    std::uint8_t wires = 0;
    unsigned settle = kSettleLow;
    int winner = 0;
    friend bool operator==(const Short &, const Short &) = default;
};

constexpr int kMaxShorts = 4;
constexpr int kPortA = 0;
constexpr int kPortB = 1;

// Masks of lines (index kPortA, kPortB) or of wires by their A end.
struct BoardFaults {
    std::array<std::uint8_t, kWires> reaches{0, 1, 2, 3, 4, 5, 6, 7};
    std::uint8_t open = 0;
    std::array<std::uint8_t, 2> stuckLow{};
    std::array<std::uint8_t, 2> stuckHigh{};
    std::array<std::uint8_t, 2> noDrive{};
    std::array<std::uint8_t, 2> readsLow{};
    std::array<std::uint8_t, 2> readsHigh{};
    int shortCount = 0;
    std::array<Short, kMaxShorts> shorts{};
    bool noCable = false;  // no cable joins the ports, on or off
    friend bool operator==(const BoardFaults &, const BoardFaults &) = default;
};

struct Board {
    BoardFaults faults;
    Pull pull = Pull::Low;
    friend bool operator==(const Board &, const Board &) = default;
};

// The board's state for one prediction: the cable on or off, and which port
// drives `pattern` (kPortA, kPortB) or -1 for both ports inputs.
struct State {
    bool cableOn = true;
    int driver = -1;
    std::uint8_t pattern = 0;
};

// Levels at terminals, and which of them the model knows (a floating node
// keeps a level it does not know).
struct Levels {
    std::uint16_t level = 0;
    std::uint16_t known = 0;
};

// The level at each terminal.
Levels terminals(const Board &board, const State &state);

// What both ports read: an input its lines through their input stages, the
// driving port its own latch. Bits as for terminals().
Levels portReads(const Board &board, const State &state);

// The terminals of the nodes where drivers fight: a driven line against a
// line stuck at the other level, or against a line driven the other way.
std::uint16_t fights(const Board &board, const State &state);

// The terminals joined to `terminal` (a bit number, 0..15).
std::uint16_t nodeOf(const Board &board, const State &state, int terminal);

// The terminal mask of port `port`'s line `line`.
std::uint16_t terminalBit(int port, int line);

// One board an explanation may be, with the choice it takes of each of the
// explanation's faults: the n-th of its causes, or for a short the n-th way
// of settling (low, high, then each winner).
struct Pictured {
    Board board;
    std::array<std::int8_t, kMaxExplanationFaults> choice{};
};

// `fault` narrowed to its choice `choice`: one cause, one way of settling.
Fault chosenFault(const Fault &fault, int choice);

// Every board that `explanation` may be, causes multiplied out and each
// undriven level in `pulls` tried, kept only when it gives `diagnosis`'s
// readings (with its ignored lines left out). Writes at most `capacity`
// into `out`; returns how many it found, which may be more.
int boardsOf(const Explanation &explanation, const Diagnosis &diagnosis,
             const std::array<bool, 3> &pulls, Pictured *out, int capacity);

// Whether `board` gives the readings `diagnosis` judged.
bool givesReadings(const Board &board, const Diagnosis &diagnosis);

}  // namespace digital

#endif  // BOARD_CHECK_BOARD_MODEL_H
