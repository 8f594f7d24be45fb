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
//
// The diagnosis searches a model of the board for the smallest sets of
// faults, one and then two, then the wires that read wrong in groups of up
// to three faults each, whose readings worked out on the model are exactly
// the readings taken. A permuted cable (a swap, wires crossed in a
// cycle, a reversed connector) is one fault however many wires it moves.
#ifndef BOARD_CHECK_DIAGNOSIS_H
#define BOARD_CHECK_DIAGNOSIS_H

#include <array>
#include <compare>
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

// What both ports read with nothing driven, both being inputs: right after
// port A's last pattern, all-low (lowA, lowB), and right after port B's
// last, all-high (a, b). A line reads there the level its input reads
// undriven, or the level a stuck line or a dead input stage forces; a line
// that reads low after the low drive and high after the high one keeps its
// last drive: it floats, with no pull resistor.
struct Idle {
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    std::uint8_t lowA = 0;
    std::uint8_t lowB = 0;
    friend auto operator<=>(const Idle &, const Idle &) = default;
};

// What an undriven input reads, on the whole board, as the readings show it.
enum class Undriven { Unknown, Low, High };

// Which way a fault shows: in both directions, or only when A drives (and B
// reads), or only when B drives (and A reads). Cable faults show both ways;
// only a line's output or input stage shows one way.
enum class Direction { Both, AToB, BToA };

enum class Kind {
    // One wire reads one level: in both directions (a line stuck, or the
    // wire open), or one way (a line's output or input stage); `causes`
    // says which of those fit.
    StuckLow,
    StuckHigh,
    Short,     // two or more wires shorted together; `settle` says how they settle
    Swap,      // two wires crossed
    Crossed,   // three or more wires crossed in one cycle
    Reversed,  // the connector reversed: A's line n reaches B's line 7 - n, every wire
    // Named when the readings leave only this cause of a StuckLow/StuckHigh:
    Open,       // the wire is broken between its two lines
    NoDrive,    // a line's output stage is dead (the driving port's line; one way)
    ReadsLow,   // a line's input stage reads low whatever its wire carries (one way)
    ReadsHigh,  // the same, high
    // Whole ports, one fault for all eight wires:
    NothingDriven,  // every line reads `pattern` (0x00 or 0xFF) both ways: no cable, or no drive
    PortConstant,   // one way, the reading port reads `pattern` whatever is driven
    PortHeld,       // no cable, and B's lines held at `pattern`: A reads `otherPattern`
};

// The causes a StuckLow/StuckHigh (or whole-port) fault may have; bits of
// Fault::causes. Both ways: a line stuck at either end, or the wire open.
// One way: the driving line's output stage, or the reading line's input.
constexpr unsigned kLineAStuck = 1U << 0U;
constexpr unsigned kLineBStuck = 1U << 1U;
constexpr unsigned kWireOpen = 1U << 2U;
constexpr unsigned kOutputDead = 1U << 3U;  // the driving line (or port) drives nothing
constexpr unsigned kInputDead = 1U << 4U;   // the reading line (or port) reads a level of its own
constexpr unsigned kNoCable = 1U << 5U;     // NothingDriven, PortHeld: no cable joins the ports

// How a short's wires settle when their drivers disagree; bits of
// Fault::settle. kSettleWire: one wire's driver wins, `winners` says which.
constexpr unsigned kSettleLow = 1U << 0U;   // a low wins (AND)
constexpr unsigned kSettleHigh = 1U << 1U;  // a high wins (OR)
constexpr unsigned kSettleWire = 1U << 2U;

struct Fault {
    Kind kind = Kind::StuckLow;
    Direction direction = Direction::Both;
    int wireCount = 0;
    // Ascending. For Swap and Crossed, A's line wires[i] reaches B's line
    // to[i]; the same mapping in either direction. For the kinds of one wire
    // (StuckLow to ReadsHigh), to[0] is B's line at the wire's other end:
    // wires[0] unless the cable is crossed.
    std::array<int, kWires> wires{};
    std::array<int, kWires> to{};
    unsigned causes = 0;            // the k... cause bits that fit: one-wire and whole-port kinds
    unsigned settle = 0;            // Short: the kSettle... bits that fit
    std::uint8_t winners = 0;       // Short with kSettleWire: bit n, wire n's driver may win
    std::uint8_t pattern = 0;       // whole-port kinds: what the reading port reads
    std::uint8_t otherPattern = 0;  // PortHeld: what port A reads
    // Another fault of the same explanation is on one of this fault's
    // wires: what the wire reads comes from both, so its sentence names
    // the cause only.
    bool shared = false;
    // Its explanation's undriven level: once known, an open wire's cause
    // needs no word on the inputs it reads on.
    Undriven undriven = Undriven::Unknown;
    bool floating = false;  // its explanation has floating inputs
    friend bool operator==(const Fault &, const Fault &) = default;
};

// One explanation: every fault on the board, in report order (by first
// wire). A permuted cable is one fault of the search but one Swap or
// Crossed entry for each of its cycles; a reversed connector is one
// Reversed entry.
constexpr int kMaxExplanationFaults = 8;
struct Explanation {
    int faultCount = 0;
    std::array<Fault, kMaxExplanationFaults> faults{};
    Undriven undriven = Undriven::Unknown;  // what it takes an undriven input to read
};

enum class Outcome {
    Good,         // every wire read back its own code both ways: no alternative
    Explained,    // exactly one explanation fits: alternatives[0]
    Ambiguous,    // several fit, each listed whole (up to kMaxAlternatives)
    Unexplained,  // no set the search tries fits: misread() tells each line
};

constexpr int kMaxAlternatives = 8;

// Explanations that differ only on some wires are told wire group by wire
// group, when every explanation is one free choice per group: each group of
// wires they differ on is one ambiguous result with its choices, and the
// faults they all have are told plainly. A choice is the faults on its
// group's wires, in Diagnosis::choiceFaults.
constexpr int kMaxFaultGroups = 5;  // each has two choices or more, of 32 explanations at most
constexpr int kMaxChoiceFaults = 48;
struct Choice {
    int first = 0;  // in Diagnosis::choiceFaults
    int faultCount = 0;
};
struct FaultGroup {
    unsigned wires = 0;  // bit n: wire n, every wire its choices' faults are on
    int choiceCount = 0;
    std::array<Choice, kMaxAlternatives> choices{};
    bool moreChoices = false;  // it has more choices than are listed
};

// Which list an ambiguous result tells: a group's, or the explanations whole.
constexpr int kWholeBoard = -1;

struct Diagnosis {
    Outcome outcome = Outcome::Good;
    int alternativeCount = 0;
    std::array<Explanation, kMaxAlternatives> alternatives{};
    bool moreAlternatives = false;  // Ambiguous: the search cut the list, more may fit
    // The readings judged, as given, and the lines left out of them.
    Readings aToB{};
    Readings bToA{};
    Idle idle{};
    unsigned ignoredWires = 0;
    // The board's undriven level: the one every explanation has, or for a
    // good or unexplained board the one every line that read right read
    // undriven. Unknown when they differ, and when the inputs float.
    Undriven undriven = Undriven::Unknown;
    // Some line kept its last drive undriven: the inputs have no pull
    // resistors, and what they read undriven is left out where no fault
    // forces it.
    bool floating = false;
    // Ambiguous: the explanations told group by group (see FaultGroup); no
    // group when they are told whole, in `alternatives`: they are no free
    // choices, or the search cut their list.
    int certainCount = 0;
    std::array<Fault, kMaxExplanationFaults> certain{};
    int groupCount = 0;
    std::array<FaultGroup, kMaxFaultGroups> groups{};
    int choiceFaultCount = 0;
    std::array<Fault, kMaxChoiceFaults> choiceFaults{};
};

// Turns the readings of both directions and the undriven reads into a
// diagnosis. Bit n of `ignoredWires` leaves line n out (B's line n when A
// drives, A's when B drives): an explanation fits when it gives what every
// other line read, undriven too, with one undriven level for the board.
Diagnosis diagnose(const Readings &aToB, const Readings &bToA, const Idle &idle,
                   unsigned ignoredWires = 0);

// Tells an ambiguous diagnosis's whole list group by group where it can,
// and clears the groups where it cannot; for a list changed after
// diagnose(), such as what a guide's steps left of it.
void groupAlternatives(Diagnosis &d);

// The list an ambiguous result tells, `group` a group or kWholeBoard: how
// many it lists, each one's faults, and every wire they are on (bit n).
int choiceCount(const Diagnosis &d, int group);
Explanation choiceOf(const Diagnosis &d, int group, int index);
unsigned choiceWires(const Diagnosis &d, int group);
// The wires whose readings it tells: its group's, or all of the board's.
unsigned wiresTold(const Diagnosis &d, int group);

// The readings of a good cable, for tests and for reports.
Readings goodReadings();

// For an unexplained diagnosis, per line: bit p is set when the line read
// wrong at pattern p (kDriven[p]). `read`: what the reading port read; a
// line that read high where kDriven has low read high, and the reverse.
std::uint8_t misread(const Readings &read, int line);

}  // namespace digital

#endif  // BOARD_CHECK_DIAGNOSIS_H
