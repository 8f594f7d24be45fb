// The digital check's diagnosis: the patterns to drive, and the faults that
// the readings show, named at the level of the loopback cable's wires. Pure
// code: no I/O, no heap.
//
// Wire n joins line n of port A to line n of port B. Each wire has its own
// 5-bit code with exactly two 1s; pattern k (k = 0..4) drives wire n high
// when bit k of its code is set. With all-low and all-high that makes seven
// patterns a direction. A good wire reads its own code; a stuck or undriven
// wire reads a constant; a crossed wire reads another wire's code; shorted
// wires read a mix that is no code.
#ifndef BOARD_CHECK_DIAGNOSIS_H
#define BOARD_CHECK_DIAGNOSIS_H

#include <array>
#include <cstdint>

namespace digital {

constexpr int kWires = 8;
constexpr int kPatterns = 7;
constexpr int kMaxFaults = 2 * kWires + 2;

// The bytes to drive, in the order they are driven: all-low, the five code
// bits, all-high.
extern const std::array<std::uint8_t, kPatterns> kDriven;

// What the reading port read for each of the kDriven patterns, in order.
using Readings = std::array<std::uint8_t, kPatterns>;

// Which way a fault shows: in both directions, or only when A drives (and B
// reads), or only when B drives (and A reads).
enum class Direction { Both, AToB, BToA };

enum class Kind {
    StuckLow,    // one wire reads low whatever is driven
    StuckHigh,   // one wire reads high whatever is driven
    Short,       // two or more wires shorted together
    Swap,        // two wires crossed
    Crossed,     // three or more wires crossed in one cycle
    Unexplained  // no single fault explains what these wires read
};

struct Fault {
    Kind kind = Kind::Unexplained;
    Direction direction = Direction::Both;
    int wireCount = 0;
    // Ascending. For Swap and Crossed, A's line wires[i] reaches B's line
    // to[i]; the same mapping in either direction.
    std::array<int, kWires> wires{};
    std::array<int, kWires> to{};
    // Unexplained only: what each direction read (all zero for a direction
    // in which it did not show).
    Readings readAToB{};
    Readings readBToA{};
};

struct Diagnosis {
    int faultCount = 0;
    std::array<Fault, kMaxFaults> faults{};
    // Every wire read the same undriven level, low or high, whatever was
    // driven, in both directions: no cable, or the board does not drive.
    bool nothingDriven = false;
};

// Turns the readings of both directions into faults: none when every wire
// read back its own code, all-low and all-high.
Diagnosis diagnose(const Readings &aToB, const Readings &bToA);

// The readings of a good cable, for tests and for reports.
Readings goodReadings();

}  // namespace digital

#endif  // BOARD_CHECK_DIAGNOSIS_H
