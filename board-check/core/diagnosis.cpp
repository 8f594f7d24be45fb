// The digital diagnosis by search. Each read line's seven bits across the
// seven patterns are its word; a good line reads its own wire's: 0 at
// all-low, its code, 1 at all-high. A model of the board (points a0..a7 and
// b0..b7, the cable's nodes between them, and the faults on them) works out
// the words a set of faults would give; the search tries one fault, then
// two, and keeps every set whose words are exactly the words read.
//
// The search only tries faults that can reach the wires that read wrong,
// and two faults on wires apart from each other do not meet: such a pair
// fits when each one alone fits its own wires, with no working out.
#include "diagnosis.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <tuple>

#include "bits.h"

namespace digital {

namespace {

// Two 1s in five bits: no code lies inside another, so the AND or OR of
// several codes (a short) is never a code.
constexpr std::array<std::uint8_t, kWires> kCodes = {0x03, 0x05, 0x06, 0x09,
                                                     0x0A, 0x0C, 0x11, 0x12};
constexpr std::size_t kCodeBits = 5;

constexpr bool codesAreSound() {
    for (std::size_t n = 0; n < kWires; ++n) {
        if (std::popcount(kCodes[n]) != 2 || kCodes[n] >= (1U << kCodeBits)) {
            return false;
        }
        for (std::size_t m = 0; m < n; ++m) {
            if (kCodes[n] == kCodes[m]) {
                return false;
            }
        }
    }
    return true;
}
static_assert(codesAreSound(), "each wire needs its own two-of-five code");

constexpr std::array<std::uint8_t, kPatterns> makeDriven() noexcept {
    std::array<std::uint8_t, kPatterns> driven{};
    driven[0] = 0x00;
    for (std::size_t k = 0; k < kCodeBits; ++k) {
        unsigned pattern = 0;
        for (std::size_t n = 0; n < kWires; ++n) {
            if (((kCodes[n] >> k) & 1U) != 0) {
                pattern |= 1U << n;
            }
        }
        driven[k + 1] = static_cast<std::uint8_t>(pattern);
    }
    driven[kPatterns - 1] = 0xFF;
    return driven;
}

// Words: bit p is what a line read at pattern p; bit 7 what it read
// undriven after the low drive, bit 8 after the high drive.
using Word = std::uint16_t;
constexpr Word kLow = 0;
constexpr Word kPatternBits = (1U << static_cast<unsigned>(kPatterns)) - 1;
constexpr Word kIdleAfterLow = 1U << static_cast<unsigned>(kPatterns);
constexpr Word kIdleAfterHigh = kIdleAfterLow << 1U;
constexpr Word kIdleBits = kIdleAfterLow | kIdleAfterHigh;
constexpr Word kHigh = kPatternBits | kIdleBits;

constexpr Word codeWord(std::size_t line) {
    return static_cast<Word>((static_cast<unsigned>(kCodes[line]) << 1U) |
                             (1U << static_cast<unsigned>(kPatterns - 1)));
}

using Words = std::array<Word, kWires>;

Words wordsOf(const Readings &readings, std::uint8_t afterLow, std::uint8_t afterHigh) {
    Words words{};
    for (std::size_t line = 0; line < kWires; ++line) {
        unsigned word = 0;
        for (std::size_t p = 0; p < kPatterns; ++p) {
            word |= ((static_cast<unsigned>(readings[p]) >> line) & 1U) << p;
        }
        word |= ((static_cast<unsigned>(afterLow) >> line) & 1U) != 0 ? kIdleAfterLow : 0U;
        word |= ((static_cast<unsigned>(afterHigh) >> line) & 1U) != 0 ? kIdleAfterHigh : 0U;
        words[line] = static_cast<Word>(word);
    }
    return words;
}

using bits::bit;
using bits::has;

constexpr std::size_t kA = 0;
constexpr std::size_t kB = 1;
using Perm = std::array<std::uint8_t, kWires>;
constexpr Perm kStraight = {0, 1, 2, 3, 4, 5, 6, 7};

// A board as the search imagines it: the cable (a_n reaches b_perm[n]) and
// the faults on it. Masks are of lines, or of wires by their A end.
constexpr std::size_t kMaxShorts = kWires / 2;
struct Model {
    Perm perm = kStraight;
    Word pull = kLow;       // what an undriven input reads
    bool floating = false;  // no pull: an undriven input keeps a level of its own
    unsigned open = 0;
    std::array<unsigned, 2> stuckLow{};
    std::array<unsigned, 2> stuckHigh{};
    std::array<unsigned, 2> noDrive{};
    std::array<unsigned, 2> readsLow{};
    std::array<unsigned, 2> readsHigh{};
    std::array<unsigned, kMaxShorts> shortGroup{};
    std::array<unsigned, kMaxShorts> shortSettle{};
    std::array<std::size_t, kMaxShorts> shortWinner{};
    std::size_t shorts = 0;
    bool noCable = false;
    int heldB = -1;  // B's lines held from outside at this pattern
};

constexpr std::size_t kPoints = std::size_t{2} * kWires;

// The cable's nodes: for each point, the mask of the points it is joined to.
using Nodes = std::array<unsigned, kPoints>;

Nodes nodesOf(const Model &m) {
    Nodes node{};
    for (std::size_t p = 0; p < kPoints; ++p) {
        node[p] = bit(p);
    }
    for (std::size_t n = 0; n < kWires && !m.noCable; ++n) {
        if (!has(m.open, n)) {
            const std::size_t b = kWires + m.perm[n];
            node[n] = node[b] = bit(n) | bit(b);
        }
    }
    for (std::size_t s = 0; s < m.shorts; ++s) {
        unsigned joined = 0;
        for (unsigned g = m.shortGroup[s]; g != 0; g &= g - 1) {
            joined |= node[static_cast<std::size_t>(std::countr_zero(g))];  // at A's connector
        }
        for (unsigned q = joined; q != 0; q &= q - 1) {
            node[static_cast<std::size_t>(std::countr_zero(q))] = joined;
        }
    }
    return node;
}

// What one port's lines read, as a model gives it. On a floating board a
// line may leave bits open: what it reads undriven (`idleFree`), and, on a
// node that nothing drives, its patterns too, which read one level, either
// (`anyLevel`).
struct Seen {
    Words words{};
    unsigned idleFree = 0;
    unsigned anyLevel = 0;
};

// What the reading port's `lines` read while `driver` drives every
// pattern, and with nothing driven; the other lines are not worked out.
Seen simulate(const Model &m, const Nodes &node, std::size_t driver, unsigned lines = 0xFF) {
    const std::size_t reader = 1 - driver;
    const unsigned stuckLow = m.stuckLow[kA] | (m.stuckLow[kB] << kWires);
    const unsigned stuckHigh = m.stuckHigh[kA] | (m.stuckHigh[kB] << kWires);
    const unsigned driving = (~m.noDrive[driver] & 0xFFU) << (driver * kWires);
    const unsigned held = m.heldB >= 0 ? 0xFF00U : 0U;
    const unsigned heldHigh = m.heldB >= 0 ? static_cast<unsigned>(m.heldB) << kWires : 0U;
    Seen seen;
    unsigned judged = 0;
    for (std::size_t p = 0; p < kPoints; ++p) {
        const unsigned points = node[p];
        if (has(judged, p)) {
            continue;
        }
        judged |= points;
        const unsigned readers = (points >> (reader * kWires)) & 0xFFU;
        if ((readers & lines) == 0) {
            continue;
        }
        // Undriven, what the node holds: a stuck line's level, a held
        // line's, or the pull.
        Word idle = m.pull & kIdleBits;
        bool idleForced = true;
        if ((points & stuckLow) != 0) {
            idle = kLow;
        } else if ((points & stuckHigh) != 0) {
            idle = kIdleBits;
        } else if ((points & held) != 0) {
            idle = (points & held & ~heldHigh) == 0 ? kIdleBits : kLow;  // a low wins
        } else {
            idleForced = !m.floating;
        }
        Word level = m.pull & kPatternBits;
        bool anyLevel = false;
        const unsigned drivers = points & (driving | held);
        if ((points & stuckLow) != 0) {
            level = kLow;
        } else if ((points & stuckHigh) != 0) {
            level = kPatternBits;
        } else if (drivers != 0) {
            unsigned settle = kSettleLow;
            std::size_t winner = kPoints;
            for (std::size_t s = 0; s < m.shorts; ++s) {
                if ((points & m.shortGroup[s]) != 0) {
                    settle = m.shortSettle[s];
                    winner = driver == kA ? m.shortWinner[s] : kWires + m.perm[m.shortWinner[s]];
                }
            }
            unsigned all = kPatternBits;
            unsigned any = kLow;
            unsigned won = kPatternBits;
            for (unsigned q = drivers; q != 0; q &= q - 1) {
                const auto at = static_cast<std::size_t>(std::countr_zero(q));
                unsigned word = has(driving, at) ? codeWord(at % kWires) : kPatternBits;
                if (has(held, at)) {
                    word &= has(heldHigh, at) ? kPatternBits : kLow;
                }
                all &= word;
                any |= word;
                won = at == winner ? word : won;
            }
            const bool winnerDrives =
                settle == kSettleWire && winner < kPoints && has(drivers, winner);
            level = static_cast<Word>(winnerDrives ? won : settle == kSettleHigh ? any : all);
        } else {
            anyLevel = m.floating;
        }
        seen.idleFree |= idleForced ? 0U : readers;
        seen.anyLevel |= anyLevel ? readers : 0U;
        for (unsigned q = readers; q != 0; q &= q - 1) {
            seen.words[static_cast<std::size_t>(std::countr_zero(q))] =
                static_cast<Word>(level | idle);
        }
    }
    for (unsigned q = m.readsLow[reader] | m.readsHigh[reader]; q != 0; q &= q - 1) {
        const auto line = static_cast<std::size_t>(std::countr_zero(q));
        seen.words[line] = has(m.readsLow[reader], line) ? kLow : kHigh;
        seen.idleFree &= ~bit(line);
        seen.anyLevel &= ~bit(line);
    }
    return seen;
}

// Whether a line read what the model gives it.
bool gives(const Seen &seen, std::size_t line, Word read) {
    Word differ = read ^ seen.words[line];
    if (has(seen.idleFree, line)) {
        differ &= kPatternBits;
    }
    if (has(seen.anyLevel, line)) {
        const Word pattern = read & kPatternBits;
        differ = pattern == kLow || pattern == kPatternBits ? differ & kIdleBits : differ;
    }
    return differ == 0;
}

// The faults of the search, besides the cable's permutation.
enum class Type : std::uint8_t {
    LineStuck,     // `port`'s `line` forces its node to `level`
    NoDrive,       // `port`'s `line` drives nothing
    Reads,         // `port`'s `line` reads `level`
    Open,          // wire `line` joins nothing
    Short,         // wires `group` joined, settling as `settle` (`line`: the winner)
    PortNoDrive,   // `port` drives none of its lines
    PortReads,     // `port`'s lines read `pattern`
    BoardNoDrive,  // neither port drives
    NoCable,       // no cable
    HeldB,         // no cable, B's lines held at `pattern`
};

struct Candidate {
    Type type = Type::LineStuck;
    std::size_t port = 0;
    std::uint8_t line = 0;
    std::uint8_t level = 0;
    std::uint8_t pattern = 0;
    unsigned group = 0;
    unsigned settle = 0;
    unsigned reach = 0;  // the wires whose words it can change
    unsigned miss = 0;   // alone on the cable: the wires that read other than what was read
    bool usesPull = false;
};

bool isWholePort(Type type) { return type >= Type::PortNoDrive; }

void apply(const Candidate &c, Model &m) {
    const unsigned line = bit(c.line);
    switch (c.type) {
        case Type::LineStuck:
            (c.level == 0 ? m.stuckLow : m.stuckHigh)[c.port] |= line;
            break;
        case Type::NoDrive:
            m.noDrive[c.port] |= line;
            break;
        case Type::Reads:
            (c.level == 0 ? m.readsLow : m.readsHigh)[c.port] |= line;
            break;
        case Type::Open:
            m.open |= line;
            break;
        case Type::Short:
            m.shortGroup[m.shorts] = c.group;
            m.shortSettle[m.shorts] = c.settle;
            m.shortWinner[m.shorts] = c.line;
            ++m.shorts;
            break;
        case Type::PortNoDrive:
            m.noDrive[c.port] = 0xFF;
            break;
        case Type::PortReads:
            m.readsHigh[c.port] = c.pattern;
            m.readsLow[c.port] = ~static_cast<unsigned>(c.pattern) & 0xFFU;
            break;
        case Type::BoardNoDrive:
            m.noDrive = {0xFF, 0xFF};
            break;
        case Type::NoCable:
            m.noCable = true;
            break;
        case Type::HeldB:
            m.noCable = true;
            m.heldB = c.pattern;
            break;
    }
}

// Bounds that keep the search small whatever was read. The candidates
// always fit: eleven faults of a wire's lines for each wire, every way of
// settling for each of the groups of shorted wires tried, and the whole
// ports'.
constexpr std::size_t kMaxGroups = 64;
constexpr std::size_t kMaxCandidates = std::size_t{11} * kWires + kMaxGroups * (2 + kWires) + 8;
constexpr std::size_t kMaxPerms = 32;
constexpr std::size_t kMaxFits = 128;
constexpr std::size_t kMaxKept = 32;
constexpr std::size_t kMaxFitFaults = kMaxExplanationFaults;

// One set of faults that fits, as the search found it.
struct Fit {
    Perm perm = kStraight;
    Word pull = kLow;
    bool floating = false;
    std::size_t count = 0;
    std::array<Candidate, kMaxFitFaults> faults{};
};

struct Kept {
    std::array<Explanation, kMaxKept> list{};
    std::size_t count = 0;
    bool more = false;
};

struct Search {
    Words readAB{};        // B's line r, while A drives
    Words readBA{};        // A's line n, while B drives
    unsigned ignored = 0;  // lines whose words are left out
    std::array<Fit, kMaxFits> fits{};
    std::size_t fitCount = 0;
    bool more = false;
    // Explanations of groups whose every choice of one fit a group would
    // not fit in `fits`: each group's fits named on their own, and every
    // choice of one of those a group.
    Kept grouped{};
};

// The wires of `wires`, by their A end, that read other than the search
// read. A fault changes only the wires it reaches: the others need no
// working out.
unsigned missOf(const Search &s, const Model &m, unsigned wires = 0xFF) {
    unsigned linesB = 0;
    for (unsigned q = wires; q != 0; q &= q - 1) {
        linesB |= bit(m.perm[static_cast<std::size_t>(std::countr_zero(q))]);
    }
    const Nodes nodes = nodesOf(m);
    const Seen ab = simulate(m, nodes, kA, linesB);
    const Seen ba = simulate(m, nodes, kB, wires);
    unsigned miss = 0;
    for (unsigned q = wires; q != 0; q &= q - 1) {
        const auto n = static_cast<std::size_t>(std::countr_zero(q));
        const std::size_t r = m.perm[n];
        if ((!has(s.ignored, r) && !gives(ab, r, s.readAB[r])) ||
            (!has(s.ignored, n) && !gives(ba, n, s.readBA[n]))) {
            miss |= bit(n);
        }
    }
    return miss;
}

// Whether the model gives every line what it read: one way first, and the
// other only when that way fits.
bool fitsAll(const Search &s, const Model &m) {
    const Nodes nodes = nodesOf(m);
    const Seen ab = simulate(m, nodes, kA);
    for (std::size_t r = 0; r < kWires; ++r) {
        if (!has(s.ignored, r) && !gives(ab, r, s.readAB[r])) {
            return false;
        }
    }
    const Seen ba = simulate(m, nodes, kB);
    for (std::size_t n = 0; n < kWires; ++n) {
        if (!has(s.ignored, n) && !gives(ba, n, s.readBA[n])) {
            return false;
        }
    }
    return true;
}

std::size_t wireOfB(const Perm &perm, std::size_t line) {
    return static_cast<std::size_t>(std::find(perm.begin(), perm.end(), line) - perm.begin());
}

// -- Naming: from the model's faults to the report's. --

Fault oneWire(Kind kind, Direction direction, std::size_t wire, const Perm &perm, unsigned causes) {
    Fault f;
    f.kind = kind;
    f.direction = direction;
    f.wireCount = 1;
    f.wires[0] = static_cast<int>(wire);
    f.to[0] = perm[wire];
    f.causes = causes;
    return f;
}

Fault wholePort(Kind kind, Direction direction, std::uint8_t pattern, unsigned causes) {
    Fault f;
    f.kind = kind;
    f.direction = direction;
    f.wireCount = kWires;
    for (std::size_t n = 0; n < kWires; ++n) {
        f.wires[n] = static_cast<int>(n);
        f.to[n] = static_cast<int>(n);
    }
    f.pattern = pattern;
    f.causes = causes;
    return f;
}

Kind stuckAt(unsigned level) { return level == 0 ? Kind::StuckLow : Kind::StuckHigh; }

// What the lines of a port read when every pattern read one level: bit n,
// line n read high.
std::uint8_t levelsRead(const Words &words) {
    unsigned pattern = 0;
    for (std::size_t n = 0; n < kWires; ++n) {
        pattern |= (words[n] & 1U) << n;
    }
    return static_cast<std::uint8_t>(pattern);
}

// The level that undriven points read in a fit: the pull, or on a floating
// board what the line read.
unsigned undrivenLevel(const Fit &fit, const Words &read, std::size_t line) {
    return fit.floating ? read[line] & 1U : (fit.pull == kLow ? 0U : 1U);
}

Fault named(const Candidate &c, const Fit &fit, const Search &s) {
    const Perm &perm = fit.perm;
    const std::uint8_t pulled = fit.pull == kLow ? 0x00 : 0xFF;
    const std::uint8_t readB = fit.floating ? levelsRead(s.readAB) : pulled;
    const std::uint8_t readA = fit.floating ? levelsRead(s.readBA) : pulled;
    switch (c.type) {
        case Type::LineStuck: {
            const std::size_t wire = c.port == kA ? c.line : wireOfB(perm, c.line);
            return oneWire(stuckAt(c.level), Direction::Both, wire, perm,
                           c.port == kA ? kLineAStuck : kLineBStuck);
        }
        case Type::Open: {
            // Floating, its two ends may hold different levels: open, no more.
            const unsigned atB = undrivenLevel(fit, s.readAB, perm[c.line]);
            const unsigned atA = undrivenLevel(fit, s.readBA, c.line);
            const unsigned level = has(s.ignored, perm[c.line]) ? atA : atB;
            Fault f = oneWire(stuckAt(level), Direction::Both, c.line, perm, kWireOpen);
            const bool bothSeen = !has(s.ignored, perm[c.line]) && !has(s.ignored, c.line);
            f.kind = bothSeen && atA != atB ? Kind::Open : f.kind;
            return f;
        }
        case Type::NoDrive:
            return c.port == kA
                       ? oneWire(stuckAt(undrivenLevel(fit, s.readAB, perm[c.line])),
                                 Direction::AToB, c.line, perm, kOutputDead)
                       : oneWire(stuckAt(undrivenLevel(fit, s.readBA, wireOfB(perm, c.line))),
                                 Direction::BToA, wireOfB(perm, c.line), perm, kOutputDead);
        case Type::Reads:
            return c.port == kB
                       ? oneWire(stuckAt(c.level), Direction::AToB, wireOfB(perm, c.line), perm,
                                 kInputDead)
                       : oneWire(stuckAt(c.level), Direction::BToA, c.line, perm, kInputDead);
        case Type::Short: {
            Fault f;
            f.kind = Kind::Short;
            for (std::size_t n = 0; n < kWires; ++n) {
                if (has(c.group, n)) {
                    f.wires[static_cast<std::size_t>(f.wireCount++)] = static_cast<int>(n);
                }
            }
            f.settle = c.settle;
            f.winners = c.settle == kSettleWire ? static_cast<std::uint8_t>(bit(c.line)) : 0;
            return f;
        }
        case Type::PortNoDrive:
            return wholePort(Kind::PortConstant, c.port == kA ? Direction::AToB : Direction::BToA,
                             c.port == kA ? readB : readA, kOutputDead);
        case Type::PortReads:
            return wholePort(Kind::PortConstant, c.port == kB ? Direction::AToB : Direction::BToA,
                             c.pattern, kInputDead);
        case Type::BoardNoDrive:
        case Type::NoCable: {
            Fault f = wholePort(Kind::NothingDriven, Direction::Both, readB,
                                c.type == Type::NoCable ? kNoCable : kOutputDead);
            f.otherPattern = readA;
            return f;
        }
        case Type::HeldB: {
            Fault f = wholePort(Kind::PortHeld, Direction::Both, c.pattern, kNoCable);
            f.otherPattern = readA;
            return f;
        }
    }
    return {};
}

// The fields that tell two named faults apart; causes and settling are
// what is known of one.
auto identity(const Fault &f) {
    return std::tuple(f.wires[0], f.kind, f.wireCount, f.wires, f.to, f.direction, f.pattern,
                      f.otherPattern);
}

bool sameExplanation(const Explanation &a, const Explanation &b) {
    if (a.faultCount != b.faultCount) {
        return false;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(a.faultCount); ++i) {
        if (identity(a.faults[i]) != identity(b.faults[i])) {
            return false;
        }
    }
    return true;
}

bool before(const Explanation &a, const Explanation &b) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::min(a.faultCount, b.faultCount));
         ++i) {
        if (identity(a.faults[i]) != identity(b.faults[i])) {
            return identity(a.faults[i]) < identity(b.faults[i]);
        }
    }
    return a.faultCount < b.faultCount;
}

void addFault(Explanation &e, const Fault &f) {
    if (e.faultCount < kMaxExplanationFaults) {
        e.faults[static_cast<std::size_t>(e.faultCount++)] = f;
    }
}

constexpr Perm kReversed = {7, 6, 5, 4, 3, 2, 1, 0};

// The cable's permutation, one Swap or Crossed a cycle; a reversed
// connector, one fault of its own.
void addCycles(Explanation &e, const Perm &perm) {
    if (perm == kReversed) {
        Fault f;
        f.kind = Kind::Reversed;
        f.wireCount = kWires;
        for (std::size_t n = 0; n < kWires; ++n) {
            f.wires[n] = static_cast<int>(n);
            f.to[n] = perm[n];
        }
        addFault(e, f);
        return;
    }
    unsigned seen = 0;
    for (std::size_t n = 0; n < kWires; ++n) {
        if (perm[n] == n || has(seen, n)) {
            continue;
        }
        Fault f;
        // The cycle's wires, ascending.
        unsigned cycle = 0;
        for (std::size_t at = perm[n];; at = perm[at]) {
            cycle |= bit(at);
            if (at == n) {
                break;
            }
        }
        seen |= cycle;
        for (std::size_t w = 0; w < kWires; ++w) {
            if (has(cycle, w)) {
                f.wires[static_cast<std::size_t>(f.wireCount)] = static_cast<int>(w);
                f.to[static_cast<std::size_t>(f.wireCount)] = perm[w];
                ++f.wireCount;
            }
        }
        f.kind = f.wireCount == 2 ? Kind::Swap : Kind::Crossed;
        addFault(e, f);
    }
}

// Wires crossed among themselves inside a short are joined all the same:
// such a crossing changes nothing, and the cable without it fits as well.
bool crossesInsideShort(const Perm &perm, const Candidate *c) {
    if (c == nullptr || c->type != Type::Short) {
        return false;
    }
    unsigned seen = 0;
    for (std::size_t n = 0; n < kWires; ++n) {
        if (perm[n] == n || has(seen, n)) {
            continue;
        }
        unsigned cycle = 0;
        for (std::size_t at = n; !has(cycle, at); at = perm[at]) {
            cycle |= bit(at);
        }
        seen |= cycle;
        if ((cycle & ~c->group) == 0) {
            return true;
        }
    }
    return false;
}

// The entries a cable's permutation takes in an explanation: one a cycle,
// or one for a reversed connector.
std::size_t cableFaults(const Perm &perm) {
    if (perm == kReversed) {
        return 1;
    }
    std::size_t cycles = 0;
    unsigned seen = 0;
    for (std::size_t n = 0; n < kWires; ++n) {
        for (std::size_t at = n; perm[n] != n && !has(seen, at); at = perm[at]) {
            seen |= bit(at);
            cycles += at == n ? 1 : 0;
        }
    }
    return cycles;
}

// Notes a set of any number of faults that fits.
// A set of faults on a cable and pull, as a fit; false when one of them
// only crosses wires inside a short, which the cable without it gives too.
bool fitOf(const Model &base, const Candidate *const *set, std::size_t count, Fit &fit) {
    for (std::size_t i = 0; i < count; ++i) {
        if (crossesInsideShort(base.perm, set[i])) {
            return false;
        }
    }
    fit.count = 0;
    fit.perm = base.perm;
    fit.pull = base.pull;
    fit.floating = base.floating;
    for (std::size_t i = 0; i < count; ++i) {
        fit.faults[fit.count++] = *set[i];
    }
    return true;
}

void recordSet(Search &s, const Model &base, const Candidate *const *set, std::size_t count) {
    Fit fit;
    if (!fitOf(base, set, count, fit)) {
        return;
    }
    // An explanation holds at most so many entries: a longer one is cut.
    if (s.fitCount == kMaxFits || count + cableFaults(base.perm) > kMaxExplanationFaults) {
        s.more = true;
        return;
    }
    s.fits[s.fitCount++] = fit;
}

// Notes none, one or two faults that fit: `second` only with `first`.
void record(Search &s, const Model &base, const Candidate *first, const Candidate *second) {
    const std::array<const Candidate *, 2> set{first, second};
    const std::size_t count = first == nullptr ? 0 : second == nullptr ? 1 : 2;
    recordSet(s, base, set.data(), count);
}

// Every fault with its explanation's undriven level, in report order.
void finish(Explanation &e, bool floating) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(e.faultCount); ++i) {
        e.faults[i].undriven = e.undriven;
        e.faults[i].floating = floating;
    }
    const auto end = e.faults.begin() + e.faultCount;
    std::sort(e.faults.begin(), end,
              [](const Fault &a, const Fault &b) { return identity(a) < identity(b); });
}

// A fit named as the report names it, each fault with the one cause it has.
// What an undriven input reads under a pull, or on a floating board.
Undriven levelOf(bool floating, Word pull) {
    return floating ? Undriven::Unknown : pull == kLow ? Undriven::Low : Undriven::High;
}

Explanation explain(const Fit &fit, const Search &s) {
    Explanation e;
    e.undriven = levelOf(fit.floating, fit.pull);
    addCycles(e, fit.perm);
    for (std::size_t i = 0; i < fit.count; ++i) {
        addFault(e, named(fit.faults[i], fit, s));
    }
    finish(e, fit.floating);
    return e;
}

// Fits of more than one undriven level, named alike: the level is not known.
void unknownLevel(Explanation &e) {
    e.undriven = Undriven::Unknown;
    for (std::size_t i = 0; i < static_cast<std::size_t>(e.faultCount); ++i) {
        e.faults[i].undriven = Undriven::Unknown;
    }
}

// Adds an explanation, or widens the one the same in all but how shorts settle.
void keep(Kept &kept, const Explanation &e) {
    for (std::size_t k = 0; k < kept.count; ++k) {
        Explanation &seen = kept.list[k];
        bool same = sameExplanation(seen, e);
        for (std::size_t i = 0; same && i < static_cast<std::size_t>(e.faultCount); ++i) {
            same = seen.faults[i].causes == e.faults[i].causes;
        }
        if (same) {
            if (seen.undriven != e.undriven) {
                unknownLevel(seen);
            }
            for (std::size_t i = 0; i < static_cast<std::size_t>(e.faultCount); ++i) {
                seen.faults[i].settle |= e.faults[i].settle;
                seen.faults[i].winners |= e.faults[i].winners;
            }
            return;
        }
    }
    if (kept.count == kMaxKept) {
        kept.more = true;
        return;
    }
    kept.list[kept.count++] = e;
}

// One cause left: named as that cause.
void narrow(Fault &f) {
    if (f.kind != Kind::StuckLow && f.kind != Kind::StuckHigh) {
        return;
    }
    const bool low = f.kind == Kind::StuckLow;
    if (f.causes == kWireOpen) {
        f.kind = Kind::Open;
    } else if (f.causes == kOutputDead) {
        f.kind = Kind::NoDrive;
    } else if (f.causes == kInputDead) {
        f.kind = low ? Kind::ReadsLow : Kind::ReadsHigh;
    }
}

// The fits named alike, while their causes are split into explanations.
struct Alike {
    const std::array<Explanation, kMaxFits> *named = nullptr;
    std::array<std::size_t, kMaxExplanationFaults> causal{};  // the faults that have causes
    std::size_t causalCount = 0;
};

using Members = std::array<std::uint8_t, kMaxFits>;

// Whether the fits of `a` with `cause` at causal fault `depth` and those of
// `b` with `other` there have the same causes at every fault after it.
bool sameTails(const Alike &alike, const Members &members, std::size_t count, std::size_t depth,
               unsigned cause, unsigned other) {
    const auto &named = *alike.named;
    const auto causeOf = [&](std::size_t member, std::size_t d) {
        return named[members[member]].faults[alike.causal[d]].causes;
    };
    const auto tailIn = [&](std::size_t m, unsigned at) {
        for (std::size_t o = 0; o < count; ++o) {
            bool same = causeOf(o, depth) == at;
            for (std::size_t d = depth + 1; same && d < alike.causalCount; ++d) {
                same = causeOf(o, d) == causeOf(m, d);
            }
            if (same) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t m = 0; m < count; ++m) {
        if ((causeOf(m, depth) == cause && !tailIn(m, other)) ||
            (causeOf(m, depth) == other && !tailIn(m, cause))) {
            return false;
        }
    }
    return true;
}

// Splits the fits `members` by the cause of causal fault `depth`: causes
// whose fits go on alike, fault by fault, are one explanation's, so that
// every combination of the causes an explanation names is a fit.
void split(const Alike &alike, const Members &members, std::size_t count, std::size_t depth,
           Explanation e, Kept &kept) {
    const auto &named = *alike.named;
    if (depth == alike.causalCount) {
        for (std::size_t m = 0; m < count; ++m) {
            const Explanation &fit = named[members[m]];
            if (m == 0) {
                e.undriven = fit.undriven;
            } else if (e.undriven != fit.undriven) {
                unknownLevel(e);
            }
            for (std::size_t f = 0; f < static_cast<std::size_t>(e.faultCount); ++f) {
                e.faults[f].settle |= fit.faults[f].settle;
                e.faults[f].winners |= fit.faults[f].winners;
            }
        }
        for (std::size_t f = 0; f < static_cast<std::size_t>(e.faultCount); ++f) {
            e.faults[f].undriven = e.undriven;
        }
        keep(kept, e);
        return;
    }
    const std::size_t fault = alike.causal[depth];
    unsigned causes = 0;
    for (std::size_t m = 0; m < count; ++m) {
        causes |= named[members[m]].faults[fault].causes;
    }
    unsigned done = 0;
    for (unsigned q = causes; q != 0; q &= q - 1) {
        const unsigned cause = bit(std::countr_zero(q));
        if ((done & cause) != 0) {
            continue;
        }
        unsigned together = cause;
        for (unsigned r = q & (q - 1); r != 0; r &= r - 1) {
            const unsigned other = bit(std::countr_zero(r));
            if ((done & other) == 0 && sameTails(alike, members, count, depth, cause, other)) {
                together |= other;
            }
        }
        done |= together;
        Members mine{};
        std::size_t mineCount = 0;
        for (std::size_t m = 0; m < count; ++m) {
            if ((named[members[m]].faults[fault].causes & together) != 0) {
                mine[mineCount++] = members[m];
            }
        }
        Explanation part = e;
        part.faults[fault].causes = together;
        split(alike, mine, mineCount, depth + 1, part, kept);
    }
}

// Fits named alike become explanations whose every combination of causes
// fits: one when all do, otherwise as many as it takes, so that any cause
// a sentence names fits with any the others name.
Kept gather(const Search &s, const Fit *fits, std::size_t fitCount, bool more) {
    std::array<Explanation, kMaxFits> named{};
    for (std::size_t i = 0; i < fitCount; ++i) {
        named[i] = explain(fits[i], s);
    }
    Kept kept;
    kept.more = more;
    std::array<bool, kMaxFits> used{};
    for (std::size_t i = 0; i < fitCount; ++i) {
        if (used[i]) {
            continue;
        }
        Alike alike;
        alike.named = &named;
        for (std::size_t f = 0; f < static_cast<std::size_t>(named[i].faultCount); ++f) {
            if (named[i].faults[f].causes != 0) {
                alike.causal[alike.causalCount++] = f;
            }
        }
        Members members{};
        std::size_t count = 0;
        for (std::size_t j = i; j < fitCount; ++j) {
            if (!used[j] && sameExplanation(named[i], named[j])) {
                used[j] = true;
                members[count++] = static_cast<std::uint8_t>(j);
            }
        }
        Explanation e = named[i];
        for (std::size_t f = 0; f < static_cast<std::size_t>(e.faultCount); ++f) {
            e.faults[f].settle = 0;
            e.faults[f].winners = 0;
        }
        split(alike, members, count, 0, e, kept);
    }
    // Named by their one cause, two explanations may read alike.
    Kept narrowed;
    narrowed.more = kept.more;
    for (std::size_t k = 0; k < kept.count; ++k) {
        Explanation e = kept.list[k];
        for (std::size_t f = 0; f < static_cast<std::size_t>(e.faultCount); ++f) {
            narrow(e.faults[f]);
            if (e.faults[f].kind == Kind::NoDrive || e.faults[f].kind == Kind::Open) {
                e.faults[f].pattern = 0;
            }
        }
        keep(narrowed, e);
    }
    return narrowed;
}

// -- The candidates for one cable and pull. --

struct Candidates {
    std::array<Candidate, kMaxCandidates> list{};
    std::size_t count = 0;
    bool full = false;  // some were not tried: what fits may be more
};

void add(Candidates &cs, const Candidate &c) {
    if (cs.count < kMaxCandidates) {
        cs.list[cs.count++] = c;
    } else {
        cs.full = true;
    }
}

// The faults of one wire's lines. A dead input reads its level whatever
// else is wrong: one whose line read otherwise is no fault to try.
void addLineFaults(Candidates &cs, const Search &s, std::size_t wire, const Perm &perm) {
    for (std::size_t port : {kA, kB}) {
        const auto line = static_cast<std::uint8_t>(port == kA ? wire : perm[wire]);
        const Word read = port == kA ? s.readBA[line] : s.readAB[line];
        for (std::uint8_t level : {std::uint8_t{0}, std::uint8_t{1}}) {
            add(cs, {.type = Type::LineStuck,
                     .port = port,
                     .line = line,
                     .level = level,
                     .reach = bit(wire)});
            if (has(s.ignored, line) || read == (level == 0 ? kLow : kHigh)) {
                add(cs, {.type = Type::Reads,
                         .port = port,
                         .line = line,
                         .level = level,
                         .reach = bit(wire)});
            }
        }
        add(cs, {.type = Type::NoDrive,
                 .port = port,
                 .line = line,
                 .reach = bit(wire),
                 .usesPull = true});
    }
    add(cs, {.type = Type::Open,
             .line = static_cast<std::uint8_t>(wire),
             .reach = bit(wire),
             .usesPull = true});
}

void addShort(Candidates &cs, unsigned group, std::array<unsigned, kMaxGroups> &groups,
              std::size_t &groupCount) {
    if (std::popcount(group) < 2 ||
        std::find(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(groupCount),
                  group) != groups.begin() + static_cast<std::ptrdiff_t>(groupCount)) {
        return;
    }
    if (groupCount == groups.size()) {
        cs.full = true;
        return;
    }
    groups[groupCount++] = group;
    add(cs, {.type = Type::Short, .group = group, .settle = kSettleLow, .reach = group});
    add(cs, {.type = Type::Short, .group = group, .settle = kSettleHigh, .reach = group});
    for (std::size_t n = 0; n < kWires; ++n) {
        if (has(group, n)) {
            add(cs, {.type = Type::Short,
                     .line = static_cast<std::uint8_t>(n),
                     .group = group,
                     .settle = kSettleWire,
                     .reach = group});
        }
    }
}

// Shorted wires read alike: groups of wires that read the same word one
// way (or, `bothWays`, both), with one wire more or less for a second
// fault, or for the wire whose driver wins and so reads right.
void addShorts(Candidates &cs, const Search &s, const Perm &perm, unsigned wrong, bool pairs,
               bool bothWays = false) {
    std::array<unsigned, kMaxGroups> groups{};
    std::size_t groupCount = 0;
    for (std::size_t direction : {kA, kB}) {
        const auto wordOf = [&](std::size_t n) {
            return direction == kA ? s.readAB[perm[n]] : s.readBA[n];
        };
        unsigned classed = 0;
        for (std::size_t n = 0; n < kWires; ++n) {
            if (!has(wrong, n) || has(classed, n)) {
                continue;
            }
            unsigned alike = 0;
            for (std::size_t m = 0; m < kWires; ++m) {
                const bool otherWay =
                    !bothWays || (direction == kA ? s.readBA[m] == s.readBA[n]
                                                  : s.readAB[perm[m]] == s.readAB[perm[n]]);
                if (has(wrong, m) && wordOf(m) == wordOf(n) && otherWay) {
                    alike |= bit(m);
                }
            }
            classed |= alike;
            for (std::size_t e = 0; e < kWires; ++e) {
                const Word own = direction == kA ? codeWord(e) : codeWord(perm[e]);
                if (!has(wrong, e) && (wordOf(n) & kPatternBits) == own) {
                    addShort(cs, alike | bit(e), groups, groupCount);
                }
            }
            addShort(cs, alike, groups, groupCount);
            for (std::size_t x = 0; pairs && x < kWires; ++x) {
                if (has(wrong, x)) {
                    addShort(cs, alike ^ bit(x), groups, groupCount);
                }
            }
        }
    }
}

// Whole ports: a way that reads the same whatever is driven.
void addWholePorts(Candidates &cs, const Search &s) {
    const auto constant = [&s](const Words &words, std::uint8_t &pattern) {
        unsigned high = 0;
        for (std::size_t n = 0; n < kWires; ++n) {
            if (has(s.ignored, n)) {
                continue;
            }
            const Word patterns = words[n] & kPatternBits;
            if (patterns != kLow && patterns != kPatternBits) {
                return false;
            }
            high |= patterns == kPatternBits ? bit(n) : 0U;
        }
        pattern = static_cast<std::uint8_t>(high);
        return true;
    };
    std::uint8_t ab = 0;
    std::uint8_t ba = 0;
    const bool abConstant = constant(s.readAB, ab);
    const bool baConstant = constant(s.readBA, ba);
    const unsigned all = 0xFF;
    if (abConstant) {
        add(cs, {.type = Type::PortNoDrive, .port = kA, .reach = all, .usesPull = true});
        add(cs, {.type = Type::PortReads, .port = kB, .pattern = ab, .reach = all});
        add(cs, {.type = Type::HeldB, .port = kB, .pattern = ab, .reach = all, .usesPull = true});
    }
    if (baConstant) {
        add(cs, {.type = Type::PortNoDrive, .port = kB, .reach = all, .usesPull = true});
        add(cs, {.type = Type::PortReads, .port = kA, .pattern = ba, .reach = all});
    }
    if (abConstant && baConstant) {
        add(cs, {.type = Type::NoCable, .reach = all, .usesPull = true});
        add(cs, {.type = Type::BoardNoDrive, .reach = all, .usesPull = true});
    }
}

// Two faults a board can hold at once.
bool compatible(const Candidate &a, const Candidate &b) {
    if (a.type == Type::Short && b.type == Type::Short) {
        return (a.group & b.group) == 0;  // overlapping shorts are one short
    }
    if (a.type == b.type && a.port == b.port && a.line == b.line &&
        (a.type == Type::LineStuck || a.type == Type::Reads || a.type == Type::NoDrive ||
         a.type == Type::Open)) {
        return false;  // one line stuck or reading both ways, or the same fault twice
    }
    return !(isWholePort(a.type) && isWholePort(b.type) && a.type == b.type && a.port == b.port);
}

// A short's wires read what their node carries, each way, all alike; but
// a dead input reads its own level, and an open wire's end at B reads
// alone. On a floating board what they read undriven is left out, and so is
// a way in which nothing drives the node. Faults of whole ports change
// everything: nothing to compare.
bool othersAlike(const Search &s, const Model &base, const Candidate &shorted,
                 const Candidate *const *others, std::size_t count) {
    std::array<unsigned, 2> alone{};   // per driving port: the wires that read alone
    std::array<unsigned, 2> silent{};  // per driving port: the wires that drive nothing
    for (std::size_t i = 0; i < count; ++i) {
        const Candidate &c = *others[i];
        if (isWholePort(c.type)) {
            return true;
        }
        if (c.type == Type::Reads) {
            alone[1 - c.port] |= c.reach;
        } else if (c.type == Type::Open) {
            alone[kA] |= c.reach;
            silent[kB] |= c.reach;
        } else if (c.type == Type::NoDrive) {
            silent[c.port] |= c.reach;
        }
    }
    const Word mask = base.floating ? kPatternBits : kHigh;
    for (std::size_t driver : {kA, kB}) {
        if (base.floating && (shorted.group & ~silent[driver]) == 0) {
            continue;
        }
        bool seen = false;
        Word word = 0;
        for (unsigned q = shorted.group & ~alone[driver]; q != 0; q &= q - 1) {
            const auto n = static_cast<std::size_t>(std::countr_zero(q));
            const std::size_t line = driver == kA ? base.perm[n] : n;
            if (has(s.ignored, line)) {
                continue;
            }
            const Word read = (driver == kA ? s.readAB[line] : s.readBA[line]) & mask;
            if (seen && read != word) {
                return false;
            }
            seen = true;
            word = read;
        }
    }
    return true;
}

// What must hold before two faults on a wire they share are worked out.
bool mayMeet(const Search &s, const Model &base, const Candidate &a, const Candidate &b) {
    const Candidate *other = &b;
    if (a.type == Type::Short) {
        return othersAlike(s, base, a, &other, 1);
    }
    other = &a;
    return b.type != Type::Short || othersAlike(s, base, b, &other, 1);
}

// One cable and pull: the sets of `size` faults (counting a crossed cable
// as one) that fit.
void searchCable(Search &s, const Model &base, int size) {
    const Perm &perm = base.perm;
    const bool crossed = perm != kStraight;
    const unsigned wrong = missOf(s, base);
    const int more = size - (crossed ? 1 : 0);  // faults besides the cable's
    if (more == 0) {
        if (wrong == 0) {
            record(s, base, nullptr, nullptr);
        }
        return;
    }
    if (wrong == 0) {
        return;  // the cable alone fits: no smallest set has more
    }

    Candidates cs;
    for (std::size_t n = 0; n < kWires; ++n) {
        if (has(wrong, n)) {
            addLineFaults(cs, s, n, perm);
        }
    }
    addShorts(cs, s, perm, wrong, more == 2);
    addWholePorts(cs, s);

    for (std::size_t i = 0; i < cs.count; ++i) {
        Candidate &c = cs.list[i];
        // Held at the undriven level is no different from not held.
        const bool heldUndriven = c.type == Type::HeldB && !base.floating &&
                                  c.pattern == (base.pull == kLow ? 0x00 : 0xFF);
        if (heldUndriven || (more == 1 && (c.reach & wrong) != wrong)) {
            c.miss = ~0U;
            c.reach = heldUndriven ? 0 : c.reach;
            continue;
        }
        Model m = base;
        apply(c, m);
        c.miss = missOf(s, m, c.reach);
        if (more == 1 && c.miss == 0) {
            record(s, base, &c, nullptr);
        }
    }
    const std::size_t found = s.fitCount;
    if (more == 1) {
        s.more = s.more || (cs.full && found > 0);
        return;
    }
    for (std::size_t i = 0; i < cs.count; ++i) {
        const Candidate &a = cs.list[i];
        if ((a.reach & wrong) == 0) {
            continue;
        }
        for (std::size_t j = i + 1; j < cs.count; ++j) {
            const Candidate &b = cs.list[j];
            if (((a.reach | b.reach) & wrong) != wrong || (b.reach & wrong) == 0 ||
                !compatible(a, b)) {
                continue;
            }
            bool fits = false;
            if ((a.reach & b.reach) == 0) {
                // Apart: each must give what its own wires read.
                fits = (a.miss & a.reach) == 0 && (b.miss & b.reach) == 0;
            } else {
                Model m = base;
                apply(a, m);
                apply(b, m);
                fits = mayMeet(s, base, a, b) && fitsAll(s, m);
            }
            if (fits) {
                record(s, base, &a, &b);
            }
        }
    }
    s.more = s.more || (cs.full && s.fitCount > 0);
}

// -- More faults at once: the wires that read wrong in groups. --

// Wires share a group when one fault the search tries could change them
// both; faults of different groups never meet, so each group is explained
// on its own, by the fewest faults (up to three) that give what its wires
// read, and the board's explanations are every choice of one per group.
constexpr std::size_t kMaxGroupFaults = 3;
constexpr std::size_t kMaxGroupFits = 128;

struct GroupFit {
    std::size_t count = 0;
    std::array<std::uint16_t, kMaxGroupFaults> at{};
};

struct Group {
    unsigned wires = 0;  // every wire its faults can reach
    unsigned wrong = 0;
    std::size_t size = 0;  // the faults each of its fits has
    std::size_t fitCount = 0;
    std::array<GroupFit, kMaxGroupFits> fits{};
    bool more = false;
};

// Whether faults whose reaches meet give, together, what their wires read
// on `base`. A short's other wires read alike, whatever the faults beside
// it do to the wires they reach.
bool partFits(const Search &s, const Model &base, const Candidates &cs, const GroupFit &set) {
    Model m = base;
    unsigned reach = 0;
    for (std::size_t i = 0; i < set.count; ++i) {
        apply(cs.list[set.at[i]], m);
        reach |= cs.list[set.at[i]].reach;
    }
    for (std::size_t i = 0; i < set.count; ++i) {
        const Candidate &c = cs.list[set.at[i]];
        if (c.type != Type::Short) {
            continue;
        }
        std::array<const Candidate *, kMaxGroupFaults> others{};
        std::size_t count = 0;
        for (std::size_t j = 0; j < set.count; ++j) {
            if (j != i) {
                others[count++] = &cs.list[set.at[j]];
            }
        }
        if (!othersAlike(s, base, c, others.data(), count)) {
            return false;
        }
    }
    return missOf(s, m, reach) == 0;
}

// The fewest faults that explain one group, and every set of that many.
// Faults whose reaches do not meet are judged apart, each on its own
// wires: a fault apart from the others must fit alone.
void explainGroup(const Search &s, const Model &base, const Candidates &cs,
                  const std::array<std::uint16_t, kMaxCandidates> &mine, std::size_t count,
                  Group &g) {
    const auto note = [&g](const GroupFit &set) {
        if (g.fitCount == kMaxGroupFits) {
            g.more = true;
        } else {
            g.fits[g.fitCount++] = set;
        }
    };
    const auto at = [&](std::size_t i) -> const Candidate & { return cs.list[mine[i]]; };
    const auto alone = [&](std::size_t i) { return (at(i).miss & at(i).reach) == 0; };
    const auto meet = [&](std::size_t i, std::size_t j) {
        return (at(i).reach & at(j).reach) != 0;
    };
    const auto together = [&](std::size_t i, std::size_t j) { return compatible(at(i), at(j)); };
    // Two faults whose reaches meet, worked out once, for the pairs and for
    // every third fault apart from them.
    constexpr std::size_t kKnown = 128;
    std::array<std::array<std::uint64_t, 2>, kKnown> known{};
    std::array<std::array<std::uint64_t, 2>, kKnown> pairFit{};
    const auto pairFits = [&](std::size_t i, std::size_t j) {
        const GroupFit set{2, {mine[i], mine[j]}};
        if (j >= kKnown) {
            return partFits(s, base, cs, set);
        }
        const std::size_t word = j / 64;
        const std::uint64_t flag = std::uint64_t{1} << (j % 64);
        if ((known[i][word] & flag) == 0) {
            known[i][word] |= flag;
            pairFit[i][word] |= partFits(s, base, cs, set) ? flag : 0;
        }
        return (pairFit[i][word] & flag) != 0;
    };
    // The most wires that read wrong one fault reaches: n faults reach at
    // most n times as many.
    int widest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        widest = std::max(widest, std::popcount(at(i).reach & g.wrong));
    }
    const auto reachable = [widest](unsigned left, int faults) {
        return std::popcount(left) <= faults * widest;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if ((at(i).reach & g.wrong) == g.wrong && alone(i)) {
            note({1, {mine[i]}});
        }
    }
    if (g.fitCount > 0) {
        g.size = 1;
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned left = g.wrong & ~at(i).reach;
        if (!reachable(left, 1)) {
            continue;
        }
        for (std::size_t j = i + 1; j < count; ++j) {
            if ((at(j).reach & left) == left && together(i, j) &&
                (meet(i, j) ? pairFits(i, j) : alone(i) && alone(j))) {
                note({2, {mine[i], mine[j]}});
            }
        }
    }
    if (g.fitCount > 0) {
        g.size = 2;
        return;
    }
    const auto threeFit = [&](std::size_t i, std::size_t j, std::size_t k) {
        const bool ij = meet(i, j);
        const bool ik = meet(i, k);
        const bool jk = meet(j, k);
        const int meetings = (ij ? 1 : 0) + (ik ? 1 : 0) + (jk ? 1 : 0);
        if (meetings == 0) {
            return alone(i) && alone(j) && alone(k);
        }
        if (meetings == 1) {
            return ij   ? alone(k) && pairFits(i, j)
                   : ik ? alone(j) && pairFits(i, k)
                        : alone(i) && pairFits(j, k);
        }
        return partFits(s, base, cs, {3, {mine[i], mine[j], mine[k]}});
    };
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned leftOfOne = g.wrong & ~at(i).reach;
        if (!reachable(leftOfOne, 2)) {
            continue;
        }
        for (std::size_t j = i + 1; j < count; ++j) {
            // What the third must reach.
            const unsigned left = leftOfOne & ~at(j).reach;
            if (!together(i, j) || !reachable(left, 1)) {
                continue;
            }
            for (std::size_t k = j + 1; k < count; ++k) {
                if ((at(k).reach & left) == left && together(i, k) && together(j, k) &&
                    threeFit(i, j, k)) {
                    note({3, {mine[i], mine[j], mine[k]}});
                }
            }
        }
    }
    g.size = g.fitCount > 0 ? 3 : 0;
}

// The next choice of one a group, turned as an odometer: false after the
// last.
template <typename CountOf>
bool nextChoice(std::array<std::size_t, kWires> &choice, std::size_t groupCount, CountOf countOf) {
    for (std::size_t gi = 0; gi < groupCount; ++gi) {
        if (++choice[gi] < countOf(gi)) {
            return true;
        }
        choice[gi] = 0;
    }
    return false;
}

// Each group's fits named on their own, the cable's faults aside: a
// group's explanations, whose every combination of causes fits, as gather()
// makes them; then the board's, every choice of one of those a group.
// Faults of different groups never meet, so each choice fits.
void keepEachGroup(Search &s, const Model &base, const Candidates &cs,
                   const std::array<Group, kWires> &groups, std::size_t groupCount) {
    struct Choices {
        std::size_t count = 0;
        std::array<std::array<Fault, kMaxGroupFaults>, kMaxAlternatives> faults{};
        std::array<std::size_t, kMaxAlternatives> sizes{};
    };
    std::array<Choices, kWires> choices{};
    for (std::size_t gi = 0; gi < groupCount; ++gi) {
        const Group &g = groups[gi];
        std::array<Fit, kMaxGroupFits> fits{};
        std::size_t fitCount = 0;
        for (std::size_t f = 0; f < g.fitCount; ++f) {
            std::array<const Candidate *, kMaxGroupFaults> set{};
            for (std::size_t i = 0; i < g.fits[f].count; ++i) {
                set[i] = &cs.list[g.fits[f].at[i]];
            }
            fitCount += fitOf(base, set.data(), g.fits[f].count, fits[fitCount]) ? 1 : 0;
        }
        const Kept part = gather(s, fits.data(), fitCount, g.more);
        s.grouped.more = s.grouped.more || part.more;
        Choices &mine = choices[gi];
        for (std::size_t k = 0; k < part.count; ++k) {
            const Explanation &e = part.list[k];
            if (mine.count == kMaxAlternatives) {
                s.grouped.more = true;
                break;
            }
            std::size_t size = 0;
            for (std::size_t i = 0; i < static_cast<std::size_t>(e.faultCount); ++i) {
                const Kind kind = e.faults[i].kind;
                if (kind != Kind::Swap && kind != Kind::Crossed && kind != Kind::Reversed &&
                    size < kMaxGroupFaults) {
                    mine.faults[mine.count][size++] = e.faults[i];
                }
            }
            mine.sizes[mine.count++] = size;
        }
        if (mine.count == 0) {
            return;  // crossings inside a short only: the cable without them fits as well
        }
    }
    std::array<std::size_t, kWires> choice{};
    for (bool more = true; more;) {
        Explanation e;
        e.undriven = levelOf(base.floating, base.pull);
        addCycles(e, base.perm);
        std::size_t faults = static_cast<std::size_t>(e.faultCount);
        for (std::size_t gi = 0; gi < groupCount; ++gi) {
            faults += choices[gi].sizes[choice[gi]];
        }
        if (faults > kMaxExplanationFaults) {
            s.grouped.more = true;
        } else {
            for (std::size_t gi = 0; gi < groupCount; ++gi) {
                const Choices &c = choices[gi];
                for (std::size_t i = 0; i < c.sizes[choice[gi]]; ++i) {
                    addFault(e, c.faults[choice[gi]][i]);
                }
            }
            finish(e, base.floating);
            keep(s.grouped, e);
        }
        more = nextChoice(choice, groupCount,
                          [&choices](std::size_t gi) { return choices[gi].count; }) &&
               !s.grouped.more;
    }
}

// One cable and pull, the wires that read wrong in groups: the fewest
// faults in all (a crossed cable counting one), or 0 when some group has
// no set of three or fewer, or when they take more than `fewest` (0: none
// found yet). Every choice of one fit a group is noted, those of cables
// that took more faults dropped. The shorts tried, by `breadth`: 0, those
// that alone give what their wires read; 1, any of wires that read alike
// both ways (and the one whose driver wins); 2, of wires that read alike
// one way; 3, those with a wire more or less too, for a second fault on
// one of them. More shorts can join groups that have nothing to do with
// each other, so each breadth is tried.
std::size_t searchGroups(Search &s, const Model &base, int breadth, std::size_t fewest) {
    const bool crossed = base.perm != kStraight;
    const unsigned wrong = missOf(s, base);
    if (wrong == 0) {
        return crossed ? 1 : 0;
    }
    // Faults of a wire's own lines make it read what the cable gives it, or
    // one level: a wire that reads other than that, either way, needs a
    // short. A line left out says nothing.
    const Nodes nodes = nodesOf(base);
    const Seen ab = simulate(base, nodes, kA);
    const Seen ba = simulate(base, nodes, kB);
    unsigned needsShort = 0;
    for (std::size_t n = 0; n < kWires; ++n) {
        const std::size_t r = base.perm[n];
        const auto mixed = [](Word read, Word given) {
            const Word patterns = read & kPatternBits;
            return patterns != (given & kPatternBits) && patterns != kLow &&
                   patterns != kPatternBits;
        };
        if ((!has(s.ignored, r) && mixed(s.readAB[r], ab.words[r])) ||
            (!has(s.ignored, n) && mixed(s.readBA[n], ba.words[n]))) {
            needsShort |= bit(n);
        }
    }
    Candidates cs;
    for (std::size_t n = 0; n < kWires; ++n) {
        if (has(wrong, n)) {
            addLineFaults(cs, s, n, base.perm);
        }
    }
    addShorts(cs, s, base.perm, wrong, breadth == 3, breadth == 1);
    std::array<unsigned, kWires> joined{};  // per wire, its group's wires
    for (std::size_t n = 0; n < kWires; ++n) {
        joined[n] = bit(n);
    }
    const auto workOut = [&s, &base](Candidate &c) {
        Model m = base;
        apply(c, m);
        c.miss = missOf(s, m, c.reach);
    };
    for (std::size_t i = 0; i < cs.count; ++i) {
        Candidate &c = cs.list[i];
        if (breadth == 0 && c.type == Type::Short) {
            workOut(c);
            c.reach = (c.miss & c.reach) != 0 ? 0 : c.reach;  // not tried
        }
        if ((c.reach & wrong) == 0) {
            continue;
        }
        unsigned all = c.reach;
        for (unsigned q = c.reach; q != 0; q &= q - 1) {
            all |= joined[static_cast<std::size_t>(std::countr_zero(q))];
        }
        for (unsigned q = all; q != 0; q &= q - 1) {
            joined[static_cast<std::size_t>(std::countr_zero(q))] = all;
        }
    }
    std::array<Group, kWires> groups{};
    std::size_t groupCount = 0;
    unsigned seen = 0;
    for (std::size_t n = 0; n < kWires; ++n) {
        if (has(wrong, n) && !has(seen, n)) {
            seen |= joined[n];
            groups[groupCount].wires = joined[n];
            groups[groupCount].wrong = joined[n] & wrong;
            ++groupCount;
        }
    }
    // Before any working out: each group needs a short on every wire that
    // needs one, and as many faults as it takes to reach its wires, the
    // widest fault reaching the most.
    std::size_t least = crossed ? 1 : 0;
    for (std::size_t gi = 0; gi < groupCount; ++gi) {
        const Group &g = groups[gi];
        unsigned shorted = 0;
        int widest = 0;
        for (std::size_t i = 0; i < cs.count; ++i) {
            const Candidate &c = cs.list[i];
            if ((c.reach & g.wrong) != 0 && (c.reach & ~g.wires) == 0) {
                shorted |= c.type == Type::Short ? c.reach : 0U;
                widest = std::max(widest, std::popcount(c.reach & g.wrong));
            }
        }
        const int wrongCount = std::popcount(g.wrong);
        const int needed = widest == 0 ? 0 : (wrongCount + widest - 1) / widest;
        if ((g.wrong & needsShort & ~shorted) != 0 || widest == 0 ||
            needed > static_cast<int>(kMaxGroupFaults)) {
            return 0;  // no set the search tries explains this group
        }
        least += static_cast<std::size_t>(needed);
    }
    if (fewest != 0 && least > fewest) {
        return 0;
    }
    for (std::size_t i = 0; i < cs.count; ++i) {
        Candidate &c = cs.list[i];
        if ((c.reach & wrong) != 0 && !(breadth == 0 && c.type == Type::Short)) {
            workOut(c);
        }
    }
    std::size_t total = crossed ? 1 : 0;
    for (std::size_t gi = 0; gi < groupCount; ++gi) {
        Group &g = groups[gi];
        std::array<std::uint16_t, kMaxCandidates> mine{};
        std::size_t count = 0;
        for (std::size_t i = 0; i < cs.count; ++i) {
            const Candidate &c = cs.list[i];
            if ((c.reach & g.wrong) != 0 && (c.reach & ~g.wires) == 0) {
                mine[count++] = static_cast<std::uint16_t>(i);
            }
        }
        explainGroup(s, base, cs, mine, count, g);
        total += g.size;
        if (g.size == 0 || (fewest != 0 && total > fewest)) {
            return 0;  // no explanation here, or none as small as one found
        }
    }
    if (fewest == 0 || total < fewest) {
        s.fitCount = 0;  // the cables before took more faults
        s.more = false;
        s.grouped = Kept{};
    }
    std::size_t product = 1;
    for (std::size_t gi = 0; gi < groupCount; ++gi) {
        product = std::min(product * groups[gi].fitCount, kMaxFits + 1);
    }
    if (s.fitCount + product > kMaxFits) {
        keepEachGroup(s, base, cs, groups, groupCount);
        s.more = s.more || cs.full;
        return total;
    }
    // Every choice of one fit a group.
    std::array<std::size_t, kWires> choice{};
    for (bool more = true; more;) {
        std::array<const Candidate *, kMaxFitFaults> set{};
        std::size_t count = 0;
        bool fits = true;
        for (std::size_t gi = 0; gi < groupCount; ++gi) {
            const GroupFit &f = groups[gi].fits[choice[gi]];
            for (std::size_t i = 0; i < f.count; ++i) {
                fits = fits && count < set.size();
                if (count < set.size()) {
                    set[count++] = &cs.list[f.at[i]];
                }
            }
            s.more = s.more || groups[gi].more;
        }
        if (fits) {
            recordSet(s, base, set.data(), count);
        } else {
            s.more = true;
        }
        more = nextChoice(choice, groupCount,
                          [&groups](std::size_t gi) { return groups[gi].fitCount; });
        // Choices left when the fits are full: the list is cut.
        s.more = s.more || (more && s.fitCount == kMaxFits);
        more = more && s.fitCount < kMaxFits;
    }
    s.more = s.more || cs.full;
    return total;
}

// -- Cables to try: straight, and those the codes read point to. --

struct Perms {
    std::array<Perm, kMaxPerms> list{};
    std::size_t count = 0;
    bool full = false;  // some were not tried: what fits may be more
};

void addPerm(Perms &ps, const Perm &perm) {
    if (std::find(ps.list.begin(), ps.list.begin() + static_cast<std::ptrdiff_t>(ps.count), perm) !=
        ps.list.begin() + static_cast<std::ptrdiff_t>(ps.count)) {
        return;
    }
    if (ps.count == kMaxPerms) {
        ps.full = true;
        return;
    }
    ps.list[ps.count++] = perm;
}

constexpr std::size_t kNone = kWires;

// Completes a partial cable (kNone: not known) every way it can, when few
// wires are unknown; else with the unknown wires kept straight where they can.
void complete(Perms &ps, Perm perm, unsigned usedB, std::size_t from) {
    while (from < kWires && perm[from] != kNone) {
        ++from;
    }
    if (from == kWires) {
        addPerm(ps, perm);
        return;
    }
    for (std::size_t r = 0; r < kWires; ++r) {
        if (!has(usedB, r)) {
            perm[from] = static_cast<std::uint8_t>(r);
            complete(ps, perm, usedB | bit(r), from + 1);
        }
    }
}

// What the codes read say of the cable: wire n reaches B's line r where B's
// r read n's code, or where A's n read r's code. A wire pointed two ways, or
// a line two wires point to, says nothing.
void addCablesRead(Perms &ps, const Search &s, bool useAB, bool useBA) {
    std::array<unsigned, kWires> linesOf{};  // per wire
    std::array<unsigned, kWires> wiresOf{};  // per B line
    for (std::size_t n = 0; n < kWires; ++n) {
        for (std::size_t r = 0; r < kWires; ++r) {
            const bool readAB =
                useAB && !has(s.ignored, r) && (s.readAB[r] & kPatternBits) == codeWord(n);
            const bool readBA =
                useBA && !has(s.ignored, n) && (s.readBA[n] & kPatternBits) == codeWord(r);
            if (readAB || readBA) {
                linesOf[n] |= bit(r);
                wiresOf[r] |= bit(n);
            }
        }
    }
    Perm perm{};
    unsigned usedB = 0;
    int unknown = 0;
    for (std::size_t n = 0; n < kWires; ++n) {
        const auto r = static_cast<std::size_t>(std::countr_zero(linesOf[n] | 0x100U));
        const bool sure = std::popcount(linesOf[n]) == 1 && wiresOf[r] == bit(n);
        perm[n] = static_cast<std::uint8_t>(sure ? r : kNone);
        usedB |= sure ? bit(r) : 0U;
        unknown += sure ? 0 : 1;
    }
    if (unknown > 4) {
        for (std::size_t n = 0; n < kWires; ++n) {
            if (perm[n] == kNone && !has(usedB, n)) {
                perm[n] = static_cast<std::uint8_t>(n);
                usedB |= bit(n);
            }
        }
    }
    complete(ps, perm, usedB, 0);
}

// Whether some line read low undriven after the low drive and high after
// the high one: it kept its last drive.
bool floats(const Search &s) {
    for (std::size_t n = 0; n < kWires; ++n) {
        for (const Word word : {s.readAB[n], s.readBA[n]}) {
            if (!has(s.ignored, n) && (word & kIdleBits) == kIdleAfterHigh) {
                return true;
            }
        }
    }
    return false;
}

// A line that reads more than one level across the patterns is driven, and
// nothing forces its node: undriven, it reads the pull.
bool readsPull(const Search &s, Word pull) {
    for (std::size_t n = 0; n < kWires; ++n) {
        for (const Word word : {s.readAB[n], s.readBA[n]}) {
            const Word patterns = word & kPatternBits;
            if (!has(s.ignored, n) && patterns != kLow && patterns != kPatternBits &&
                (word & kIdleBits) != (pull & kIdleBits)) {
                return false;
            }
        }
    }
    return true;
}

bool patternsRight(const Search &s) {
    for (std::size_t n = 0; n < kWires; ++n) {
        if (!has(s.ignored, n) && (((s.readAB[n] ^ codeWord(n)) & kPatternBits) != 0 ||
                                   ((s.readBA[n] ^ codeWord(n)) & kPatternBits) != 0)) {
            return false;
        }
    }
    return true;
}

// The level every line that read its patterns right read undriven, when
// they agree; Unknown when they do not, or no line did.
Undriven levelOfIdle(const Search &s) {
    unsigned seen = 0;  // bit 0: some read low, bit 1: some read high
    for (std::size_t n = 0; n < kWires; ++n) {
        for (const Word word : {s.readAB[n], s.readBA[n]}) {
            if (!has(s.ignored, n) && ((word ^ codeWord(n)) & kPatternBits) == 0) {
                seen |= (word & kIdleBits) == kLow ? 1U : (word & kIdleBits) == kIdleBits ? 2U : 3U;
            }
        }
    }
    return seen == 1U ? Undriven::Low : seen == 2U ? Undriven::High : Undriven::Unknown;
}

// -- Telling the explanations group by group. --

// Every wire a fault is on, at either end.
unsigned wiresOf(const Fault &f) {
    const bool ends = f.kind != Kind::Short;  // a short names its wires only
    unsigned wires = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::clamp(f.wireCount, 0, kWires)); ++i) {
        wires |= bit(f.wires[i]) | (ends ? bit(f.to[i]) : 0U);
    }
    return wires;
}

// Whether two explanations have the same faults on the wires of `group`.
bool samePart(const Explanation &a, const Explanation &b, unsigned group) {
    const auto count = [](const Explanation &e) { return static_cast<std::size_t>(e.faultCount); };
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        while (i < count(a) && (wiresOf(a.faults[i]) & group) == 0) {
            ++i;
        }
        while (j < count(b) && (wiresOf(b.faults[j]) & group) == 0) {
            ++j;
        }
        if (i == count(a) || j == count(b)) {
            return i == count(a) && j == count(b);
        }
        if (a.faults[i] != b.faults[j]) {
            return false;
        }
        ++i;
        ++j;
    }
}

// Whether explanation `i` is the first of the list with its faults on `group`.
bool firstPart(const Explanation *all, std::size_t i, unsigned group) {
    for (std::size_t j = 0; j < i; ++j) {
        if (samePart(all[j], all[i], group)) {
            return false;
        }
    }
    return true;
}

std::size_t partCount(const Explanation *all, std::size_t count, unsigned group) {
    std::size_t parts = 0;
    for (std::size_t i = 0; i < count; ++i) {
        parts += firstPart(all, i, group) ? 1 : 0;
    }
    return parts;
}

// The wires that faults of the list join: a fault's wires are one group,
// and so are those of faults that meet.
std::size_t joinedWires(const Explanation *all, std::size_t count,
                        std::array<unsigned, kWires> &groups) {
    std::array<unsigned, kWires> joined{};
    unsigned used = 0;
    for (std::size_t n = 0; n < kWires; ++n) {
        joined[n] = bit(n);
    }
    for (std::size_t e = 0; e < count; ++e) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(all[e].faultCount); ++i) {
            const unsigned wires = wiresOf(all[e].faults[i]);
            unsigned together = wires;
            for (unsigned q = wires; q != 0; q &= q - 1) {
                together |= joined[static_cast<std::size_t>(std::countr_zero(q))];
            }
            for (unsigned q = together; q != 0; q &= q - 1) {
                joined[static_cast<std::size_t>(std::countr_zero(q))] = together;
            }
            used |= wires;
        }
    }
    std::size_t groupCount = 0;
    unsigned seen = 0;
    for (std::size_t n = 0; n < kWires; ++n) {
        if (has(used, n) && !has(seen, n)) {
            seen |= joined[n];
            groups[groupCount++] = joined[n];
        }
    }
    return groupCount;
}

// The explanations, each one choice per group, as groups: those whose
// choices are free of each other's, so that every combination of them is
// an explanation of the list. Groups whose choices go together are one.
// 0 or 1 group: the list is no such product.
std::size_t freeGroups(const Explanation *all, std::size_t count,
                       std::array<unsigned, kWires> &groups) {
    std::size_t groupCount = joinedWires(all, count, groups);
    while (groupCount > 1) {
        // Distinct explanations are distinct combinations: the list is
        // every combination when it has as many as their product.
        std::array<std::size_t, kWires> parts{};
        std::size_t product = 1;
        for (std::size_t g = 0; g < groupCount; ++g) {
            parts[g] = partCount(all, count, groups[g]);
            product = std::min(product * parts[g], count + 1);
        }
        if (product == count) {
            return groupCount;
        }
        bool merged = false;
        for (std::size_t g = 0; g < groupCount && !merged; ++g) {
            for (std::size_t h = g + 1; h < groupCount && !merged; ++h) {
                const unsigned both = groups[g] | groups[h];
                if (partCount(all, count, both) != parts[g] * parts[h]) {
                    groups[g] = both;
                    groups[h] = groups[--groupCount];
                    merged = true;
                }
            }
        }
        if (!merged) {
            return 0;  // pairs are free, the whole is not: told whole
        }
    }
    return groupCount;
}

// The list told group by group: the faults every explanation has, and each
// group with several choices. Nothing when the list is no product of two
// groups or more, or its choices do not fit.
void tellGroups(Diagnosis &d, const Explanation *all, std::size_t count) {
    d.certainCount = 0;
    d.groupCount = 0;
    d.choiceFaultCount = 0;
    std::array<unsigned, kWires> found{};
    const std::size_t groupCount = count < 2 ? 0 : freeGroups(all, count, found);
    if (groupCount < 2) {
        return;
    }
    // By their first wire.
    std::array<unsigned, kWires> groups{};
    std::size_t ordered = 0;
    for (std::size_t n = 0; n < kWires; ++n) {
        for (std::size_t g = 0; g < groupCount; ++g) {
            if (std::countr_zero(found[g]) == static_cast<int>(n)) {
                groups[ordered++] = found[g];
            }
        }
    }
    const auto addFaults = [](const Explanation &e, unsigned group, Fault *into, int &at,
                              int room) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(e.faultCount); ++i) {
            if ((wiresOf(e.faults[i]) & group) != 0) {
                if (at == room) {
                    return false;
                }
                into[at++] = e.faults[i];
            }
        }
        return true;
    };
    bool fits = true;
    for (std::size_t g = 0; g < groupCount && fits; ++g) {
        const unsigned wires = groups[g];
        if (partCount(all, count, wires) == 1) {
            fits =
                addFaults(all[0], wires, d.certain.data(), d.certainCount, kMaxExplanationFaults);
            continue;
        }
        if (d.groupCount == kMaxFaultGroups) {
            fits = false;
            break;
        }
        FaultGroup &group = d.groups[static_cast<std::size_t>(d.groupCount++)];
        group = FaultGroup{};
        group.wires = wires;
        for (std::size_t e = 0; e < count && fits; ++e) {
            if (!firstPart(all, e, wires)) {
                continue;
            }
            if (group.choiceCount == kMaxAlternatives) {
                group.moreChoices = true;
                continue;
            }
            Choice &choice = group.choices[static_cast<std::size_t>(group.choiceCount++)];
            choice.first = d.choiceFaultCount;
            fits = addFaults(all[e], wires, d.choiceFaults.data(), d.choiceFaultCount,
                             kMaxChoiceFaults);
            choice.faultCount = d.choiceFaultCount - choice.first;
        }
    }
    if (!fits) {
        d.certainCount = 0;
        d.groupCount = 0;
        d.choiceFaultCount = 0;
    }
    // Taken group by group: a group's faults may start past the next
    // group's first wire. Told by first wire, as an explanation is.
    const auto end = d.certain.begin() + d.certainCount;
    std::sort(d.certain.begin(), end,
              [](const Fault &a, const Fault &b) { return identity(a) < identity(b); });
}

// Faults of an explanation on a wire another of its faults is on: what the
// wire reads comes from both.
void markShared(Explanation &e) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(e.faultCount); ++i) {
        Fault &f = e.faults[i];
        for (std::size_t j = 0; j < static_cast<std::size_t>(e.faultCount); ++j) {
            const Fault &g = e.faults[j];
            for (std::size_t x = 0; j != i && x < static_cast<std::size_t>(f.wireCount); ++x) {
                f.shared = f.shared || std::find(g.wires.begin(), g.wires.begin() + g.wireCount,
                                                 f.wires[x]) != g.wires.begin() + g.wireCount;
            }
        }
    }
}

}  // namespace

constexpr std::array<std::uint8_t, kPatterns> kDriven = makeDriven();

Readings goodReadings() { return kDriven; }

std::uint8_t misread(const Readings &read, int line) {
    const auto n = static_cast<std::size_t>(line);
    const Words words = wordsOf(read, 0, 0);
    return static_cast<std::uint8_t>((words[n] ^ codeWord(n)) & kPatternBits);
}

Diagnosis diagnose(const Readings &aToB, const Readings &bToA, const Idle &idle,
                   unsigned ignoredWires) {
    Diagnosis d;
    d.aToB = aToB;
    d.bToA = bToA;
    d.idle = idle;
    d.ignoredWires = ignoredWires & 0xFFU;
    Search s;
    s.ignored = d.ignoredWires;
    s.readAB = wordsOf(aToB, idle.lowB, idle.b);
    s.readBA = wordsOf(bToA, idle.lowA, idle.a);
    d.floating = floats(s);
    if (patternsRight(s)) {
        d.undriven = d.floating ? Undriven::Unknown : levelOfIdle(s);
        return d;
    }

    Perms perms;
    addPerm(perms, kStraight);
    addCablesRead(perms, s, true, true);
    addCablesRead(perms, s, true, false);
    addCablesRead(perms, s, false, true);

    // A line that keeps its last drive floats: no pull can give that.
    const auto mayBe = [&s, &d](Word pull) {
        return d.floating ? pull == kLow : readsPull(s, pull);
    };
    // Every cable tried, under each pull the readings allow.
    const auto eachBase = [&](const auto &search) {
        for (Word pull : {kLow, kHigh}) {
            for (std::size_t i = 0; i < perms.count && mayBe(pull); ++i) {
                Model base;
                base.perm = perms.list[i];
                base.pull = pull;
                base.floating = d.floating;
                search(base);
            }
        }
    };
    for (int size = 1; size <= 2 && s.fitCount == 0; ++size) {
        eachBase([&](const Model &base) { searchCable(s, base, size); });
    }

    // Three faults or more: the wires that read wrong explained in groups,
    // on the cables and pulls that take the fewest faults; the widest
    // breadth of shorts only when the others find none.
    std::size_t fewest = 0;
    const bool grouped = s.fitCount == 0;
    for (int breadth = 0; grouped && breadth < 4 && (breadth < 3 || fewest == 0); ++breadth) {
        eachBase([&](const Model &base) {
            const std::size_t total = searchGroups(s, base, breadth, fewest);
            fewest = total != 0 && (fewest == 0 || total < fewest) ? total : fewest;
        });
    }

    const bool found = s.fitCount > 0 || s.grouped.count > 0;
    s.more = s.more || (perms.full && found);
    if (!found) {
        d.outcome = Outcome::Unexplained;
        d.undriven = d.floating ? Undriven::Unknown : levelOfIdle(s);
        return d;
    }
    Kept kept = gather(s, s.fits.data(), s.fitCount, s.more);
    for (std::size_t k = 0; k < s.grouped.count; ++k) {
        keep(kept, s.grouped.list[k]);
    }
    kept.more = kept.more || s.grouped.more;
    const auto end = kept.list.begin() + static_cast<std::ptrdiff_t>(kept.count);
    std::sort(kept.list.begin(), end, before);
    d.alternativeCount = static_cast<int>(std::min<std::size_t>(kept.count, kMaxAlternatives));
    d.moreAlternatives = kept.more || kept.count > kMaxAlternatives;
    d.outcome =
        d.alternativeCount == 1 && !d.moreAlternatives ? Outcome::Explained : Outcome::Ambiguous;
    for (std::size_t a = 0; a < kept.count; ++a) {
        Explanation &e = kept.list[a];
        markShared(e);
        if (a < static_cast<std::size_t>(d.alternativeCount)) {
            d.alternatives[a] = e;
        }
        d.undriven = a == 0 || d.undriven == e.undriven ? e.undriven : Undriven::Unknown;
    }
    // Groups only of a whole list: of a cut one, what every explanation has
    // is not known.
    if (d.outcome == Outcome::Ambiguous && !kept.more) {
        tellGroups(d, kept.list.data(), kept.count);
    }
    return d;
}

void groupAlternatives(Diagnosis &d) {
    const bool whole = d.outcome == Outcome::Ambiguous && !d.moreAlternatives;
    tellGroups(
        d, d.alternatives.data(),
        whole ? static_cast<std::size_t>(std::clamp(d.alternativeCount, 0, kMaxAlternatives)) : 0);
}

int choiceCount(const Diagnosis &d, int group) {
    return group == kWholeBoard ? std::clamp(d.alternativeCount, 0, kMaxAlternatives)
           : group >= 0 && group < d.groupCount
               ? d.groups[static_cast<std::size_t>(group)].choiceCount
               : 0;
}

Explanation choiceOf(const Diagnosis &d, int group, int index) {
    if (index < 0 || index >= choiceCount(d, group)) {
        return {};
    }
    if (group == kWholeBoard) {
        return d.alternatives[static_cast<std::size_t>(index)];
    }
    const Choice &choice =
        d.groups[static_cast<std::size_t>(group)].choices[static_cast<std::size_t>(index)];
    Explanation e;
    for (int i = 0; i < choice.faultCount; ++i) {
        addFault(
            e,
            d.choiceFaults[static_cast<std::size_t>(choice.first) + static_cast<std::size_t>(i)]);
    }
    e.undriven = e.faultCount > 0 ? e.faults[0].undriven : d.undriven;
    return e;
}

unsigned wiresTold(const Diagnosis &d, int group) {
    return group == kWholeBoard ? (1U << static_cast<unsigned>(kWires)) - 1 : choiceWires(d, group);
}

unsigned choiceWires(const Diagnosis &d, int group) {
    if (group != kWholeBoard) {
        return group >= 0 && group < d.groupCount ? d.groups[static_cast<std::size_t>(group)].wires
                                                  : 0U;
    }
    unsigned wires = 0;
    for (int a = 0; a < choiceCount(d, group); ++a) {
        const Explanation &e = d.alternatives[static_cast<std::size_t>(a)];
        for (int i = 0; i < e.faultCount; ++i) {
            wires |= wiresOf(e.faults[static_cast<std::size_t>(i)]);
        }
    }
    return wires;
}

}  // namespace digital
