// The board model for one concrete board: the cable's nodes, then each
// node's level, then what the inputs make of it.
#include "board_model.h"

#include <bit>
#include <cstddef>

#include "bits.h"

namespace digital {

namespace {

// A terminal's number is both its index in Nodes and its bit in the masks stored there, so port
// B's line n is 8 + n.
constexpr int kTerminals = 2 * kWires;

using bits::bit;
using bits::has;

using Nodes = std::array<unsigned, kTerminals>;

// Each entry holds the mask of its whole node, so a join rewrites the entry of every member, not
// just p and q; otherwise a later join through another member would start from a stale mask.
// Joining 0x0101 and 0x0202 stores 0x0303 at terminals 0, 1, 8 and 9. Joining two terminals of one
// node changes nothing.
void join(Nodes &node, int p, int q) {
    const unsigned joined = node[static_cast<std::size_t>(p)] | node[static_cast<std::size_t>(q)];
    for (unsigned r = joined; r != 0; r &= r - 1) {
        node[static_cast<std::size_t>(std::countr_zero(r))] = joined;
    }
}

bool cableThere(const Board &board, const State &state) {
    return state.cableOn && !board.faults.noCable;
}

// Starts with each terminal as its own node, then merges along the wires and last across the
// shorts. The result is a partition: two entries are either equal or share no bit.
Nodes nodesOf(const Board &board, const State &state) {
    Nodes node{};
    for (int p = 0; p < kTerminals; ++p) {
        node[static_cast<std::size_t>(p)] = bit(p);
    }
    // With the cable off every terminal stays alone, so open wires, swaps and shorts have no
    // effect.
    if (!cableThere(board, state)) {
        return node;
    }
    const BoardFaults &f = board.faults;
    for (int n = 0; n < kWires; ++n) {
        if (!has(f.open, n)) {
            join(node, n, kWires + f.reaches[static_cast<std::size_t>(n)]);
        }
    }
    // Each short ties its lowest wire to the others at their A ends. Wires 0b00001101 join
    // terminals 0 and 2, then 0 and 3, and the B ends follow through the wires joined above. An
    // open wire brings only its A end into the short.
    for (int s = 0; s < f.shortCount; ++s) {
        const unsigned wires = f.shorts[static_cast<std::size_t>(s)].wires;
        const int first = std::countr_zero(wires);
        for (unsigned w = wires & (wires - 1); w != 0; w &= w - 1) {
            join(node, first, std::countr_zero(w));  // at A's connector
        }
    }
    return node;
}

// Packs the two port bytes in terminal order, A in bits 0 to 7 and B in bits 8 to 15.
unsigned wide(const std::array<std::uint8_t, 2> &lines) {
    return lines[kPortA] | (static_cast<unsigned>(lines[kPortB]) << static_cast<unsigned>(kWires));
}

// A driven node's level: the AND of its drivers, or as the short it holds
// settles.
bool drivenLevel(const Board &board, const State &state, unsigned points, unsigned drivers,
                 unsigned drivenLow) {
    const BoardFaults &f = board.faults;
    if (cableThere(board, state)) {
        for (int s = 0; s < f.shortCount; ++s) {
            const Short &sh = f.shorts[static_cast<std::size_t>(s)];
            // Shorts name wires by their A end, which are terminals 0 to 7, so the mask can be
            // tested against the node directly.
            if ((points & sh.wires) == 0) {
                continue;
            }
            // One high driver is enough here. With drivers 0x03 and drivenLow 0x02, terminal 0
            // still drives high and the node is high; the AND at the end would make it low.
            if (sh.settle == kSettleHigh) {
                return (drivers & ~drivenLow) != 0;
            }
            if (sh.settle == kSettleWire) {
                const int winner = state.driver == kPortA
                                       ? sh.winner
                                       : kWires + f.reaches[static_cast<std::size_t>(sh.winner)];
                // A winner whose output is dead is not among the drivers and decides nothing; the
                // search goes on and may end at the AND.
                if (has(drivers, winner)) {
                    return !has(drivenLow, winner);
                }
            }
        }
    }
    return (drivers & drivenLow) == 0;
}

}  // namespace

std::uint16_t terminalBit(int port, int line) {
    return static_cast<std::uint16_t>(bit(port * kWires + line));
}

// Settles each node once and writes the result to all its terminals. The order of the tests is the
// precedence: stuck low, stuck high, driven, then the undriven level.
Levels terminals(const Board &board, const State &state) {
    const BoardFaults &f = board.faults;
    const Nodes node = nodesOf(board, state);
    unsigned driven = 0;
    unsigned drivenLow = 0;
    if (state.driver == kPortA || state.driver == kPortB) {
        const auto shift = static_cast<unsigned>(state.driver * kWires);
        // Dead outputs drop out of the drivers, so their lines fall back to whatever else holds
        // the node. The 0xFF removes the upper bits that the complement sets.
        const unsigned points =
            ~static_cast<unsigned>(f.noDrive[static_cast<std::size_t>(state.driver)]) & 0xFFU;
        driven = points << shift;
        // Pattern 0x55 driven on B with no dead output gives driven 0xFF00 and drivenLow 0xAA00.
        drivenLow = (points & ~static_cast<unsigned>(state.pattern)) << shift;
    }
    const unsigned stuckLow = wide(f.stuckLow);
    const unsigned stuckHigh = wide(f.stuckHigh);
    Levels levels;
    unsigned seen = 0;
    for (int p = 0; p < kTerminals; ++p) {
        const unsigned points = node[static_cast<std::size_t>(p)];
        if (has(seen, p)) {
            continue;
        }
        // Marks the whole node as done, so its other terminals are skipped when the loop reaches
        // them.
        seen |= points;
        bool high = board.pull == Pull::High;
        // On a floating node the level bit is left 0 but carries no meaning; callers must mask
        // with known before comparing.
        bool known = board.pull != Pull::Float;
        if ((points & stuckLow) != 0) {
            high = false;
            known = true;
        } else if ((points & stuckHigh) != 0) {
            high = true;
            known = true;
        } else if ((points & driven) != 0) {
            high = drivenLevel(board, state, points, points & driven, drivenLow);
            known = true;
        }
        levels.level = static_cast<std::uint16_t>(levels.level | (high ? points : 0U));
        levels.known = static_cast<std::uint16_t>(levels.known | (known ? points : 0U));
    }
    return levels;
}

// Uses the same nodes and drivers as terminals(), but looks for opposing levels instead of
// settling them. With both ports as inputs there is no driver, so the answer is 0.
std::uint16_t fights(const Board &board, const State &state) {
    if (state.driver != kPortA && state.driver != kPortB) {
        return 0;
    }
    const BoardFaults &f = board.faults;
    const Nodes node = nodesOf(board, state);
    const auto shift = static_cast<unsigned>(state.driver * kWires);
    const unsigned points =
        ~static_cast<unsigned>(f.noDrive[static_cast<std::size_t>(state.driver)]) & 0xFFU;
    const unsigned drivenHigh = (points & state.pattern) << shift;
    const unsigned drivenLow = (points & ~static_cast<unsigned>(state.pattern)) << shift;
    const unsigned stuckLow = wide(f.stuckLow);
    const unsigned stuckHigh = wide(f.stuckHigh);
    unsigned fighting = 0;
    // A node of several terminals comes up once for each of them; that is harmless because its
    // mask is only ORed in.
    for (const unsigned joined : node) {
        const bool high = (joined & (drivenHigh | stuckHigh)) != 0;
        const bool low = (joined & (drivenLow | stuckLow)) != 0;
        // A driver must take part: two stuck lines at opposite levels joined by a short do not
        // count by themselves.
        const bool driven = (joined & (drivenHigh | drivenLow)) != 0;
        if (driven && high && low) {
            fighting |= joined;
        }
    }
    return static_cast<std::uint16_t>(fighting);
}

std::uint16_t nodeOf(const Board &board, const State &state, int terminal) {
    return static_cast<std::uint16_t>(nodesOf(board, state)[static_cast<std::size_t>(terminal)]);
}

// Layers three views: the node levels, then the input stages that read a fixed level, then the
// driving port's latch. Each layer overrides the one before, so the order matters.
Levels portReads(const Board &board, const State &state) {
    Levels read = terminals(board, state);
    const unsigned low = wide(board.faults.readsLow);
    const unsigned high = wide(board.faults.readsHigh);
    read.level = static_cast<std::uint16_t>((read.level & ~low) | high);
    // A line whose input stage is fixed has a known reading even when its node floats.
    read.known = static_cast<std::uint16_t>(read.known | low | high);
    if (state.driver == kPortA || state.driver == kPortB) {
        const auto shift = static_cast<unsigned>(state.driver * kWires);
        const unsigned mine = 0xFFU << shift;
        // The driving port gets its pattern back unchanged, so its own stuck lines and dead
        // outputs show only at the other port.
        read.level = static_cast<std::uint16_t>((read.level & ~mine) |
                                                (static_cast<unsigned>(state.pattern) << shift));
        read.known = static_cast<std::uint16_t>(read.known | mine);
    }
    return read;
}

// Replays each driven pattern in both directions and then the idle state, and rejects the board at
// the first difference. Only bits that are both known to the model and not ignored count.
bool givesReadings(const Board &board, const Diagnosis &diagnosis) {
    const unsigned judged = ~diagnosis.ignoredWires & 0xFFU;
    for (std::size_t p = 0; p < kPatterns; ++p) {
        const Levels ab =
            portReads(board, {.cableOn = true, .driver = kPortA, .pattern = kDriven[p]});
        const unsigned abKnown = (ab.known >> static_cast<unsigned>(kWires)) & judged;
        if ((((ab.level >> static_cast<unsigned>(kWires)) ^ diagnosis.aToB[p]) & abKnown) != 0) {
            return false;
        }
        const Levels ba =
            portReads(board, {.cableOn = true, .driver = kPortB, .pattern = kDriven[p]});
        const unsigned baKnown = ba.known & judged;
        if (((ba.level ^ diagnosis.bToA[p]) & baKnown & 0xFFU) != 0) {
            return false;
        }
    }
    // Both ports undriven, after a high drive and after a low one: a
    // floating line's level is the model's unknown, and left out.
    const Levels idle = portReads(board, {.cableOn = true, .driver = -1, .pattern = 0});
    const unsigned judgedBoth = judged | (judged << static_cast<unsigned>(kWires));
    const unsigned afterHigh = diagnosis.idle.a | (static_cast<unsigned>(diagnosis.idle.b) << 8U);
    const unsigned afterLow =
        diagnosis.idle.lowA | (static_cast<unsigned>(diagnosis.idle.lowB) << 8U);
    // The model has one idle level for both readings, so a line with a known level must match
    // after the high drive and after the low one. A line that changed between them fits only where
    // the model leaves it unknown.
    return ((idle.level ^ afterHigh) & idle.known & judgedBoth) == 0 &&
           ((idle.level ^ afterLow) & idle.known & judgedBoth) == 0;
}

namespace {

// ORs the line in, so several faults of one explanation can add up in the same mask.
void setLine(std::array<std::uint8_t, 2> &lines, int port, int line) {
    lines[static_cast<std::size_t>(port)] =
        static_cast<std::uint8_t>(lines[static_cast<std::size_t>(port)] | bit(line));
}

// The reading line's input stage reads `high` whatever its wire carries.
void readsAt(BoardFaults &b, int port, int line, bool high) {
    setLine(high ? b.readsHigh : b.readsLow, port, line);
}

// Counts from 0 at the lowest set bit and gives -1 when there are too few: for 0b10110, n = 1
// gives 2 and n = 3 gives -1. An empty mask stays empty while bits are dropped.
int nthBit(unsigned mask, int n) {
    for (int i = 0; i < n; ++i) {
        mask &= mask - 1;
    }
    return mask == 0 ? -1 : std::countr_zero(mask);
}

// Choice `i` of the concrete faults that `f` may be, applied to `b`; false
// when `f` has fewer choices.
bool choose(const Fault &f, int i, BoardFaults &b) {
    // A fault names its line by A's wire number and by B's line, which differ when the wire
    // arrives elsewhere. Each case below picks the one that belongs to the port it changes.
    const int wire = f.wires[0];
    const int lineB = f.to[0];
    const bool high = f.kind == Kind::StuckHigh || f.kind == Kind::ReadsHigh;
    const bool aToB = f.direction == Direction::AToB;
    switch (f.kind) {
        case Kind::StuckLow:
        case Kind::StuckHigh: {
            const int cause = nthBit(f.causes, i);
            if (cause < 0) {
                return false;
            }
            const unsigned c = bit(cause);
            if (c == kLineAStuck || c == kLineBStuck) {
                setLine(high ? b.stuckHigh : b.stuckLow, c == kLineAStuck ? kPortA : kPortB,
                        c == kLineAStuck ? wire : lineB);
            } else if (c == kWireOpen) {
                // The open wire sets no level itself. The far end then takes the undriven level,
                // and givesReadings() later drops the pulls that do not match.
                b.open = static_cast<std::uint8_t>(b.open | bit(wire));
            } else if (c == kOutputDead) {
                setLine(b.noDrive, aToB ? kPortA : kPortB, aToB ? wire : lineB);
            } else if (c == kInputDead) {
                // The dead input is at the reading end, opposite the driver: port B for A to B,
                // port A otherwise.
                readsAt(b, aToB ? kPortB : kPortA, aToB ? lineB : wire, high);
            } else {
                return false;
            }
            return true;
        }
        case Kind::Open:
            b.open = static_cast<std::uint8_t>(b.open | bit(wire));
            // This kind has a single choice. The board is changed even when the answer is false,
            // so the caller must discard it then.
            return i == 0;
        case Kind::NoDrive:
            setLine(b.noDrive, aToB ? kPortA : kPortB, aToB ? wire : lineB);
            return i == 0;
        case Kind::ReadsLow:
        case Kind::ReadsHigh:
            readsAt(b, aToB ? kPortB : kPortA, aToB ? lineB : wire, high);
            return i == 0;
        case Kind::Short: {
            // With all four slots in use the short has no choice at all, and the explanation
            // yields no board along this path.
            if (b.shortCount == kMaxShorts) {
                return false;
            }
            Short sh;
            for (int n = 0; n < f.wireCount; ++n) {
                sh.wires =
                    static_cast<std::uint8_t>(sh.wires | bit(f.wires[static_cast<std::size_t>(n)]));
            }
            // Choices run low, high, then one for each winner. With all three ways of settling
            // possible and winners 0b1001, choices 0 and 1 are low and high, 2 and 3 are wires 0
            // and 3, and 4 ends the list.
            const int plain = std::popcount(f.settle & (kSettleLow | kSettleHigh));
            if (i < plain) {
                // Comparing the bit's index with 0 relies on kSettleLow being bit 0.
                sh.settle = nthBit(f.settle & (kSettleLow | kSettleHigh), i) == 0 ? kSettleLow
                                                                                  : kSettleHigh;
            } else if ((f.settle & kSettleWire) != 0 && nthBit(f.winners, i - plain) >= 0) {
                sh.settle = kSettleWire;
                sh.winner = nthBit(f.winners, i - plain);
            } else {
                return false;
            }
            b.shorts[static_cast<std::size_t>(b.shortCount++)] = sh;
            return true;
        }
        case Kind::Swap:
        case Kind::Crossed:
        case Kind::Reversed:
            // Only the named wires are redirected; the rest keep what reaches held. Wires 2 and 3
            // with targets 3 and 2 set reaches[2] to 3 and reaches[3] to 2.
            for (int n = 0; n < f.wireCount; ++n) {
                b.reaches[static_cast<std::size_t>(f.wires[static_cast<std::size_t>(n)])] =
                    static_cast<std::uint8_t>(f.to[static_cast<std::size_t>(n)]);
            }
            return i == 0;
        case Kind::NothingDriven: {
            const int cause = nthBit(f.causes, i);
            if (cause < 0) {
                return false;
            }
            if (bit(cause) == kOutputDead) {
                b.noDrive = {0xFF, 0xFF};
            } else if (bit(cause) == kNoCable) {
                b.noCable = true;
            } else {
                return false;
            }
            return true;
        }
        case Kind::PortConstant: {
            const int cause = nthBit(f.causes, i);
            if (cause < 0) {
                return false;
            }
            if (bit(cause) == kOutputDead) {
                b.noDrive[aToB ? kPortA : kPortB] = 0xFF;
            } else if (bit(cause) == kInputDead) {
                const std::size_t reader = aToB ? kPortB : kPortA;
                // The two masks are complements, so all eight lines are fixed: pattern 0x0F gives
                // readsLow 0xF0, and the port reads 0x0F whatever is driven.
                b.readsHigh[reader] = f.pattern;
                b.readsLow[reader] = static_cast<std::uint8_t>(~f.pattern);
            } else {
                return false;
            }
            return true;
        }
        case Kind::PortHeld:
            return false;  // an outside driver on B: nothing the model pictures
    }
    return false;
}

// Carries what stays the same through the recursion, plus the running count. It holds references
// to the caller's arguments, so it must not outlive the boardsOf() call.
struct Expansion {
    const Explanation &explanation;
    const Diagnosis &diagnosis;
    const std::array<bool, 3> &pulls;
    Pictured *out;
    int capacity;
    int found = 0;
};

// Walks the choices depth first, one fault for each level of recursion, and tests a board once
// every fault has its choice. Two faults with 2 and 3 choices give 6 combinations, each tried with
// up to three undriven levels. The choice array is shared by all levels; at a full combination it
// holds the current path.
void expand(Expansion &x, int at, const BoardFaults &sofar,
            std::array<std::int8_t, kMaxExplanationFaults> &choice) {
    if (at == x.explanation.faultCount) {
        for (int p = 0; p < 3; ++p) {
            if (!x.pulls[static_cast<std::size_t>(p)]) {
                continue;
            }
            // The index into pulls is cast to Pull, so the array must follow that enum's order:
            // Low, High, Float.
            const Board board{.faults = sofar, .pull = static_cast<Pull>(p)};
            if (!givesReadings(board, x.diagnosis)) {
                continue;
            }
            bool seen = false;
            // Different choices can build the same board; the first one found keeps its place and
            // its choice. The capacity test keeps the search inside out once found has passed it.
            for (int i = 0; i < x.found && i < x.capacity && !seen; ++i) {
                seen = x.out[i].board == board;
            }
            if (!seen) {
                if (x.found < x.capacity) {
                    x.out[x.found] = {.board = board, .choice = choice};
                }
                // Counts on when out is full, so the caller can tell that boards were left out.
                ++x.found;
            }
        }
        return;
    }
    const Fault &f = x.explanation.faults[static_cast<std::size_t>(at)];
    for (int i = 0;; ++i) {
        // Each choice starts from a fresh copy, so neither an earlier choice nor a refused one
        // leaves marks on the next board.
        BoardFaults next = sofar;
        if (!choose(f, i, next)) {
            // The first refusal ends the list for this fault, so choose() must number its choices
            // without gaps.
            break;
        }
        choice[static_cast<std::size_t>(at)] = static_cast<std::int8_t>(i);
        expand(x, at + 1, next, choice);
    }
}

}  // namespace

// Must number the choices exactly as choose() does, since it turns the index stored in a Pictured
// back into the cause or settling it stood for. Kinds with a single choice come back unchanged.
Fault chosenFault(const Fault &fault, int choice) {
    Fault f = fault;
    switch (f.kind) {
        case Kind::StuckLow:
        case Kind::StuckHigh:
        case Kind::NothingDriven:
        case Kind::PortConstant: {
            const int cause = nthBit(f.causes, choice);
            // An index past the last cause leaves the causes as they were.
            f.causes = cause < 0 ? f.causes : bit(cause);
            break;
        }
        case Kind::Short: {
            const unsigned plainSettles = f.settle & (kSettleLow | kSettleHigh);
            const int plain = std::popcount(plainSettles);
            if (choice < plain) {
                f.settle = bit(nthBit(plainSettles, choice));
                // A short that settles plainly low or high has no winning wire, so the candidates
                // are cleared.
                f.winners = 0;
            } else if (nthBit(f.winners, choice - plain) >= 0) {
                f.settle = kSettleWire;
                f.winners = static_cast<std::uint8_t>(bit(nthBit(f.winners, choice - plain)));
            }
            break;
        }
        default:
            break;
    }
    return f;
}

// Starts from a board without faults, so an explanation with no faults tests the healthy board at
// each allowed level. With a capacity of 0 it only counts and does not touch out.
int boardsOf(const Explanation &explanation, const Diagnosis &diagnosis,
             const std::array<bool, 3> &pulls, Pictured *out, int capacity) {
    Expansion x{.explanation = explanation,
                .diagnosis = diagnosis,
                .pulls = pulls,
                .out = out,
                .capacity = capacity};
    std::array<std::int8_t, kMaxExplanationFaults> choice{};
    expand(x, 0, BoardFaults{}, choice);
    return x.found;
}

}  // namespace digital
