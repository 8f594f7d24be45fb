// The digital diagnosis against a small model of the simulated board and its
// cable: every fault the board can hold, under either pull, must come out as
// the fault it is. The model works from the driven bytes alone, as a board
// would; it knows no codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "diagnosis.h"

namespace {

using digital::Diagnosis;
using digital::Direction;
using digital::Fault;
using digital::Kind;
using digital::Readings;

constexpr std::size_t kLines = 8;
constexpr std::size_t kA = 0;
constexpr std::size_t kB = 1;
constexpr std::size_t kNoLine = kLines;
constexpr int kNone = -1;
constexpr std::array<int, kLines> kNoLevel = {kNone, kNone, kNone, kNone,
                                              kNone, kNone, kNone, kNone};

// How the drivers of one net settle when they disagree.
enum class Settle { LowWins, HighWins, OneWins };

// Two ports with their pins, and the cable between them. Wire n runs from
// A's pin n to B's pin bEnd[n]; a short joins two wires.
struct Board {
    int pull = 0;  // what an undriven input reads
    std::array<std::array<int, kLines>, 2> stuck = {kNoLevel, kNoLevel};
    std::array<std::array<bool, kLines>, 2> noDrive{};
    std::array<std::array<int, kLines>, 2> reads = {kNoLevel, kNoLevel};
    std::array<std::size_t, kLines> bEnd = {0, 1, 2, 3, 4, 5, 6, 7};
    std::array<bool, kLines> open{};
    std::vector<std::array<std::size_t, 2>> shorts;
    Settle settle = Settle::LowWins;
    std::size_t winner = kNoLine;  // the wire whose driver wins, for OneWins
};

std::size_t pin(std::size_t port, std::size_t line) { return port * kLines + line; }

// What the reading port reads while `driver` drives each of `driven`.
Readings readBack(const Board &board, std::size_t driver, const Readings &driven) {
    std::array<std::size_t, 2 * kLines> net{};
    std::iota(net.begin(), net.end(), std::size_t{0});
    const auto root = [&net](std::size_t p) {
        while (net[p] != p) {
            p = net[p];
        }
        return p;
    };
    const auto join = [&](std::size_t p, std::size_t q) { net[root(p)] = root(q); };
    for (std::size_t n = 0; n < kLines; ++n) {
        if (!board.open[n]) {
            join(pin(kA, n), pin(kB, board.bEnd[n]));
        }
    }
    for (const auto &s : board.shorts) {
        join(pin(kA, s[0]), pin(kA, s[1]));
    }

    const std::size_t reader = 1 - driver;
    Readings result{};
    for (std::size_t p = 0; p < result.size(); ++p) {
        unsigned value = 0;
        for (std::size_t r = 0; r < kLines; ++r) {
            int level = board.reads[reader][r];
            if (level == kNone) {
                // A stuck pin holds its whole net (a low among them wins);
                // otherwise the drivers settle; with none, the pull.
                int stuck = kNone;
                int lowWins = kNone;
                int highWins = kNone;
                int winner = kNone;
                for (std::size_t port : {kA, kB}) {
                    for (std::size_t line = 0; line < kLines; ++line) {
                        if (root(pin(port, line)) != root(pin(reader, r))) {
                            continue;
                        }
                        const int held = board.stuck[port][line];
                        if (held != kNone) {
                            stuck = stuck == kNone ? held : (stuck & held);
                        } else if (port == driver && !board.noDrive[port][line]) {
                            const int bit = (driven[p] >> line) & 1;
                            lowWins = lowWins == kNone ? bit : (lowWins & bit);
                            highWins = highWins == kNone ? bit : (highWins | bit);
                            winner = line == board.winner ? bit : winner;
                        }
                    }
                }
                if (stuck != kNone) {
                    level = stuck;
                } else if (lowWins == kNone) {
                    level = board.pull;
                } else if (board.settle == Settle::HighWins) {
                    level = highWins;
                } else if (board.settle == Settle::OneWins && winner != kNone) {
                    level = winner;
                } else {
                    level = lowWins;
                }
            }
            value |= static_cast<unsigned>(level) << r;
        }
        result[p] = static_cast<std::uint8_t>(value);
    }
    return result;
}

Diagnosis diagnoseBoard(const Board &board) {
    return digital::diagnose(readBack(board, kA, digital::kDriven),
                             readBack(board, kB, digital::kDriven));
}

Fault fault(Kind kind, Direction direction, const std::vector<int> &wires,
            const std::vector<int> &to = {}) {
    Fault f;
    f.kind = kind;
    f.direction = direction;
    f.wireCount = static_cast<int>(wires.size());
    std::copy(wires.begin(), wires.end(), f.wires.begin());
    std::copy(to.begin(), to.end(), f.to.begin());
    return f;
}

Fault unexplained(Direction direction, const std::vector<int> &wires, const Readings &aToB,
                  const Readings &bToA) {
    Fault f = fault(Kind::Unexplained, direction, wires);
    f.readAToB = aToB;
    f.readBToA = bToA;
    return f;
}

// One fault of `kind` on each wire but `spared`.
std::vector<Fault> everyWire(Kind kind, Direction direction, int spared = kNone) {
    std::vector<Fault> faults;
    for (int n = 0; n < static_cast<int>(kLines); ++n) {
        if (n != spared) {
            faults.push_back(fault(kind, direction, {n}));
        }
    }
    return faults;
}

Kind stuckAt(int level) { return level == 0 ? Kind::StuckLow : Kind::StuckHigh; }

std::string hex(const Readings &readings) {
    std::string text;
    for (std::uint8_t value : readings) {
        std::array<char, 4> digits{};
        std::snprintf(digits.data(), digits.size(), " %02X", value);
        text += digits.data();
    }
    return text;
}

// Every field, so that comparing two descriptions compares the faults exactly.
std::string describe(const Diagnosis &diagnosis) {
    static const std::array<const char *, 6> kinds = {"StuckLow", "StuckHigh", "Short",
                                                      "Swap",     "Crossed",   "Unexplained"};
    static const std::array<const char *, 3> directions = {"Both", "AToB", "BToA"};
    std::string text = diagnosis.nothingDriven ? "nothing driven\n" : "";
    const auto count = static_cast<std::size_t>(diagnosis.faultCount);
    for (std::size_t i = 0; i < count && i < diagnosis.faults.size(); ++i) {
        const Fault &f = diagnosis.faults[i];
        text += std::string(kinds.at(static_cast<std::size_t>(f.kind))) + " " +
                directions.at(static_cast<std::size_t>(f.direction)) + " wires";
        const auto wireCount = static_cast<std::size_t>(f.wireCount);
        bool anyTo = false;
        bool stray = false;
        for (std::size_t n = 0; n < kLines; ++n) {
            if (n < wireCount) {
                text += " " + std::to_string(f.wires[n]);
            } else {
                stray = stray || f.wires[n] != 0 || f.to[n] != 0;
            }
            anyTo = anyTo || f.to[n] != 0;
        }
        if (anyTo) {
            text += " to";
            for (std::size_t n = 0; n < wireCount && n < kLines; ++n) {
                text += " " + std::to_string(f.to[n]);
            }
        }
        text += stray ? " (stray entries)" : "";
        if (f.readAToB != Readings{}) {
            text += " A->B" + hex(f.readAToB);
        }
        if (f.readBToA != Readings{}) {
            text += " B->A" + hex(f.readBToA);
        }
        text += "\n";
    }
    return text;
}

std::string describe(const std::vector<Fault> &faults, bool nothingDriven = false) {
    Diagnosis diagnosis;
    diagnosis.nothingDriven = nothingDriven;
    std::copy(faults.begin(), faults.end(), diagnosis.faults.begin());
    diagnosis.faultCount = static_cast<int>(faults.size());
    return describe(diagnosis);
}

// The faults the simulated board can hold, one at a time.
enum class Type { Stuck, NoDrive, Reads, Open, Short, Swap };

struct ModelFault {
    std::string name;
    Type type;
    std::size_t port;  // kA or kB, for faults of one port's pin
    std::size_t n;
    std::size_t m;
    int level;
};

std::vector<ModelFault> simulatorFaults() {
    std::vector<ModelFault> faults;
    for (std::size_t port : {kA, kB}) {
        for (std::size_t n = 0; n < kLines; ++n) {
            const std::string line = (port == kA ? "A" : "B") + std::to_string(n);
            for (int v : {0, 1}) {
                faults.push_back(
                    {line + ":stuck=" + std::to_string(v), Type::Stuck, port, n, 0, v});
                faults.push_back(
                    {line + ":reads=" + std::to_string(v), Type::Reads, port, n, 0, v});
            }
            faults.push_back({line + ":no-drive", Type::NoDrive, port, n, 0, 0});
        }
    }
    for (std::size_t n = 0; n < kLines; ++n) {
        faults.push_back({"wire" + std::to_string(n) + ":open", Type::Open, kA, n, 0, 0});
        for (std::size_t m = n + 1; m < kLines; ++m) {
            const std::string pair = "wire" + std::to_string(n) + "-" + std::to_string(m);
            faults.push_back({pair + ":short", Type::Short, kA, n, m, 0});
            faults.push_back({pair + ":swap", Type::Swap, kA, n, m, 0});
        }
    }
    return faults;
}

void apply(const ModelFault &f, Board &board) {
    switch (f.type) {
        case Type::Stuck:
            board.stuck[f.port][f.n] = f.level;
            break;
        case Type::NoDrive:
            board.noDrive[f.port][f.n] = true;
            break;
        case Type::Reads:
            board.reads[f.port][f.n] = f.level;
            break;
        case Type::Open:
            board.open[f.n] = true;
            break;
        case Type::Short:
            board.shorts.push_back({f.n, f.m});
            break;
        case Type::Swap:
            std::swap(board.bEnd[f.n], board.bEnd[f.m]);
            break;
    }
}

// What each fault must be named, written out rule by rule.
Fault expectedFor(const ModelFault &f, int pull) {
    const int n = static_cast<int>(f.n);
    const int m = static_cast<int>(f.m);
    switch (f.type) {
        case Type::Stuck:
            return fault(stuckAt(f.level), Direction::Both, {n});
        case Type::NoDrive:  // seen only when the dead port drives
            return fault(stuckAt(pull), f.port == kA ? Direction::AToB : Direction::BToA, {n});
        case Type::Reads:  // seen only when the broken port reads
            return fault(stuckAt(f.level), f.port == kA ? Direction::BToA : Direction::AToB, {n});
        case Type::Open:
            return fault(stuckAt(pull), Direction::Both, {n});
        case Type::Short:
            return fault(Kind::Short, Direction::Both, {n, m});
        case Type::Swap:
            return fault(Kind::Swap, Direction::Both, {n, m}, {m, n});
    }
    return {};
}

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
                differ = differ || ((value >> n) & 1U) != ((value >> m) & 1U);
            }
            EXPECT_TRUE(differ);
        }
    }
    for (int pull : {0, 1}) {
        SCOPED_TRACE(pullName(pull));
        Board board;
        board.pull = pull;
        EXPECT_EQ(hex(digital::goodReadings()), hex(readBack(board, kA, driven)));
        EXPECT_EQ(hex(digital::goodReadings()), hex(readBack(board, kB, driven)));
        EXPECT_EQ(describe(diagnoseBoard(board)), "");
    }
    EXPECT_EQ(describe(digital::diagnose(digital::goodReadings(), digital::goodReadings())), "");
}

TEST(Diagnosis, EverySimulatorFaultIsNamedExactly) {
    for (const ModelFault &f : simulatorFaults()) {
        for (int pull : {0, 1}) {
            SCOPED_TRACE(f.name + ", " + pullName(pull));
            Board board;
            board.pull = pull;
            apply(f, board);
            EXPECT_EQ(describe(diagnoseBoard(board)), describe({expectedFor(f, pull)}));
        }
    }
}

TEST(Diagnosis, ShortsAreNamedWhateverLevelTheWiresSettleTo) {
    std::vector<std::vector<int>> groups;
    for (int n = 0; n < static_cast<int>(kLines); ++n) {
        for (int m = n + 1; m < static_cast<int>(kLines); ++m) {
            groups.push_back({n, m});
        }
    }
    groups.push_back({0, 1, 2});
    groups.push_back({1, 4, 6});
    groups.push_back({2, 5, 6, 7});
    groups.push_back({0, 1, 2, 3, 4, 5, 6, 7});

    for (const std::vector<int> &group : groups) {
        std::string name = "short";
        Board board;
        for (std::size_t i = 0; i < group.size(); ++i) {
            name += " " + std::to_string(group[i]);
            if (i > 0) {
                board.shorts.push_back(
                    {static_cast<std::size_t>(group[i - 1]), static_cast<std::size_t>(group[i])});
            }
        }
        std::vector<std::pair<std::string, Board>> ways;
        board.settle = Settle::LowWins;
        ways.emplace_back("low wins", board);
        board.settle = Settle::HighWins;
        ways.emplace_back("high wins", board);
        for (int w : group) {
            board.settle = Settle::OneWins;
            board.winner = static_cast<std::size_t>(w);
            ways.emplace_back("wire " + std::to_string(w) + " wins", board);
        }
        for (const auto &[how, shorted] : ways) {
            SCOPED_TRACE(name);
            SCOPED_TRACE(how);
            EXPECT_EQ(describe(diagnoseBoard(shorted)),
                      describe({fault(Kind::Short, Direction::Both, group)}));
        }
    }
}

// Boards built by hand, with every fault they must give, in order.
struct BoardCase {
    const char *name;
    std::function<void(Board &)> build;
    std::vector<Fault> expected;
    bool nothingDriven;
};

TEST(Diagnosis, BoardsWithCrossedWiresOrSeveralFaults) {
    const BoardCase cases[] = {
        {"three wires crossed in a cycle",
         [](Board &b) {
             b.bEnd[0] = 3;
             b.bEnd[3] = 5;
             b.bEnd[5] = 0;
         },
         {fault(Kind::Crossed, Direction::Both, {0, 3, 5}, {3, 5, 0})},
         false},
        {"four wires crossed in a cycle, and a swap",
         [](Board &b) { b.bEnd = {6, 7, 2, 1, 4, 3, 0, 5}; },
         {fault(Kind::Swap, Direction::Both, {0, 6}, {6, 0}),
          fault(Kind::Crossed, Direction::Both, {1, 3, 5, 7}, {7, 1, 3, 5})},
         false},
        {"reversed connector",
         [](Board &b) { b.bEnd = {7, 6, 5, 4, 3, 2, 1, 0}; },
         {fault(Kind::Swap, Direction::Both, {0, 7}, {7, 0}),
          fault(Kind::Swap, Direction::Both, {1, 6}, {6, 1}),
          fault(Kind::Swap, Direction::Both, {2, 5}, {5, 2}),
          fault(Kind::Swap, Direction::Both, {3, 4}, {4, 3})},
         false},
        {"several faults, sorted by wire",
         [](Board &b) {
             b.stuck[kB][6] = 1;
             b.shorts.push_back({2, 5});
             std::swap(b.bEnd[0], b.bEnd[3]);
             b.noDrive[kB][7] = true;
         },
         {fault(Kind::Swap, Direction::Both, {0, 3}, {3, 0}),
          fault(Kind::Short, Direction::Both, {2, 5}), fault(Kind::StuckHigh, Direction::Both, {6}),
          fault(Kind::StuckLow, Direction::BToA, {7})},
         false},
        {"one wire, a fault each way: low before high",
         [](Board &b) {
             b.noDrive[kA][2] = true;
             b.reads[kA][2] = 1;
         },
         {fault(Kind::StuckLow, Direction::AToB, {2}),
          fault(Kind::StuckHigh, Direction::BToA, {2})},
         false},
        {"no cable, pull down", [](Board &b) { b.open.fill(true); },
         everyWire(Kind::StuckLow, Direction::Both), true},
        {"no cable, pull up",
         [](Board &b) {
             b.open.fill(true);
             b.pull = 1;
         },
         everyWire(Kind::StuckHigh, Direction::Both), true},
        {"neither port drives, pull up",
         [](Board &b) {
             b.noDrive[kA].fill(true);
             b.noDrive[kB].fill(true);
             b.pull = 1;
         },
         everyWire(Kind::StuckHigh, Direction::Both), true},
        {"one wire of eight left: something is driven",
         [](Board &b) {
             b.open.fill(true);
             b.open[4] = false;
         },
         everyWire(Kind::StuckLow, Direction::Both, 4), false},
        {"A drives nothing, B does", [](Board &b) { b.noDrive[kA].fill(true); },
         everyWire(Kind::StuckLow, Direction::AToB), false},
    };
    for (const BoardCase &c : cases) {
        SCOPED_TRACE(c.name);
        Board board;
        c.build(board);
        EXPECT_EQ(describe(diagnoseBoard(board)), describe(c.expected, c.nothingDriven));
    }
}

// Line `line` reads `level` at every pattern, or only at `pattern`.
Readings setLine(Readings readings, std::size_t line, unsigned level,
                 std::size_t pattern = digital::kPatterns) {
    for (std::size_t p = 0; p < readings.size(); ++p) {
        if (pattern == digital::kPatterns || p == pattern) {
            const unsigned others = readings[p] & ~(1U << line);
            readings[p] = static_cast<std::uint8_t>(others | (level << line));
        }
    }
    return readings;
}

// Line `to` reads what line `from` read, at every pattern.
Readings copyLine(Readings readings, std::size_t from, std::size_t to) {
    for (std::size_t p = 0; p < readings.size(); ++p) {
        readings = setLine(readings, to, (readings[p] >> from) & 1U, p);
    }
    return readings;
}

// Lines m and n read each other's sequence.
Readings swapLines(const Readings &readings, std::size_t m, std::size_t n) {
    Readings swapped = readings;
    for (std::size_t p = 0; p < readings.size(); ++p) {
        swapped = setLine(swapped, m, (readings[p] >> n) & 1U, p);
        swapped = setLine(swapped, n, (readings[p] >> m) & 1U, p);
    }
    return swapped;
}

// Readings fed in directly: what no fault explains keeps its readings, and a
// direction that disagrees with the other keeps its own faults.
TEST(Diagnosis, EachDirectionIsJudgedOnItsOwn) {
    const Readings good = digital::goodReadings();
    // Line 2 reads high at all-low: no code, nor a constant.
    const Readings odd = setLine(good, 2, 1, 0);
    // Lines 2 and 3 read line 5's sequence, while line 5 reads low.
    const Readings twoOnOne = setLine(copyLine(copyLine(good, 5, 2), 5, 3), 5, 0);
    // Lines 1 and 6 crossed one way only.
    const Readings swapped = swapLines(good, 1, 6);
    // Wires 0, 3 and 5 crossed; the same readings taken B to A cross them
    // the other way round.
    Board cycle;
    cycle.bEnd[0] = 3;
    cycle.bEnd[3] = 5;
    cycle.bEnd[5] = 0;
    const Readings forward = readBack(cycle, kA, digital::kDriven);

    struct ReadingsCase {
        const char *name;
        Readings aToB;
        Readings bToA;
        std::vector<Fault> expected;
    };
    const ReadingsCase cases[] = {
        {"odd line A to B", odd, good, {unexplained(Direction::AToB, {2}, odd, {})}},
        {"odd line B to A", good, odd, {unexplained(Direction::BToA, {2}, {}, odd)}},
        {"odd line both ways", odd, odd, {unexplained(Direction::Both, {2}, odd, odd)}},
        {"two lines on another's wire",
         twoOnOne,
         good,
         {fault(Kind::StuckLow, Direction::AToB, {5}),
          unexplained(Direction::AToB, {2, 3}, twoOnOne, {})}},
        {"crossed one way only",
         good,
         swapped,
         {fault(Kind::Swap, Direction::BToA, {1, 6}, {6, 1})}},
        {"a cycle one way, its reverse the other",
         forward,
         forward,
         {fault(Kind::Crossed, Direction::AToB, {0, 3, 5}, {3, 5, 0}),
          fault(Kind::Crossed, Direction::BToA, {0, 3, 5}, {5, 0, 3})}},
    };
    for (const ReadingsCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(digital::diagnose(c.aToB, c.bToA)), describe(c.expected));
    }
}

TEST(Diagnosis, ReadingsThatNeverChangeNeedOneLevelBothWaysToMeanNothingDriven) {
    Readings low{};
    Readings high{};
    high.fill(0xFF);
    std::vector<Fault> expected;
    for (int n = 0; n < static_cast<int>(kLines); ++n) {
        expected.push_back(fault(Kind::StuckLow, Direction::AToB, {n}));
        expected.push_back(fault(Kind::StuckHigh, Direction::BToA, {n}));
    }
    EXPECT_EQ(describe(digital::diagnose(low, high)), describe(expected));
}

TEST(Diagnosis, CrossedLineWithNoWayBackIsUnexplained) {
    // Wire 1 lands on B's line 4, wire 4 is open, B's line 1 hangs.
    Board board;
    board.bEnd[1] = 4;
    board.open[4] = true;
    const Readings aToB = readBack(board, kA, digital::kDriven);
    const Readings bToA = readBack(board, kB, digital::kDriven);
    EXPECT_EQ(describe(digital::diagnose(aToB, bToA)),
              describe({fault(Kind::StuckLow, Direction::AToB, {1}),
                        fault(Kind::StuckLow, Direction::BToA, {4}),
                        unexplained(Direction::BToA, {1}, {}, bToA),
                        unexplained(Direction::AToB, {4}, aToB, {})}));
}

TEST(Diagnosis, NoPairOfSimulatorFaultsPassesAsGood) {
    const std::vector<ModelFault> faults = simulatorFaults();
    for (std::size_t i = 0; i < faults.size(); ++i) {
        for (std::size_t j = i + 1; j < faults.size(); ++j) {
            for (int pull : {0, 1}) {
                SCOPED_TRACE(faults[i].name + " + " + faults[j].name + ", " + pullName(pull));
                Board board;
                board.pull = pull;
                apply(faults[i], board);
                apply(faults[j], board);
                const Diagnosis diagnosis = diagnoseBoard(board);
                ASSERT_GT(diagnosis.faultCount, 0);
                ASSERT_LE(diagnosis.faultCount, digital::kMaxFaults);
            }
        }
    }
}

}  // namespace
