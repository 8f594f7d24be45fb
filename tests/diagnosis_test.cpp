// The digital diagnosis against a model of the simulated board and its
// cable, written here from the board's description and nothing of the
// diagnosis: every single fault is named exactly; over every pair of faults
// the simulator accepts, under either pull, each explanation named gives
// exactly the readings taken, none that fits is left out, and "unexplained"
// comes only when no one or two faults fit. The model works from the driven
// bytes alone, as a board would; it knows no codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "diagnosis.h"

namespace {

using digital::Diagnosis;
using digital::Direction;
using digital::Explanation;
using digital::Fault;
using digital::Kind;
using digital::Outcome;
using digital::Readings;

constexpr std::size_t kLines = 8;
constexpr std::size_t kA = 0;
constexpr std::size_t kB = 1;
constexpr int kNone = -1;
constexpr std::array<int, kLines> kNoLevel = {kNone, kNone, kNone, kNone,
                                              kNone, kNone, kNone, kNone};

// How the drivers of one short settle when they disagree.
enum class Settle { LowWins, HighWins, OneWins };

struct Short {
    std::vector<std::size_t> wires;
    Settle settle = Settle::LowWins;
    std::size_t winner = 0;  // the wire whose driver wins, for OneWins
};

// Two ports with their pins, and the cable between them. Wire n runs from
// A's pin n to B's pin bEnd[n]; a short joins wires at A's connector.
struct Board {
    int pull = 0;  // what an undriven input reads
    std::array<std::array<int, kLines>, 2> stuck = {kNoLevel, kNoLevel};
    std::array<std::array<bool, kLines>, 2> noDrive{};
    std::array<std::array<int, kLines>, 2> reads = {kNoLevel, kNoLevel};
    std::array<std::size_t, kLines> bEnd = {0, 1, 2, 3, 4, 5, 6, 7};
    std::array<bool, kLines> open{};
    std::vector<Short> shorts;
    bool noCable = false;
    int heldB = kNone;  // B's pins held from outside at this pattern
};

std::size_t pin(std::size_t port, std::size_t line) { return port * kLines + line; }

int bitOf(unsigned value, std::size_t n) { return static_cast<int>((value >> n) & 1U); }

constexpr std::size_t kNobody = 2;  // no port drives
constexpr int kFloat = 2;           // a pull: none, an undriven net keeps its level

// The board's nets, each pin's root.
struct Nets {
    std::array<std::size_t, 2 * kLines> up{};
    std::size_t root(std::size_t p) const {
        while (up[p] != p) {
            p = up[p];
        }
        return p;
    }
};

Nets netsOf(const Board &board) {
    Nets nets;
    std::iota(nets.up.begin(), nets.up.end(), std::size_t{0});
    const auto join = [&nets](std::size_t p, std::size_t q) {
        nets.up[nets.root(p)] = nets.root(q);
    };
    for (std::size_t n = 0; n < kLines && !board.noCable; ++n) {
        if (!board.open[n]) {
            join(pin(kA, n), pin(kB, board.bEnd[n]));
        }
    }
    for (const Short &s : board.shorts) {
        for (std::size_t w : s.wires) {
            join(pin(kA, s.wires[0]), pin(kA, w));
        }
    }
    return nets;
}

// The level of the net rooted at `here` while `driver` drives `value`;
// `held`: what it carried before, which a floating net keeps undriven.
int netLevel(const Board &board, const Nets &nets, std::size_t here, std::size_t driver,
             unsigned value, int held) {
    const Short *shorted = nullptr;
    for (const Short &s : board.shorts) {
        shorted = nets.root(pin(kA, s.wires[0])) == here ? &s : shorted;
    }
    int stuck = kNone;
    int lowWins = kNone;
    int highWins = kNone;
    int winner = kNone;
    for (std::size_t port : {kA, kB}) {
        for (std::size_t line = 0; line < kLines; ++line) {
            if (nets.root(pin(port, line)) != here) {
                continue;
            }
            const int level = board.stuck[port][line];
            std::vector<int> drives;
            if (port == driver && !board.noDrive[port][line]) {
                drives.push_back(bitOf(value, line));
            }
            if (port == kB && board.heldB != kNone) {
                drives.push_back(bitOf(static_cast<unsigned>(board.heldB), line));
            }
            if (level != kNone) {
                stuck = stuck == kNone ? level : (stuck & level);
            }
            for (int bit : drives) {
                lowWins = lowWins == kNone ? bit : (lowWins & bit);
                highWins = highWins == kNone ? bit : (highWins | bit);
            }
            // The winner's driver: its wire's end at the driving port.
            const bool winnersEnd =
                shorted != nullptr && shorted->settle == Settle::OneWins && port == driver &&
                line == (driver == kA ? shorted->winner : board.bEnd[shorted->winner]);
            if (winnersEnd && !drives.empty()) {
                winner = *std::min_element(drives.begin(), drives.end());
            }
        }
    }
    if (stuck != kNone) {
        return stuck;
    }
    if (lowWins != kNone) {
        const Settle settle = shorted == nullptr ? Settle::LowWins : shorted->settle;
        return settle == Settle::HighWins                     ? highWins
               : settle == Settle::OneWins && winner != kNone ? winner
                                                              : lowWins;
    }
    return board.pull == kFloat ? held : board.pull;
}

struct Both {
    Readings first{};   // B's lines while A drives
    Readings second{};  // A's lines while B drives
    digital::Idle idle{};
    friend auto operator<=>(const Both &, const Both &) = default;
};

// The digital check's sequence on the board: A drives the patterns from the
// last to the first while B reads, both read with nothing driven, B drives
// them from the first to the last while A reads, both read again. A
// floating net keeps its level; the nets start high, as a check leaves them.
Both readingsOf(const Board &board) {
    const Nets nets = netsOf(board);
    std::array<int, 2 * kLines> level{};
    level.fill(1);
    const auto drive = [&](std::size_t driver, unsigned value) {
        std::array<int, 2 *kLines> next = level;
        for (std::size_t p = 0; p < next.size(); ++p) {
            if (nets.root(p) == p) {
                next[p] = netLevel(board, nets, p, driver, value, level[p]);
            }
        }
        level = next;
    };
    const auto read = [&](std::size_t reader) {
        unsigned value = 0;
        for (std::size_t r = 0; r < kLines; ++r) {
            const int forced = board.reads[reader][r];
            const int bit = forced != kNone ? forced : level[nets.root(pin(reader, r))];
            value |= static_cast<unsigned>(bit) << r;
        }
        return static_cast<std::uint8_t>(value);
    };
    Both both;
    for (std::size_t i = digital::kDriven.size(); i-- > 0;) {
        drive(kA, digital::kDriven[i]);
        both.first[i] = read(kB);
    }
    drive(kNobody, 0);
    both.idle.lowA = read(kA);
    both.idle.lowB = read(kB);
    for (std::size_t i = 0; i < digital::kDriven.size(); ++i) {
        drive(kB, digital::kDriven[i]);
        both.second[i] = read(kA);
    }
    drive(kNobody, 0);
    both.idle.a = read(kA);
    both.idle.b = read(kB);
    return both;
}

Diagnosis diagnose(const Both &read, unsigned ignored = 0) {
    return digital::diagnose(read.first, read.second, read.idle, ignored);
}

Diagnosis diagnoseBoard(const Board &board) { return diagnose(readingsOf(board)); }

// --- Faults a board can hold -----------------------------------------------

enum class Type { Stuck, NoDrive, Reads, Open, Short, Swap, Cycle };

struct ModelFault {
    std::string name;
    Type type;
    std::size_t port;  // kA or kB, for faults of one port's pin
    std::vector<std::size_t> wires;
    int level;  // Stuck, Reads: the level; Short: the Settle; Cycle: unused
    std::size_t winner = 0;
};

std::string lineName(std::size_t port, std::size_t n) {
    return (port == kA ? "A" : "B") + std::to_string(n);
}

// The simulator's own 144.
std::vector<ModelFault> simulatorFaults() {
    std::vector<ModelFault> faults;
    for (std::size_t port : {kA, kB}) {
        for (std::size_t n = 0; n < kLines; ++n) {
            const std::string line = lineName(port, n);
            for (int v : {0, 1}) {
                faults.push_back({line + ":stuck=" + std::to_string(v), Type::Stuck, port, {n}, v});
                faults.push_back({line + ":reads=" + std::to_string(v), Type::Reads, port, {n}, v});
            }
            faults.push_back({line + ":no-drive", Type::NoDrive, port, {n}, 0});
        }
    }
    for (std::size_t n = 0; n < kLines; ++n) {
        faults.push_back({"wire" + std::to_string(n) + ":open", Type::Open, kA, {n}, 0});
        for (std::size_t m = n + 1; m < kLines; ++m) {
            const std::string pair = "wire" + std::to_string(n) + "-" + std::to_string(m);
            faults.push_back({pair + ":short", Type::Short, kA, {n, m}, 0});
            faults.push_back({pair + ":swap", Type::Swap, kA, {n, m}, 0});
        }
    }
    return faults;
}

// What a real board may do beyond them: shorts that settle high or to one
// driver, shorts of three wires, three wires crossed in a cycle.
std::vector<ModelFault> realBoardFaults() {
    std::vector<ModelFault> faults;
    const auto settle = [](Settle s) { return static_cast<int>(s); };
    for (std::size_t n = 0; n < kLines; ++n) {
        for (std::size_t m = n + 1; m < kLines; ++m) {
            const std::string pair = std::to_string(n) + "-" + std::to_string(m);
            faults.push_back(
                {pair + " short high", Type::Short, kA, {n, m}, settle(Settle::HighWins)});
            for (std::size_t w : {n, m}) {
                faults.push_back({pair + " short to " + std::to_string(w),
                                  Type::Short,
                                  kA,
                                  {n, m},
                                  settle(Settle::OneWins),
                                  w});
            }
            for (std::size_t k = m + 1; k < kLines; ++k) {
                const std::string three = pair + "-" + std::to_string(k);
                faults.push_back({three + " short", Type::Short, kA, {n, m, k}, 0});
                faults.push_back({three + " cycle", Type::Cycle, kA, {n, m, k}, 0});
                faults.push_back({three + " cycle back", Type::Cycle, kA, {k, m, n}, 0});
            }
        }
    }
    return faults;
}

void apply(const ModelFault &f, Board &board) {
    const std::size_t n = f.wires[0];
    switch (f.type) {
        case Type::Stuck:
            board.stuck[f.port][n] = f.level;
            break;
        case Type::NoDrive:
            board.noDrive[f.port][n] = true;
            break;
        case Type::Reads:
            board.reads[f.port][n] = f.level;
            break;
        case Type::Open:
            board.open[n] = true;
            break;
        case Type::Short:
            board.shorts.push_back({f.wires, static_cast<Settle>(f.level), f.winner});
            break;
        case Type::Swap:
            std::swap(board.bEnd[n], board.bEnd[f.wires[1]]);
            break;
        case Type::Cycle: {
            // wires[0] takes wires[1]'s far end, and so on round.
            const std::size_t first = board.bEnd[f.wires[0]];
            for (std::size_t i = 0; i + 1 < f.wires.size(); ++i) {
                board.bEnd[f.wires[i]] = board.bEnd[f.wires[i + 1]];
            }
            board.bEnd[f.wires.back()] = first;
            break;
        }
    }
}

bool isCable(const ModelFault &f) { return f.type == Type::Swap || f.type == Type::Cycle; }

// The simulator refuses these together: a line stuck or reading both ways,
// and a wire in two swaps.
bool simulatorRefuses(const ModelFault &a, const ModelFault &b) {
    if ((a.type == Type::Stuck || a.type == Type::Reads) && a.type == b.type) {
        return a.port == b.port && a.wires == b.wires;
    }
    if (a.type == Type::Swap && b.type == Type::Swap) {
        for (std::size_t w : a.wires) {
            if (std::find(b.wires.begin(), b.wires.end(), w) != b.wires.end()) {
                return true;
            }
        }
    }
    return false;
}

// Two faults one board can hold: shorts that touch are one short.
bool holdable(const ModelFault &a, const ModelFault &b) {
    if (a.type == Type::Short && b.type == Type::Short) {
        for (std::size_t w : a.wires) {
            if (std::find(b.wires.begin(), b.wires.end(), w) != b.wires.end()) {
                return false;
            }
        }
    }
    return !simulatorRefuses(a, b) && !(a.type == b.type && a.port == b.port && a.wires == b.wires);
}

// --- Reading a diagnosis ---------------------------------------------------

std::string kindName(Kind kind) {
    static const std::array<const char *, 13> names = {
        "stuck-low",      "stuck-high",    "short",    "swap",      "crossed",
        "reversed",       "open",          "no-drive", "reads-low", "reads-high",
        "nothing-driven", "port-constant", "port-held"};
    return names.at(static_cast<std::size_t>(kind));
}

std::string causesOf(unsigned causes) {
    static const std::array<const char *, 6> names = {"A", "B", "open", "output", "input", "cable"};
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (((causes >> i) & 1U) != 0) {
            text += (text.empty() ? "" : "|") + std::string(names.at(i));
        }
    }
    return text;
}

// Every field a report shows, so that comparing two texts compares faults.
std::string describe(const Fault &f) {
    static const std::array<const char *, 3> directions = {"both", "a-to-b", "b-to-a"};
    std::string text =
        kindName(f.kind) + " " + directions.at(static_cast<std::size_t>(f.direction));
    for (int i = 0; i < f.wireCount; ++i) {
        text += (i == 0 ? " " : ",") + std::to_string(f.wires[static_cast<std::size_t>(i)]);
    }
    const bool oneWire = f.kind == Kind::StuckLow || f.kind == Kind::StuckHigh ||
                         (f.kind >= Kind::Open && f.kind <= Kind::ReadsHigh);
    if (f.kind == Kind::Swap || f.kind == Kind::Crossed || f.kind == Kind::Reversed ||
        (oneWire && f.to[0] != f.wires[0])) {
        text += " to";
        for (int i = 0; i < f.wireCount; ++i) {
            text += (i == 0 ? " " : ",") + std::to_string(f.to[static_cast<std::size_t>(i)]);
        }
    }
    if (f.causes != 0) {
        text += " (" + causesOf(f.causes) + ")";
    }
    if (f.kind >= Kind::NothingDriven) {
        std::array<char, 16> hex{};
        std::snprintf(hex.data(), hex.size(), " %02X/%02X", f.pattern, f.otherPattern);
        text += hex.data();
    }
    return text + (f.shared ? " shared" : "");
}

std::string describe(const Explanation &e) {
    std::string text;
    for (int i = 0; i < e.faultCount; ++i) {
        text += (i == 0 ? "" : "; ") + describe(e.faults[static_cast<std::size_t>(i)]);
    }
    return text;
}

std::string describe(const Diagnosis &d) {
    if (d.outcome == Outcome::Good) {
        return "good";
    }
    if (d.outcome == Outcome::Unexplained) {
        return "unexplained";
    }
    std::string text;
    for (int a = 0; a < d.alternativeCount; ++a) {
        text += (a == 0 ? "" : " | ") + describe(d.alternatives[static_cast<std::size_t>(a)]);
    }
    return text + (d.moreAlternatives ? " | more" : "");
}

// How many faults an explanation is, a crossed cable being one.
int sizeOf(const Explanation &e) {
    int size = 0;
    bool cable = false;
    for (int i = 0; i < e.faultCount; ++i) {
        const Kind kind = e.faults[static_cast<std::size_t>(i)].kind;
        const bool crossing = kind == Kind::Swap || kind == Kind::Crossed || kind == Kind::Reversed;
        size += crossing ? 0 : 1;
        cable = cable || crossing;
    }
    return size + (cable ? 1 : 0);
}

// --- Every board an explanation names ---------------------------------------

// One way a fault may be: what it does to a board, and the pull it needs.
struct Way {
    std::function<void(Board &)> make;
    int pull = kNone;
};

int levelOf(Kind kind) { return kind == Kind::StuckHigh || kind == Kind::ReadsHigh ? 1 : 0; }

// The ways a named fault may be, grouped: one group a cause it names, each
// group the ways of that cause (how a short settles). A short names no cause.
std::vector<std::vector<Way>> waysOf(const Fault &f) {
    const std::size_t w = static_cast<std::size_t>(f.wires[0]);
    const std::size_t to = static_cast<std::size_t>(f.to[0]);
    const int v = levelOf(f.kind);
    const bool aDrives = f.direction == Direction::AToB;
    const auto has = [&f](unsigned cause) { return (f.causes & cause) != 0; };
    std::vector<std::vector<Way>> ways;
    switch (f.kind) {
        case Kind::StuckLow:
        case Kind::StuckHigh:
            if (f.direction == Direction::Both) {
                if (has(digital::kLineAStuck)) {
                    ways.push_back({{[=](Board &b) { b.stuck[kA][w] = v; }}});
                }
                if (has(digital::kLineBStuck)) {
                    ways.push_back({{[=](Board &b) { b.stuck[kB][to] = v; }}});
                }
                if (has(digital::kWireOpen)) {
                    ways.push_back({{[=](Board &b) { b.open[w] = true; }, v}});
                }
            } else {
                if (has(digital::kOutputDead)) {
                    ways.push_back(
                        {{[=](Board &b) { b.noDrive[aDrives ? kA : kB][aDrives ? w : to] = true; },
                          v}});
                }
                if (has(digital::kInputDead)) {
                    ways.push_back(
                        {{[=](Board &b) { b.reads[aDrives ? kB : kA][aDrives ? to : w] = v; }}});
                }
            }
            break;
        case Kind::Open:
            ways.push_back({{[=](Board &b) { b.open[w] = true; }}});
            break;
        case Kind::NoDrive:
            ways.push_back(
                {{[=](Board &b) { b.noDrive[aDrives ? kA : kB][aDrives ? w : to] = true; }}});
            break;
        case Kind::ReadsLow:
        case Kind::ReadsHigh:
            ways.push_back({{[=](Board &b) { b.reads[aDrives ? kB : kA][aDrives ? to : w] = v; }}});
            break;
        case Kind::Short: {
            std::vector<std::size_t> wires;
            for (int i = 0; i < f.wireCount; ++i) {
                wires.push_back(static_cast<std::size_t>(f.wires[static_cast<std::size_t>(i)]));
            }
            std::vector<Way> settles;
            if ((f.settle & digital::kSettleLow) != 0) {
                settles.push_back({[=](Board &b) {
                    b.shorts.push_back({wires, Settle::LowWins});
                }});
            }
            if ((f.settle & digital::kSettleHigh) != 0) {
                settles.push_back({[=](Board &b) {
                    b.shorts.push_back({wires, Settle::HighWins});
                }});
            }
            for (std::size_t n : wires) {
                if (((f.winners >> n) & 1U) != 0) {
                    settles.push_back({[=](Board &b) {
                        b.shorts.push_back({wires, Settle::OneWins, n});
                    }});
                }
            }
            ways.push_back(settles);
            break;
        }
        case Kind::Swap:
        case Kind::Crossed:
        case Kind::Reversed:
            ways.push_back({{[f](Board &b) {
                for (int i = 0; i < f.wireCount; ++i) {
                    const auto at = static_cast<std::size_t>(i);
                    b.bEnd[static_cast<std::size_t>(f.wires[at])] =
                        static_cast<std::size_t>(f.to[at]);
                }
            }}});
            break;
        case Kind::NothingDriven: {
            const int level = f.pattern == 0 ? 0 : 1;
            if (has(digital::kNoCable)) {
                ways.push_back({{[](Board &b) { b.noCable = true; }, level}});
            }
            if (has(digital::kOutputDead)) {
                ways.push_back({{[](Board &b) {
                                     b.noDrive = {};
                                     for (auto &port : b.noDrive) {
                                         port.fill(true);
                                     }
                                 },
                                 level}});
            }
            break;
        }
        case Kind::PortConstant: {
            const std::uint8_t pattern = f.pattern;
            if (has(digital::kOutputDead)) {
                ways.push_back({{[=](Board &b) { b.noDrive[aDrives ? kA : kB].fill(true); },
                                 pattern == 0 ? 0 : 1}});
            }
            if (has(digital::kInputDead)) {
                ways.push_back({{[=](Board &b) {
                    for (std::size_t n = 0; n < kLines; ++n) {
                        b.reads[aDrives ? kB : kA][n] = bitOf(pattern, n);
                    }
                }}});
            }
            break;
        }
        case Kind::PortHeld: {
            const std::uint8_t pattern = f.pattern;
            ways.push_back({{[=](Board &b) {
                                 b.noCable = true;
                                 b.heldB = pattern;
                             },
                             f.otherPattern == 0 ? 0 : 1}});
            break;
        }
    }
    return ways;
}

// True when every cause the explanation names, with every cause its other
// fault names, gives exactly `read` (in some way a short settles, and with
// the pull they need): so each sentence is true together with the others.
bool everyCauseFits(const Explanation &e, const Both &read, std::string &failure) {
    std::vector<std::vector<std::vector<Way>>> faults;
    for (int i = 0; i < e.faultCount; ++i) {
        faults.push_back(waysOf(e.faults[static_cast<std::size_t>(i)]));
        if (faults.back().empty()) {
            failure = "names no cause";
            return false;
        }
    }
    // Every choice of one cause a fault...
    std::vector<std::size_t> cause(faults.size(), 0);
    for (;;) {
        // ...fits in one of its ways.
        std::vector<std::size_t> way(faults.size(), 0);
        bool fits = false;
        for (bool more = true; more && !fits;) {
            int pull = kNone;
            bool pullsAgree = true;
            Board board;
            for (std::size_t i = 0; i < faults.size(); ++i) {
                const Way &w = faults[i][cause[i]][way[i]];
                w.make(board);
                pullsAgree = pullsAgree && (w.pull == kNone || pull == kNone || w.pull == pull);
                pull = w.pull == kNone ? pull : w.pull;
            }
            for (int p : {0, 1}) {
                board.pull = p;
                fits = fits ||
                       (pullsAgree && (pull == kNone || pull == p) && readingsOf(board) == read);
            }
            more = false;
            for (std::size_t i = 0; i < faults.size() && !more; ++i) {
                if (++way[i] < faults[i][cause[i]].size()) {
                    more = true;
                } else {
                    way[i] = 0;
                }
            }
        }
        if (!fits) {
            failure = "a choice of causes does not fit";
            return false;
        }
        bool more = false;
        for (std::size_t i = 0; i < faults.size() && !more; ++i) {
            if (++cause[i] < faults[i].size()) {
                more = true;
            } else {
                cause[i] = 0;
            }
        }
        if (!more) {
            return true;
        }
    }
}

// --- The faults a board holds, as the report names them --------------------

// One fault named: what the report says, and the cause behind it.
struct Named {
    std::string what;  // kind, direction, wires, far ends
    unsigned cause = 0;
};

std::string oneWire(const char *kind, const char *direction, std::size_t wire, std::size_t to) {
    return std::string(kind) + " " + direction + " " + std::to_string(wire) + " to " +
           std::to_string(to);
}

const char *stuckName(int level) { return level == 0 ? "stuck-low" : "stuck-high"; }

// A board's faults named at the report's level: each fault of one wire as
// the kind its readings show, with its one cause; a crossed cable as its
// cycles.
std::vector<Named> nameBoard(const std::vector<const ModelFault *> &faults, int pull) {
    Board board;
    for (const ModelFault *f : faults) {
        apply(*f, board);
    }
    const auto wireOfB = [&board](std::size_t line) {
        return static_cast<std::size_t>(std::find(board.bEnd.begin(), board.bEnd.end(), line) -
                                        board.bEnd.begin());
    };
    std::vector<Named> named;
    for (const ModelFault *f : faults) {
        const std::size_t n = f->wires[0];
        const std::size_t wire = f->port == kA ? n : wireOfB(n);
        const std::size_t to = board.bEnd[wire];
        switch (f->type) {
            case Type::Stuck:
                named.push_back({oneWire(stuckName(f->level), "both", wire, to),
                                 f->port == kA ? digital::kLineAStuck : digital::kLineBStuck});
                break;
            case Type::Open:
                named.push_back({oneWire(stuckName(pull), "both", wire, to), digital::kWireOpen});
                break;
            case Type::NoDrive:
                named.push_back(
                    {oneWire(stuckName(pull), f->port == kA ? "a-to-b" : "b-to-a", wire, to),
                     digital::kOutputDead});
                break;
            case Type::Reads:
                named.push_back(
                    {oneWire(stuckName(f->level), f->port == kA ? "b-to-a" : "a-to-b", wire, to),
                     digital::kInputDead});
                break;
            case Type::Short: {
                std::vector<std::size_t> wires = f->wires;
                std::sort(wires.begin(), wires.end());
                std::string what = "short";
                for (std::size_t w : wires) {
                    what += " " + std::to_string(w);
                }
                named.push_back({what});
                break;
            }
            case Type::Swap:
            case Type::Cycle:
                break;
        }
    }
    unsigned seen = 0;
    for (std::size_t n = 0; n < kLines; ++n) {
        if (board.bEnd[n] == n || ((seen >> n) & 1U) != 0) {
            continue;
        }
        std::vector<std::size_t> cycle;
        for (std::size_t at = n; ((seen >> at) & 1U) == 0; at = board.bEnd[at]) {
            seen |= 1U << at;
            cycle.push_back(at);
        }
        std::sort(cycle.begin(), cycle.end());
        std::string what = cycle.size() == 2 ? "swap" : "crossed";
        for (std::size_t w : cycle) {
            what += " " + std::to_string(w) + ">" + std::to_string(board.bEnd[w]);
        }
        named.push_back({what});
    }
    return named;
}

// The same, from a fault of the diagnosis; `level` keeps a cause's level
// where the kind names one cause.
Named nameFault(const Fault &f) {
    static const std::array<const char *, 3> directions = {"both", "a-to-b", "b-to-a"};
    const char *direction = directions.at(static_cast<std::size_t>(f.direction));
    const auto wire = static_cast<std::size_t>(f.wires[0]);
    const auto to = static_cast<std::size_t>(f.to[0]);
    switch (f.kind) {
        case Kind::StuckLow:
        case Kind::StuckHigh:
        case Kind::ReadsLow:
        case Kind::ReadsHigh:
            return {oneWire(stuckName(levelOf(f.kind)), direction, wire, to), f.causes};
        case Kind::Open:
        case Kind::NoDrive:  // matched at either level
            return {oneWire("?", direction, wire, to), f.causes};
        case Kind::Short: {
            std::string what = "short";
            for (int i = 0; i < f.wireCount; ++i) {
                what += " " + std::to_string(f.wires[static_cast<std::size_t>(i)]);
            }
            return {what};
        }
        case Kind::Swap:
        case Kind::Crossed: {
            std::string what = f.kind == Kind::Swap ? "swap" : "crossed";
            for (int i = 0; i < f.wireCount; ++i) {
                const auto at = static_cast<std::size_t>(i);
                what += " " + std::to_string(f.wires[at]) + ">" + std::to_string(f.to[at]);
            }
            return {what};
        }
        default:
            return {kindName(f.kind)};
    }
}

bool matches(const Named &fromDiagnosis, const Named &onBoard) {
    std::string what = onBoard.what;
    if (fromDiagnosis.what.rfind("? ", 0) == 0) {
        what = "?" + what.substr(what.find(' '));
    }
    const bool causeNamed = onBoard.cause == 0 || (fromDiagnosis.cause & onBoard.cause) != 0;
    return what == fromDiagnosis.what && causeNamed;
}

// Whether the explanation names this board's faults, with their causes.
bool covers(const Explanation &e, std::vector<Named> board) {
    if (static_cast<std::size_t>(e.faultCount) != board.size()) {
        return false;
    }
    for (int i = 0; i < e.faultCount; ++i) {
        const Named named = nameFault(e.faults[static_cast<std::size_t>(i)]);
        const auto found = std::find_if(board.begin(), board.end(),
                                        [&named](const Named &b) { return matches(named, b); });
        if (found == board.end()) {
            return false;
        }
        board.erase(found);
    }
    return true;
}

// Whether an explanation uses a fault beyond the model here (and so may
// fit where no set of the model's faults does).
bool beyondTheModel(const Explanation &e) {
    for (int i = 0; i < e.faultCount; ++i) {
        const Fault &f = e.faults[static_cast<std::size_t>(i)];
        const bool bigShort =
            f.kind == Kind::Short &&
            (f.wireCount > 3 || (f.wireCount == 3 && f.settle != digital::kSettleLow));
        if (bigShort || f.kind >= Kind::NothingDriven || f.kind == Kind::Reversed ||
            (f.kind == Kind::Crossed && f.wireCount > 3)) {
            return true;
        }
    }
    int cycles = 0;
    for (int i = 0; i < e.faultCount; ++i) {
        const Kind kind = e.faults[static_cast<std::size_t>(i)].kind;
        cycles += kind == Kind::Swap || kind == Kind::Crossed ? 1 : 0;
    }
    return cycles > 1;  // the model makes one cycle a fault, or two swaps
}

// --- The tests ----------------------------------------------------------------

const char *pullName(int pull) { return pull == 0 ? "pull down" : "pull up"; }

TEST(Diagnosis, GoodCableReadsWhatIsDrivenAndGivesNoFault) {
    const Readings &driven = digital::kDriven;
    EXPECT_EQ(driven.front(), 0x00);
    EXPECT_EQ(driven.back(), 0xFF);
    // Each line must see its own sequence, or a crossed pair would read good.
    for (std::size_t n = 0; n < kLines; ++n) {
        for (std::size_t m = 0; m < n; ++m) {
            SCOPED_TRACE("lines " + std::to_string(m) + " and " + std::to_string(n));
            bool differ = false;
            for (std::uint8_t value : driven) {
                differ = differ || bitOf(value, n) != bitOf(value, m);
            }
            EXPECT_TRUE(differ);
        }
    }
    for (int pull : {0, 1}) {
        SCOPED_TRACE(pullName(pull));
        Board board;
        board.pull = pull;
        const std::uint8_t undriven = pull == 0 ? 0x00 : 0xFF;
        const Both good{digital::goodReadings(),
                        digital::goodReadings(),
                        {undriven, undriven, undriven, undriven}};
        EXPECT_EQ(readingsOf(board), good);
        EXPECT_EQ(describe(diagnoseBoard(board)), "good");
    }
}

// What each single fault must be named, written out rule by rule: a line
// stuck or a wire open reads one level both ways, and undriven a stuck
// line reads its level at both ends while an open wire's ends read the
// pull; a dead output stage shows when its port drives and reads the pull,
// a dead input when its port reads and reads its level undriven too.
std::string expectedFor(const ModelFault &f, int pull) {
    const std::string n = std::to_string(f.wires[0]);
    const int level = f.type == Type::NoDrive || f.type == Type::Open ? pull : f.level;
    const std::string stuck = level == 0 ? "stuck-low " : "stuck-high ";
    const std::string drives = f.port == kA ? "a-to-b " : "b-to-a ";
    const std::string reads = f.port == kA ? "b-to-a " : "a-to-b ";
    switch (f.type) {
        case Type::Stuck:
        case Type::Open:
            return stuck + "both " + n + (level == pull ? " (A|B|open)" : " (A|B)");
        case Type::NoDrive:
            return stuck + drives + n + " (output|input)";
        case Type::Reads:
            return level == pull
                       ? stuck + reads + n + " (output|input)"
                       : (level == 0 ? "reads-low " : "reads-high ") + reads + n + " (input)";
        case Type::Short:
            return "short both " + n + "," + std::to_string(f.wires[1]);
        case Type::Swap:
        case Type::Cycle:
            return "swap both " + n + "," + std::to_string(f.wires[1]) + " to " +
                   std::to_string(f.wires[1]) + "," + n;
    }
    return "";
}

// The 144 single faults under both pulls: a board whose readings no other
// single fault gives is named to its one cause; every other lists each of
// its look-alikes, found here by the board model, as a cause.
TEST(Diagnosis, EverySimulatorFaultIsNamedExactly) {
    const std::vector<ModelFault> model = simulatorFaults();
    int alone = 0;
    for (const ModelFault &f : model) {
        for (int pull : {0, 1}) {
            SCOPED_TRACE(f.name + ", " + pullName(pull));
            Board board;
            board.pull = pull;
            apply(f, board);
            const Both read = readingsOf(board);
            int lookAlikes = 0;
            for (const ModelFault &g : model) {
                Board other;
                other.pull = pull;
                apply(g, other);
                lookAlikes += &g != &f && readingsOf(other) == read ? 1 : 0;
            }
            const Diagnosis d = diagnose(read);
            EXPECT_EQ(d.outcome, Outcome::Explained);
            EXPECT_EQ(d.undriven, pull == 0 ? digital::Undriven::Low : digital::Undriven::High);
            const std::string named = describe(d);
            EXPECT_EQ(named, expectedFor(f, pull));
            // One cause: no "|" among its causes.
            const bool oneCause = named.find('|') == std::string::npos;
            EXPECT_EQ(oneCause, lookAlikes == 0) << lookAlikes << " look-alikes";
            const std::size_t causes =
                static_cast<std::size_t>(std::count(named.begin(), named.end(), '|'));
            if (!oneCause) {
                EXPECT_EQ(causes, static_cast<std::size_t>(lookAlikes))
                    << "each look-alike is one more cause";
            }
            alone += lookAlikes == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(alone, 144) << "of 288";
}

TEST(Diagnosis, ShortsAreNamedWhateverLevelTheWiresSettleTo) {
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t n = 0; n < kLines; ++n) {
        for (std::size_t m = n + 1; m < kLines; ++m) {
            groups.push_back({n, m});
        }
    }
    groups.push_back({0, 1, 2});
    groups.push_back({1, 4, 6});
    groups.push_back({2, 5, 6, 7});
    groups.push_back({0, 1, 2, 3, 4, 5, 6, 7});

    for (const std::vector<std::size_t> &group : groups) {
        std::string name = "short both";
        for (std::size_t i = 0; i < group.size(); ++i) {
            name += (i == 0 ? " " : ",") + std::to_string(group[i]);
        }
        std::vector<Short> ways = {{group, Settle::LowWins}, {group, Settle::HighWins}};
        for (std::size_t w : group) {
            ways.push_back({group, Settle::OneWins, w});
        }
        for (const Short &way : ways) {
            SCOPED_TRACE(name + ", settling " + std::to_string(static_cast<int>(way.settle)) +
                         " wire " + std::to_string(way.winner));
            Board board;
            board.shorts.push_back(way);
            EXPECT_EQ(describe(diagnoseBoard(board)), name);
        }
    }
}

// Boards built by hand, with what they must be named.
struct BoardCase {
    const char *name;
    std::function<void(Board &)> build;
    const char *expected;
};

TEST(Diagnosis, CrossedCablesWholePortsAndFaultsThatShareAWire) {
    const BoardCase cases[] = {
        {"three wires crossed in a cycle", [](Board &b) { b.bEnd = {3, 1, 2, 5, 4, 0, 6, 7}; },
         "crossed both 0,3,5 to 3,5,0"},
        {"four wires crossed in a cycle, and a swap: one crossed cable",
         [](Board &b) { b.bEnd = {6, 7, 2, 1, 4, 3, 0, 5}; },
         "swap both 0,6 to 6,0; crossed both 1,3,5,7 to 7,1,3,5"},
        {"reversed connector: one fault, named as such",
         [](Board &b) { b.bEnd = {7, 6, 5, 4, 3, 2, 1, 0}; },
         "reversed both 0,1,2,3,4,5,6,7 to 7,6,5,4,3,2,1,0"},
        {"a reversed connector beside a stuck line stays reversed, plus that line",
         [](Board &b) {
             b.bEnd = {7, 6, 5, 4, 3, 2, 1, 0};
             b.stuck[kA][2] = 1;
         },
         "reversed both 0,1,2,3,4,5,6,7 to 7,6,5,4,3,2,1,0 shared; stuck-high both 2 to 5 (A|B) "
         "shared"},
        {"all four swaps but one: three swaps, no reversed connector",
         [](Board &b) { b.bEnd = {7, 6, 5, 3, 4, 2, 1, 0}; },
         "swap both 0,7 to 7,0; swap both 1,6 to 6,1; swap both 2,5 to 5,2"},
        {"a swap with a stuck line on it: the line named at its wire's far end",
         [](Board &b) {
             std::swap(b.bEnd[1], b.bEnd[6]);
             b.stuck[kB][6] = 1;
         },
         "stuck-high both 1 to 6 (A|B) shared; swap both 1,6 to 6,1 shared"},
        {"a short with one line's output dead: that cause alone",
         [](Board &b) {
             b.shorts.push_back({{4, 5}});
             b.noDrive[kA][5] = true;
         },
         "short both 4,5 shared; no-drive a-to-b 5 (output) shared"},
        {"a short with one line's input dead",
         [](Board &b) {
             b.shorts.push_back({{4, 5}});
             b.reads[kA][5] = 0;
         },
         "short both 4,5 shared; reads-low b-to-a 5 (input) shared"},
        {"a swap beside a short: no crossing inside the short is named",
         [](Board &b) {
             std::swap(b.bEnd[0], b.bEnd[7]);
             b.shorts.push_back({{2, 5}});
         },
         "swap both 0,7 to 7,0; short both 2,5"},
        {"faults on wires apart keep their whole sentences",
         [](Board &b) {
             b.shorts.push_back({{2, 5}});
             b.reads[kB][7] = 0;
         },
         "short both 2,5; stuck-low a-to-b 7 (output|input)"},
        {"an input that reads high on pull-downs reads high undriven too: no dead output",
         [](Board &b) { b.reads[kB][7] = 1; }, "reads-high a-to-b 7 (input)"},
        {"no cable, pull down", [](Board &b) { b.noCable = true; },
         "nothing-driven both 0,1,2,3,4,5,6,7 (output|cable) 00/00"},
        {"neither port drives, pull up",
         [](Board &b) {
             b.noDrive[kA].fill(true);
             b.noDrive[kB].fill(true);
             b.pull = 1;
         },
         "nothing-driven both 0,1,2,3,4,5,6,7 (output|cable) FF/FF"},
        {"A drives nothing, B does", [](Board &b) { b.noDrive[kA].fill(true); },
         "port-constant a-to-b 0,1,2,3,4,5,6,7 (output|input) 00/00"},
        {"B's inputs read a pattern of their own",
         [](Board &b) {
             for (std::size_t n = 0; n < kLines; ++n) {
                 b.reads[kB][n] = bitOf(0xA5, n);
             }
         },
         "port-constant a-to-b 0,1,2,3,4,5,6,7 (input) A5/00"},
        {"B held at 0x55 from outside, no cable",
         [](Board &b) {
             b.noCable = true;
             b.heldB = 0x55;
         },
         "port-held both 0,1,2,3,4,5,6,7 (cable) 55/00"},
        {"B held, and one of A's inputs reads high: five ways",
         [](Board &b) {
             b.noCable = true;
             b.heldB = 0x55;
             b.reads[kA][3] = 1;
         },
         "port-constant a-to-b 0,1,2,3,4,5,6,7 (input) 55/00 shared; port-constant b-to-a "
         "0,1,2,3,4,5,6,7 (input) 08/00 shared | port-constant b-to-a 0,1,2,3,4,5,6,7 (input) "
         "08/00 shared; port-held both 0,1,2,3,4,5,6,7 (cable) 55/00 shared | port-constant "
         "b-to-a 0,1,2,3,4,5,6,7 (input) 08/00 shared; port-held both 0,1,2,3,4,5,6,7 (cable) "
         "55/FF shared | port-held both 0,1,2,3,4,5,6,7 (cable) 55/00 shared; stuck-high both 3 "
         "(A) shared | port-held both 0,1,2,3,4,5,6,7 (cable) 55/00 shared; reads-high b-to-a 3 "
         "(input) shared"},
        {"three wires open read like a short of them with one line stuck",
         [](Board &b) { b.open[1] = b.open[4] = b.open[6] = true; },
         "stuck-low both 1 (A|B) shared; short both 1,4,6 shared | short both 1,4,6 shared; "
         "stuck-low both 4 (A|B) shared | short both 1,4,6 shared; stuck-low both 6 (A|B) "
         "shared"},
        {"wire 0 open on pull-ups beside a line stuck low: the undriven reads rule out "
         "pull-downs, and a line stuck low is no open wire there",
         [](Board &b) {
             b.pull = 1;
             b.open[0] = true;
             b.stuck[kA][1] = 0;
         },
         "stuck-high both 0 (A|B|open); stuck-low both 1 (A|B)"},
        {"floating inputs and a good cable", [](Board &b) { b.pull = kFloat; }, "good"},
        {"floating inputs: an open wire's ends keep their last drives, and it is named",
         [](Board &b) {
             b.pull = kFloat;
             b.open[3] = true;
         },
         "open both 3 (open)"},
        {"floating inputs: a short and a dead output",
         [](Board &b) {
             b.pull = kFloat;
             b.shorts.push_back({{1, 6}});
             b.noDrive[kB][4] = true;
         },
         "short both 1,6; stuck-low b-to-a 4 (output|input)"},
        {"two wires open and a third stuck high: three faults, wire 6 a group of its own",
         [](Board &b) {
             b.open[1] = b.open[4] = true;
             b.stuck[kA][6] = 1;
         },
         "stuck-low both 1 (A|B) shared; short both 1,4 shared; stuck-high both 6 (A|B) | "
         "stuck-low both 1 (A|B|open); stuck-low both 4 (A|B|open); stuck-high both 6 (A|B) | "
         "short both 1,4 shared; stuck-low both 4 (A|B) shared; stuck-high both 6 (A|B)"},
    };
    for (const BoardCase &c : cases) {
        SCOPED_TRACE(c.name);
        Board board;
        c.build(board);
        EXPECT_EQ(describe(diagnoseBoard(board)), c.expected);
    }
}

// A wire left out is left out at both its ends, whichever lines they are
// on a crossed cable: here wire 2's end at A reads wrong, and is left out.
// Lines B5 and A5 read wire 2's code: swapped, or shorted with wire 2's
// driver winning.
TEST(Diagnosis, AWireLeftOutIsLeftOutAtBothEndsOfACrossedCable) {
    Readings aToB = digital::goodReadings();
    for (std::uint8_t &byte : aToB) {
        const unsigned b2 = (byte >> 2U) & 1U;
        const unsigned b5 = (byte >> 5U) & 1U;
        byte = static_cast<std::uint8_t>((byte & ~0x24U) | (b2 << 5U) | (b5 << 2U));
    }
    Readings bToA = aToB;
    for (std::uint8_t &byte : bToA) {
        byte = static_cast<std::uint8_t>(byte & ~0x04U);
    }
    EXPECT_EQ(describe(digital::diagnose(aToB, bToA, digital::Idle{}, 1U << 2U)),
              "short both 2,5 | swap both 2,5 to 5,2");
}

// Two faults on one wire are worked out together; a wire left out beside
// them, whatever it read, changes nothing of how they are named.
TEST(Diagnosis, AWireLeftOutBesideTwoFaultsOnOneWireChangesNothing) {
    const struct {
        BoardCase board;
        std::size_t left;
    } cases[] = {
        {{"a swap with a stuck line on it",
          [](Board &b) {
              std::swap(b.bEnd[1], b.bEnd[6]);
              b.stuck[kB][6] = 1;
          },
          "stuck-high both 1 to 6 (A|B) shared; swap both 1,6 to 6,1 shared"},
         3},
        {{"a short with one line's output dead",
          [](Board &b) {
              b.shorts.push_back({{4, 5}});
              b.noDrive[kA][5] = true;
          },
          "short both 4,5 shared; no-drive a-to-b 5 (output) shared"},
         0},
        {{"a short with one line's input dead",
          [](Board &b) {
              b.shorts.push_back({{4, 5}});
              b.reads[kA][5] = 0;
          },
          "short both 4,5 shared; reads-low b-to-a 5 (input) shared"},
         7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.board.name);
        Board board;
        c.board.build(board);
        Both read = readingsOf(board);
        // The wire left out reads high at all-low one way, low at all-high the other.
        read.first[0] = static_cast<std::uint8_t>(read.first[0] | (1U << c.left));
        read.second[6] = static_cast<std::uint8_t>(read.second[6] & ~(1U << c.left));
        EXPECT_EQ(describe(diagnose(read, 1U << c.left)), c.board.expected);
    }
}

// A line left out says nothing of the faults on the wire that reaches it:
// here wire 5 reaches line B2 on a swapped cable, and line 2 is left out;
// what B2 read, a mix no fault of wire 5's lines gives, changes nothing of
// how the four faults are named.
TEST(Diagnosis, ALineLeftOutOnACrossedCableSaysNothingOfTheWireThatReachesIt) {
    Board board;
    std::swap(board.bEnd[2], board.bEnd[5]);
    board.stuck[kA][5] = 0;
    board.stuck[kA][0] = 1;
    board.stuck[kA][7] = 1;
    const Both read = readingsOf(board);
    Both mixed = read;
    mixed.first[1] = static_cast<std::uint8_t>(mixed.first[1] | (1U << 2U));
    const std::string named = describe(diagnose(read, 1U << 2U));
    EXPECT_NE(named, "unexplained");
    EXPECT_EQ(describe(diagnose(mixed, 1U << 2U)), named);
}

// A short of three wires, with two of them reading a level of their own
// one way: the third reads what the short gives, and the other two may
// read otherwise, each by its own fault.
TEST(Diagnosis, AShortWithDeadInputsOnTwoOfItsWiresIsNamed) {
    Board board;
    board.shorts.push_back({{0, 1, 2}});
    board.reads[kB][0] = 0;
    board.reads[kB][1] = 1;
    EXPECT_EQ(describe(diagnoseBoard(board)),
              "reads-low a-to-b 0 (input) shared; short both 0,1,2 shared; reads-high a-to-b 1 "
              "(input) shared");
}

// Groups that only three faults explain, and no fewer: the search must try
// sets of three in a group before it gives the group up. A0's input reads
// low and wires 0 and 1 are shorted; the third fault meets the short, or is
// on a wire apart that reads like A0 and so joins their group.
TEST(Diagnosis, AGroupOfThreeFaultsIsNamedWhole) {
    const auto deadInputAndShort = [](Board &b) {
        b.reads[kA][0] = 0;
        b.shorts.push_back({{0, 1}});
    };
    const BoardCase cases[] = {
        {"wire 1 open too, pull down",
         [&](Board &b) {
             deadInputAndShort(b);
             b.open[1] = true;
         },
         "reads-low b-to-a 0 (input) shared; short both 0,1 shared; open both 1 (open) shared"},
        {"wire 1 open too, pull up",
         [&](Board &b) {
             deadInputAndShort(b);
             b.open[1] = true;
             b.pull = 1;
         },
         "reads-low b-to-a 0 (input) shared; short both 0,1 shared; open both 1 (open) shared"},
        {"line A2 stuck low too, apart from them",
         [&](Board &b) {
             deadInputAndShort(b);
             b.stuck[kA][2] = 0;
         },
         "reads-low b-to-a 0 (input) shared; short both 0,1 shared; stuck-low both 2 (A|B|open)"},
    };
    for (const BoardCase &c : cases) {
        SCOPED_TRACE(c.name);
        Board board;
        c.build(board);
        EXPECT_EQ(describe(diagnoseBoard(board)), c.expected);
    }
}

// Six faults on wires apart, two of them look-alikes of a short with a line
// stuck: more sets fit than the search keeps, and the list says it is cut.
// Each explanation it keeps still names only causes that fit together.
TEST(Diagnosis, AListTheSearchCutSaysSo) {
    const std::vector<ModelFault> model = simulatorFaults();
    const std::vector<std::vector<std::string>> boards = {
        // Four faults, one group of them with more fits than the search keeps.
        {"A5:stuck=0", "wire1-7:short", "A0:reads=0", "B2:reads=1"},
        // Two shorts and faults beside them: a cut list whose explanations
        // would read as groups, were it whole.
        {"wire2-4:short", "A5:reads=0", "wire2:open", "B2:reads=1", "A0:no-drive", "wire1-2:short"},
    };
    for (const std::vector<std::string> &names : boards) {
        Board board;
        board.pull = 1;
        for (const std::string &name : names) {
            const auto f = std::find_if(model.begin(), model.end(),
                                        [&name](const ModelFault &m) { return m.name == name; });
            ASSERT_NE(f, model.end()) << name;
            apply(*f, board);
        }
        const Both read = readingsOf(board);
        const Diagnosis d = diagnose(read);
        EXPECT_EQ(d.outcome, Outcome::Ambiguous) << names.front();
        EXPECT_TRUE(d.moreAlternatives) << describe(d);
        // Of a cut list, what every explanation has is not known: told whole.
        EXPECT_EQ(d.groupCount, 0) << describe(d);
        EXPECT_EQ(d.certainCount, 0) << describe(d);
        for (int a = 0; a < d.alternativeCount; ++a) {
            std::string failure;
            EXPECT_TRUE(everyCauseFits(d.alternatives[static_cast<std::size_t>(a)], read, failure))
                << failure << ": " << describe(d);
        }
    }
}

// A list changed after the search is told in groups afresh: one choice
// dropped leaves the group the two others, the fault beside it unchanged;
// one explanation left is told whole.
TEST(Diagnosis, AListChangedIsToldInGroupsAfresh) {
    Board board;
    board.open[1] = true;
    board.open[2] = true;
    board.stuck[kA][5] = 1;
    Diagnosis d = diagnose(readingsOf(board));
    ASSERT_EQ(d.alternativeCount, 3) << describe(d);
    ASSERT_EQ(d.groupCount, 1);
    EXPECT_EQ(d.groups[0].wires, 0x06U);
    ASSERT_EQ(d.certainCount, 1);
    EXPECT_EQ(describe(d.certain[0]), "stuck-high both 5 (A|B)");
    const std::string kept =
        describe(digital::choiceOf(d, 0, 0)) + " / " + describe(digital::choiceOf(d, 0, 2));
    d.alternatives[1] = d.alternatives[2];
    d.alternativeCount = 2;
    digital::groupAlternatives(d);
    ASSERT_EQ(d.groupCount, 1);
    ASSERT_EQ(digital::choiceCount(d, 0), 2);
    EXPECT_EQ(describe(digital::choiceOf(d, 0, 0)) + " / " + describe(digital::choiceOf(d, 0, 1)),
              kept);
    ASSERT_EQ(d.certainCount, 1);
    EXPECT_EQ(describe(d.certain[0]), "stuck-high both 5 (A|B)");
    d.alternativeCount = 1;
    d.outcome = Outcome::Explained;
    digital::groupAlternatives(d);
    EXPECT_EQ(d.groupCount, 0);
    EXPECT_EQ(d.certainCount, 0);
}

// Groups are told only where the list has every combination of their
// choices, as a list a guide's steps leave may not: choices that go
// together are one group, and a list that is no product is told whole.
TEST(Diagnosis, GroupsAreToldOnlyWhereTheListHasEveryCombination) {
    // Wires 1 and 2 read low and 5 and 6 high: two groups of three choices.
    Board board;
    board.open[1] = true;
    board.open[2] = true;
    board.stuck[kA][5] = 1;
    board.stuck[kA][6] = 1;
    const Diagnosis d = diagnose(readingsOf(board));
    ASSERT_EQ(d.groupCount, 2) << describe(d);
    ASSERT_EQ(digital::choiceCount(d, 0), 3);
    ASSERT_EQ(digital::choiceCount(d, 1), 3);
    // Wire 3: line B3 reads high, or line A3 is stuck high.
    Board readsHigh;
    readsHigh.reads[kB][3] = 1;
    Board stuckHigh;
    stuckHigh.stuck[kA][3] = 1;
    const std::array<Explanation, 2> onWire3 = {diagnose(readingsOf(readsHigh)).alternatives[0],
                                                diagnose(readingsOf(stuckHigh)).alternatives[0]};
    // Each explanation: a choice of wires 1 and 2's, of wire 3's (-1: none)
    // and of wires 5 and 6's.
    const auto grouped = [&](std::initializer_list<std::array<int, 3>> list) {
        Diagnosis left = d;
        left.alternativeCount = 0;
        for (const auto &[low, three, high] : list) {
            Explanation e;
            for (const Explanation &part :
                 {digital::choiceOf(d, 0, low),
                  three < 0 ? Explanation{} : onWire3.at(static_cast<std::size_t>(three)),
                  digital::choiceOf(d, 1, high)}) {
                for (int i = 0; i < part.faultCount; ++i) {
                    e.faults[static_cast<std::size_t>(e.faultCount++)] =
                        part.faults[static_cast<std::size_t>(i)];
                }
            }
            left.alternatives[static_cast<std::size_t>(left.alternativeCount++)] = e;
        }
        left.outcome = Outcome::Ambiguous;
        left.moreAlternatives = false;
        digital::groupAlternatives(left);
        std::string groups;
        for (int g = 0; g < left.groupCount; ++g) {
            groups += (g == 0 ? "" : " ") +
                      std::to_string(left.groups[static_cast<std::size_t>(g)].wires) + "x" +
                      std::to_string(digital::choiceCount(left, g));
        }
        return groups;
    };
    // Three of the four combinations: no product, told whole.
    EXPECT_EQ(grouped({{0, -1, 0}, {1, -1, 1}, {0, -1, 1}}), "");
    EXPECT_EQ(grouped({{0, -1, 0}, {1, -1, 1}, {0, -1, 1}, {1, -1, 0}}), "6x2 96x2");
    // Wires 1 and 2's choice goes with 5 and 6's, wire 3's is free: two
    // groups, one of them all four wires.
    EXPECT_EQ(grouped({{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}}), "102x2 8x2");
}

TEST(Diagnosis, UnexplainedLinesAreDecodedPatternByPattern) {
    // Line 2 reads high at all-low, line 6 low at all-high; nothing else.
    Readings aToB = digital::goodReadings();
    aToB[0] = 0x04;
    aToB[6] = 0xBF;
    const Readings good = digital::goodReadings();
    EXPECT_EQ(digital::misread(aToB, 2), 0x01);
    EXPECT_EQ(digital::misread(aToB, 6), 0x40);
    EXPECT_EQ(digital::misread(aToB, 0), 0x00);
    EXPECT_EQ(digital::misread(good, 5), 0x00);
    // Reading low throughout is wrong wherever the line was driven high.
    unsigned driveHigh = 0;
    for (std::size_t p = 0; p < good.size(); ++p) {
        driveHigh |= static_cast<unsigned>(bitOf(good[p], 3)) << p;
    }
    EXPECT_EQ(digital::misread(Readings{}, 3), driveHigh);
}

// Every set of one or two of the model's faults, under either pull, by the
// readings it gives.
struct Fit {
    std::vector<const ModelFault *> faults;
    int pull;
    int size;  // a crossed cable is one fault
};

std::map<Both, std::vector<Fit>> everyFit(const std::vector<ModelFault> &model) {
    std::map<Both, std::vector<Fit>> fits;
    const auto add = [&fits](const std::vector<const ModelFault *> &faults) {
        int size = 0;
        bool cable = false;
        for (const ModelFault *f : faults) {
            size += isCable(*f) ? 0 : 1;
            cable = cable || isCable(*f);
        }
        size += cable ? 1 : 0;
        for (int pull : {0, 1}) {
            Board board;
            board.pull = pull;
            for (const ModelFault *f : faults) {
                apply(*f, board);
            }
            fits[readingsOf(board)].push_back({faults, pull, size});
        }
    };
    for (std::size_t i = 0; i < model.size(); ++i) {
        add({&model[i]});
        for (std::size_t j = i + 1; j < model.size(); ++j) {
            if (holdable(model[i], model[j])) {
                add({&model[i], &model[j]});
            }
        }
    }
    return fits;
}

struct ManyTally {
    int boards = 0;
    int exact = 0;    // one explanation
    int planted = 0;  // the planted set among the answers, when nothing smaller fits
    int smaller = 0;  // fewer faults than planted fit
    int cut = 0;      // lists the search cut
    int grouped = 0;  // ambiguous, told group by group
    int groups = 0;   // the ambiguous groups of those
};

// The faults of an explanation, as sentences' keys, in order.
std::vector<std::string> faultKeys(const Explanation &e) {
    std::vector<std::string> keys;
    for (int i = 0; i < e.faultCount; ++i) {
        keys.push_back(describe(e.faults[static_cast<std::size_t>(i)]));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// An ambiguous result told group by group: its groups are on wires apart,
// every choice of one a group, with the faults every explanation has, is
// an explanation whose every cause fits, and a whole list is exactly those
// choices.
void expectGroupsFit(const Diagnosis &d, const Both &read, ManyTally &tally) {
    if (d.groupCount == 0) {
        return;
    }
    ++tally.grouped;
    tally.groups += d.groupCount;
    ASSERT_EQ(d.outcome, Outcome::Ambiguous);
    unsigned seen = 0;
    for (int g = 0; g < d.groupCount; ++g) {
        const unsigned wires = digital::choiceWires(d, g);
        EXPECT_EQ(wires & seen, 0U) << "groups meet: " << describe(d);
        seen |= wires;
        ASSERT_GE(digital::choiceCount(d, g), 2) << describe(d);
    }
    std::vector<std::vector<std::string>> whole;
    for (int a = 0; a < d.alternativeCount; ++a) {
        whole.push_back(faultKeys(d.alternatives[static_cast<std::size_t>(a)]));
    }
    std::vector<int> choice(static_cast<std::size_t>(d.groupCount), 0);
    std::size_t combinations = 0;
    for (bool more = true; more;) {
        Explanation e;
        for (int i = 0; i < d.certainCount; ++i) {
            e.faults[static_cast<std::size_t>(e.faultCount++)] =
                d.certain[static_cast<std::size_t>(i)];
        }
        for (int g = 0; g < d.groupCount; ++g) {
            const Explanation part = digital::choiceOf(d, g, choice[static_cast<std::size_t>(g)]);
            for (int i = 0; i < part.faultCount; ++i) {
                ASSERT_LT(e.faultCount, digital::kMaxExplanationFaults);
                e.faults[static_cast<std::size_t>(e.faultCount++)] =
                    part.faults[static_cast<std::size_t>(i)];
            }
        }
        std::string failure;
        EXPECT_TRUE(everyCauseFits(e, read, failure)) << failure << ": " << describe(e);
        if (!d.moreAlternatives) {
            EXPECT_NE(std::find(whole.begin(), whole.end(), faultKeys(e)), whole.end())
                << describe(e) << " is not among " << describe(d);
        }
        ++combinations;
        more = false;
        for (int g = 0; g < d.groupCount && !more; ++g) {
            int &c = choice[static_cast<std::size_t>(g)];
            more = ++c < digital::choiceCount(d, g);
            c = more ? c : 0;
        }
    }
    if (!d.moreAlternatives) {
        EXPECT_EQ(combinations, whole.size()) << describe(d);
    }
}

struct Tally {
    int pairs = 0;
    int exact = 0;
    int several = 0;
    int mostAlternatives = 0;
    int likeOneFault = 0;
    int unexplained = 0;
    int beyond = 0;  // explanations that use faults beyond the test's model
    // The same with causes set aside: how many the model's fits name.
    int kindsOne = 0;
    int kindsSeveral = 0;
    int kindsMost = 0;
    ManyTally grouping;  // the ambiguous told group by group
};

// Judges one board's diagnosis against every fit of the model.
void judge(const std::string &name, const Both &read, int pull,
           const std::map<Both, std::vector<Fit>> &fits, Tally &tally) {
    SCOPED_TRACE(name + ", " + pullName(pull));
    const Diagnosis d = diagnose(read);
    ASSERT_NE(d.outcome, Outcome::Good);
    ++tally.pairs;
    const auto found = fits.find(read);
    int smallest = 3;
    if (found != fits.end()) {
        for (const Fit &fit : found->second) {
            smallest = std::min(smallest, fit.size);
        }
    }
    if (d.outcome == Outcome::Unexplained) {
        ASSERT_EQ(smallest, 3) << "unexplained, but a set of the model fits";
        ++tally.unexplained;
        return;
    }
    ASSERT_LE(d.alternativeCount, digital::kMaxAlternatives);
    ASSERT_FALSE(d.moreAlternatives) << describe(d);
    int size = 0;
    for (int a = 0; a < d.alternativeCount; ++a) {
        const Explanation &e = d.alternatives[static_cast<std::size_t>(a)];
        std::string failure;
        EXPECT_TRUE(everyCauseFits(e, read, failure)) << failure << ": " << describe(e);
        EXPECT_TRUE(a == 0 || sizeOf(e) == size) << "not all of one size: " << describe(d);
        size = sizeOf(e);
        tally.beyond += beyondTheModel(e) ? 1 : 0;
    }
    EXPECT_LE(size, smallest) << describe(d);
    expectGroupsFit(d, read, tally.grouping);
    // Every fit of the smallest size is among those named.
    std::vector<std::string> kinds;
    if (found != fits.end()) {
        for (const Fit &fit : found->second) {
            if (fit.size != size) {
                continue;
            }
            const std::vector<Named> board = nameBoard(fit.faults, fit.pull);
            std::vector<std::string> whats;
            for (const Named &n : board) {
                whats.push_back(n.what);
            }
            std::sort(whats.begin(), whats.end());
            std::string key;
            for (const std::string &what : whats) {
                key += what + "; ";
            }
            if (std::find(kinds.begin(), kinds.end(), key) == kinds.end()) {
                kinds.push_back(key);
            }
            bool covered = false;
            for (int a = 0; a < d.alternativeCount && !covered; ++a) {
                covered = covers(d.alternatives[static_cast<std::size_t>(a)], board);
            }
            std::string faults;
            for (const ModelFault *f : fit.faults) {
                faults += f->name + " ";
            }
            EXPECT_TRUE(covered) << "left out: " << faults << pullName(fit.pull)
                                 << "\nnamed: " << describe(d);
        }
    }
    const int named = static_cast<int>(kinds.size());
    tally.kindsOne += named == 1 ? 1 : 0;
    tally.kindsSeveral += named > 1 ? 1 : 0;
    tally.kindsMost = std::max(tally.kindsMost, named);
    tally.exact += d.outcome == Outcome::Explained ? 1 : 0;
    tally.several += d.outcome == Outcome::Ambiguous ? 1 : 0;
    tally.mostAlternatives = std::max(tally.mostAlternatives, d.alternativeCount);
    tally.likeOneFault += size == 1 ? 1 : 0;
}

TEST(Diagnosis, EveryPairOfSimulatorFaultsIsToldAsFarAsItsReadingsAllow) {
    std::vector<ModelFault> model = simulatorFaults();
    const std::size_t simulated = model.size();
    const std::vector<ModelFault> more = realBoardFaults();
    model.insert(model.end(), more.begin(), more.end());
    const std::map<Both, std::vector<Fit>> fits = everyFit(model);

    Tally tally;
    for (std::size_t i = 0; i < simulated; ++i) {
        for (std::size_t j = i + 1; j < simulated; ++j) {
            if (simulatorRefuses(model[i], model[j])) {
                continue;
            }
            for (int pull : {0, 1}) {
                Board board;
                board.pull = pull;
                apply(model[i], board);
                apply(model[j], board);
                judge(model[i].name + "," + model[j].name, readingsOf(board), pull, fits, tally);
            }
        }
    }
    // The figures, for the notes; the checks are above.
    std::printf(
        "pairs %d: exact %d, several %d (at most %d), like one fault %d, unexplained %d, "
        "beyond the model %d; kinds alone: one %d, several %d (at most %d); told in groups %d\n",
        tally.pairs, tally.exact, tally.several, tally.mostAlternatives, tally.likeOneFault,
        tally.unexplained, tally.beyond, tally.kindsOne, tally.kindsSeveral, tally.kindsMost,
        tally.grouping.grouped);
    EXPECT_EQ(tally.pairs, 2 * (144 * 143 / 2 - 32 - 8 * 21));
}

// What a sample of planted boards came to, for the notes.
// A board of several faults: never "unexplained", every explanation gives
// exactly the readings, and when the explanations have as many faults as
// were planted and the list is whole, the planted set is among them.
void judgeMany(const std::vector<const ModelFault *> &faults, int pull, ManyTally &tally) {
    std::string name;
    Board board;
    board.pull = pull;
    int planted = 0;
    bool cable = false;
    for (const ModelFault *f : faults) {
        name += f->name + " ";
        apply(*f, board);
        planted += isCable(*f) ? 0 : 1;
        cable = cable || isCable(*f);
    }
    planted += cable ? 1 : 0;
    SCOPED_TRACE(name + pullName(pull));
    const Both read = readingsOf(board);
    const Diagnosis d = diagnose(read);
    ++tally.boards;
    ASSERT_NE(d.outcome, Outcome::Good);
    ASSERT_NE(d.outcome, Outcome::Unexplained);
    int size = 0;
    for (int e = 0; e < d.alternativeCount; ++e) {
        const Explanation &x = d.alternatives[static_cast<std::size_t>(e)];
        std::string failure;
        EXPECT_TRUE(everyCauseFits(x, read, failure)) << failure << ": " << describe(d);
        size = sizeOf(x);
    }
    EXPECT_LE(size, planted) << describe(d);
    expectGroupsFit(d, read, tally);
    tally.exact += d.outcome == Outcome::Explained ? 1 : 0;
    tally.cut += d.moreAlternatives ? 1 : 0;
    tally.smaller += size < planted ? 1 : 0;
    if (size == planted && !d.moreAlternatives) {
        const std::vector<Named> named = nameBoard(faults, pull);
        bool found = false;
        for (int e = 0; e < d.alternativeCount && !found; ++e) {
            found = covers(d.alternatives[static_cast<std::size_t>(e)], named);
        }
        EXPECT_TRUE(found) << "the planted set is not among " << describe(d);
        tally.planted += found ? 1 : 0;
    }
}

bool holdableAll(const std::vector<const ModelFault *> &faults) {
    for (std::size_t i = 0; i < faults.size(); ++i) {
        for (std::size_t j = i + 1; j < faults.size(); ++j) {
            if (faults[i] == faults[j] || !holdable(*faults[i], *faults[j])) {
                return false;
            }
        }
    }
    return true;
}

TEST(Diagnosis, ThreeFaultsAreExplainedExactlyWithThePlantedSetAmongTheAnswers) {
    const std::vector<ModelFault> model = simulatorFaults();
    std::mt19937 draw(20261220);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same draws each run
    std::uniform_int_distribution<std::size_t> any(0, model.size() - 1);
    ManyTally tally;
    while (tally.boards < 600 && !testing::Test::HasFatalFailure()) {
        const std::vector<const ModelFault *> faults = {&model[any(draw)], &model[any(draw)],
                                                        &model[any(draw)]};
        if (holdableAll(faults)) {
            judgeMany(faults, tally.boards % 2, tally);
        }
    }
    std::printf(
        "three faults, %d boards: one explanation %d, planted among the answers %d, "
        "fewer faults fit %d, lists cut %d, told in groups %d (%d groups)\n",
        tally.boards, tally.exact, tally.planted, tally.smaller, tally.cut, tally.grouped,
        tally.groups);
}

// The wires a simulator fault is on, by their A end, on a straight cable.
unsigned wiresOf(const ModelFault &f) {
    unsigned wires = 0;
    for (const std::size_t w : f.wires) {
        wires |= 1U << w;
    }
    return wires;
}

TEST(Diagnosis, FourToSixFaultsOnSeparateWiresAreEachNamed) {
    const std::vector<ModelFault> model = simulatorFaults();
    std::mt19937 draw(20261221);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same draws each run
    std::uniform_int_distribution<std::size_t> any(0, model.size() - 1);
    std::uniform_int_distribution<std::size_t> howMany(4, 6);
    ManyTally tally;
    while (tally.boards < 300 && !testing::Test::HasFatalFailure()) {
        const std::size_t count = howMany(draw);
        std::vector<const ModelFault *> faults;
        unsigned used = 0;
        for (int tries = 0; tries < 200 && faults.size() < count; ++tries) {
            const ModelFault &f = model[any(draw)];
            if ((wiresOf(f) & used) == 0) {
                faults.push_back(&f);
                used |= wiresOf(f);
            }
        }
        if (faults.size() == count) {
            judgeMany(faults, tally.boards % 2, tally);
        }
    }
    std::printf(
        "four to six faults on separate wires, %d boards: one explanation %d, planted "
        "among the answers %d, fewer faults fit %d, lists cut %d, told in groups %d (%d "
        "groups)\n",
        tally.boards, tally.exact, tally.planted, tally.smaller, tally.cut, tally.grouped,
        tally.groups);
}

}  // namespace
