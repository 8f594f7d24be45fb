// The digital diagnosis. Each read line's seven bits across the seven
// patterns are its observation; a good line observes its own wire's: 0 at
// all-low, its code, 1 at all-high. Lines that observe the same value are
// judged together, since a short makes its wires read alike.
#include "diagnosis.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <tuple>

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

// Observations: bit p is what the line read at pattern p.
using Observation = unsigned;
constexpr Observation kAllLow = 0;
constexpr Observation kAllHigh = (1U << kPatterns) - 1;

constexpr Observation expectedOf(std::size_t wire) {
    return (static_cast<Observation>(kCodes[wire]) << 1) | (1U << (kPatterns - 1));
}

Observation observationOf(const Readings &readings, std::size_t line) {
    Observation observation = 0;
    for (std::size_t p = 0; p < kPatterns; ++p) {
        observation |= ((static_cast<unsigned>(readings[p]) >> line) & 1U) << p;
    }
    return observation;
}

constexpr std::size_t kNoWire = kWires;

// The wire whose good line observes this, or kNoWire.
std::size_t wireObserving(Observation observation) {
    for (std::size_t s = 0; s < kWires; ++s) {
        if (expectedOf(s) == observation) {
            return s;
        }
    }
    return kNoWire;
}

bool inGroup(unsigned group, std::size_t line) { return ((group >> line) & 1U) != 0; }

// What a group of shorted wires may read: low wins, high wins, or one driver wins.
bool isShortOf(unsigned group, Observation observation) {
    Observation allAnd = kAllHigh;
    Observation anyOr = kAllLow;
    bool oneWins = false;
    for (std::size_t n = 0; n < kWires; ++n) {
        if (inGroup(group, n)) {
            allAnd &= expectedOf(n);
            anyOr |= expectedOf(n);
            oneWins = oneWins || expectedOf(n) == observation;
        }
    }
    return observation == allAnd || observation == anyOr || oneWins;
}

struct Faults {
    std::size_t count = 0;
    std::array<Fault, kMaxFaults> list{};
};

Fault &addFault(Faults &faults, Kind kind, Direction direction, unsigned group) {
    Fault &fault = faults.list[faults.count++];
    fault.kind = kind;
    fault.direction = direction;
    std::size_t count = 0;
    for (std::size_t n = 0; n < kWires; ++n) {
        if (inGroup(group, n)) {
            fault.wires[count++] = static_cast<int>(n);
        }
    }
    fault.wireCount = static_cast<int>(count);
    return fault;
}

// One direction's faults. reachedBy[r] = s: read line r observed wire s's code.
void diagnoseDirection(const Readings &readings, Direction direction, Faults &faults) {
    std::array<Observation, kWires> observed{};
    for (std::size_t r = 0; r < kWires; ++r) {
        observed[r] = observationOf(readings, r);
    }

    std::array<std::size_t, kWires> reachedBy{};
    reachedBy.fill(kNoWire);
    unsigned judged = 0;
    unsigned unexplained = 0;
    for (std::size_t r = 0; r < kWires; ++r) {
        if (inGroup(judged, r)) {
            continue;
        }
        unsigned group = 0;
        for (std::size_t q = r; q < kWires; ++q) {
            if (observed[q] == observed[r]) {
                group |= 1U << q;
            }
        }
        judged |= group;
        const Observation seen = observed[r];
        const bool alone = std::popcount(group) == 1;
        if (seen == kAllLow || seen == kAllHigh) {
            const Kind kind = seen == kAllLow ? Kind::StuckLow : Kind::StuckHigh;
            for (std::size_t q = r; q < kWires; ++q) {
                if (inGroup(group, q)) {
                    addFault(faults, kind, direction, 1U << q);
                }
            }
        } else if (alone && seen == expectedOf(r)) {
            // Good.
        } else if (alone && wireObserving(seen) != kNoWire) {
            reachedBy[r] = wireObserving(seen);
        } else if (!alone && isShortOf(group, seen)) {
            addFault(faults, Kind::Short, direction, group);
        } else {
            unexplained |= group;
        }
    }

    // Crossed lines must close into cycles; a chain that leaves the crossed
    // lines is no cable fault we can name.
    unsigned inCycle = 0;
    for (std::size_t r = 0; r < kWires; ++r) {
        if (reachedBy[r] == kNoWire || inGroup(inCycle, r)) {
            continue;
        }
        unsigned cycle = 1U << r;
        std::size_t at = reachedBy[r];
        for (std::size_t step = 0; step < kWires && at != kNoWire && at != r; ++step) {
            cycle |= 1U << at;
            at = reachedBy[at];
        }
        if (at != r) {
            unexplained |= 1U << r;
            continue;
        }
        inCycle |= cycle;
        Fault &fault = addFault(faults, std::popcount(cycle) == 2 ? Kind::Swap : Kind::Crossed,
                                direction, cycle);
        for (std::size_t i = 0; i < static_cast<std::size_t>(fault.wireCount); ++i) {
            const auto wire = static_cast<std::size_t>(fault.wires[i]);
            // B to A: A's line read B's line reachedBy[wire]. A to B: the B
            // line that read A's line.
            const std::size_t bLine =
                direction == Direction::BToA
                    ? reachedBy[wire]
                    : static_cast<std::size_t>(std::find(reachedBy.begin(), reachedBy.end(), wire) -
                                               reachedBy.begin());
            fault.to[i] = static_cast<int>(bLine);
        }
    }

    if (unexplained != 0) {
        Fault &fault = addFault(faults, Kind::Unexplained, direction, unexplained);
        (direction == Direction::AToB ? fault.readAToB : fault.readBToA) = readings;
    }
}

bool sameFault(const Fault &a, const Fault &b) {
    return a.kind == b.kind && a.wireCount == b.wireCount && a.wires == b.wires && a.to == b.to;
}

bool allRead(const Readings &readings, std::uint8_t level) {
    return std::all_of(readings.begin(), readings.end(),
                       [level](std::uint8_t value) { return value == level; });
}

}  // namespace

constexpr std::array<std::uint8_t, kPatterns> kDriven = makeDriven();

Readings goodReadings() { return kDriven; }

Diagnosis diagnose(const Readings &aToB, const Readings &bToA) {
    Faults ab;
    Faults ba;
    diagnoseDirection(aToB, Direction::AToB, ab);
    diagnoseDirection(bToA, Direction::BToA, ba);

    // A fault seen alike both ways is one fault of the cable.
    Faults all;
    std::array<bool, kMaxFaults> matched{};
    for (std::size_t i = 0; i < ab.count; ++i) {
        Fault fault = ab.list[i];
        for (std::size_t j = 0; j < ba.count; ++j) {
            if (!matched[j] && sameFault(fault, ba.list[j])) {
                matched[j] = true;
                fault.direction = Direction::Both;
                fault.readBToA = ba.list[j].readBToA;
                break;
            }
        }
        all.list[all.count++] = fault;
    }
    for (std::size_t j = 0; j < ba.count; ++j) {
        if (!matched[j]) {
            all.list[all.count++] = ba.list[j];
        }
    }

    const auto key = [](const Fault &f) {
        return std::tuple(f.kind == Kind::Unexplained, f.wires[0], f.kind, f.wireCount, f.wires,
                          f.direction);
    };
    const auto end = all.list.begin() + static_cast<std::ptrdiff_t>(all.count);
    std::sort(all.list.begin(), end,
              [&key](const Fault &a, const Fault &b) { return key(a) < key(b); });

    Diagnosis diagnosis;
    diagnosis.faultCount = static_cast<int>(all.count);
    diagnosis.faults = all.list;
    diagnosis.nothingDriven = (allRead(aToB, 0x00) && allRead(bToA, 0x00)) ||
                              (allRead(aToB, 0xFF) && allRead(bToA, 0xFF));
    return diagnosis;
}

}  // namespace digital
