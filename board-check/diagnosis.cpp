// The digital diagnosis. Each read line's seven bits across the seven
// patterns are its observation; a good line observes its own wire's: 0 at
// all-low, its code, 1 at all-high. Lines that observe the same value are
// judged together, since a short makes its wires read alike.
#include "diagnosis.h"

#include <algorithm>
#include <bit>
#include <tuple>

namespace digital {

namespace {

// Two 1s in five bits: no code lies inside another, so the AND or OR of
// several codes (a short) is never a code, nor is a stuck line's constant.
constexpr std::array<std::uint8_t, kWires> kCodes = {0x03, 0x05, 0x06, 0x09,
                                                     0x0A, 0x0C, 0x11, 0x12};
constexpr int kCodeBits = 5;

constexpr bool codesAreSound() {
    for (int n = 0; n < kWires; ++n) {
        if (std::popcount(kCodes[n]) != 2 || kCodes[n] >= (1U << kCodeBits)) {
            return false;
        }
        for (int m = 0; m < n; ++m) {
            if (kCodes[n] == kCodes[m]) {
                return false;
            }
        }
    }
    return true;
}
static_assert(codesAreSound(), "each wire needs its own two-of-five code");

constexpr std::array<std::uint8_t, kPatterns> makeDriven() {
    std::array<std::uint8_t, kPatterns> driven{};
    driven[0] = 0x00;
    for (int k = 0; k < kCodeBits; ++k) {
        unsigned pattern = 0;
        for (int n = 0; n < kWires; ++n) {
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

constexpr Observation expectedOf(int wire) {
    return (static_cast<Observation>(kCodes[wire]) << 1) | (1U << (kPatterns - 1));
}

Observation observationOf(const Readings &readings, int line) {
    Observation observation = 0;
    for (int p = 0; p < kPatterns; ++p) {
        observation |= ((static_cast<unsigned>(readings[p]) >> line) & 1U) << p;
    }
    return observation;
}

// The wire whose good line observes this, or -1.
int wireObserving(Observation observation) {
    for (int s = 0; s < kWires; ++s) {
        if (expectedOf(s) == observation) {
            return s;
        }
    }
    return -1;
}

// What a group of shorted wires may read: low wins, high wins, or one driver wins.
bool isShortOf(unsigned group, Observation observation) {
    Observation allAnd = kAllHigh;
    Observation anyOr = kAllLow;
    bool oneWins = false;
    for (int n = 0; n < kWires; ++n) {
        if ((group & (1U << n)) != 0) {
            allAnd &= expectedOf(n);
            anyOr |= expectedOf(n);
            oneWins = oneWins || expectedOf(n) == observation;
        }
    }
    return observation == allAnd || observation == anyOr || oneWins;
}

struct Faults {
    int count = 0;
    std::array<Fault, kMaxFaults> list{};
};

void addFault(Faults &faults, Kind kind, Direction direction, unsigned group) {
    Fault &fault = faults.list[faults.count++];
    fault.kind = kind;
    fault.direction = direction;
    for (int n = 0; n < kWires; ++n) {
        if ((group & (1U << n)) != 0) {
            fault.wires[fault.wireCount++] = n;
        }
    }
}

// One direction's faults. reachedBy[r] = s: read line r observed wire s's code.
void diagnoseDirection(const Readings &readings, Direction direction, Faults &faults) {
    std::array<Observation, kWires> observed{};
    for (int r = 0; r < kWires; ++r) {
        observed[r] = observationOf(readings, r);
    }

    std::array<int, kWires> reachedBy{};
    reachedBy.fill(-1);
    unsigned judged = 0;
    unsigned unexplained = 0;
    for (int r = 0; r < kWires; ++r) {
        if ((judged & (1U << r)) != 0) {
            continue;
        }
        unsigned group = 0;
        for (int q = r; q < kWires; ++q) {
            if (observed[q] == observed[r]) {
                group |= 1U << q;
            }
        }
        judged |= group;
        const Observation seen = observed[r];
        const bool alone = std::popcount(group) == 1;
        if (seen == kAllLow || seen == kAllHigh) {
            const Kind kind = seen == kAllLow ? Kind::StuckLow : Kind::StuckHigh;
            for (int q = r; q < kWires; ++q) {
                if ((group & (1U << q)) != 0) {
                    addFault(faults, kind, direction, 1U << q);
                }
            }
        } else if (alone && seen == expectedOf(r)) {
            // Good.
        } else if (alone && wireObserving(seen) >= 0) {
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
    for (int r = 0; r < kWires; ++r) {
        if (reachedBy[r] < 0 || (inCycle & (1U << r)) != 0) {
            continue;
        }
        unsigned cycle = 1U << r;
        int at = reachedBy[r];
        for (int step = 0; step < kWires && at >= 0 && at != r; ++step) {
            cycle |= 1U << at;
            at = reachedBy[at];
        }
        if (at != r) {
            unexplained |= 1U << r;
            continue;
        }
        inCycle |= cycle;
        addFault(faults, std::popcount(cycle) == 2 ? Kind::Swap : Kind::Crossed, direction,
                 cycle);
        Fault &fault = faults.list[faults.count - 1];
        for (int i = 0; i < fault.wireCount; ++i) {
            const int wire = fault.wires[i];
            if (direction == Direction::BToA) {
                // A's line `wire` read B's line reachedBy[wire].
                fault.to[i] = reachedBy[wire];
            } else {
                // The B line that read A's line `wire`.
                fault.to[i] = static_cast<int>(
                    std::find(reachedBy.begin(), reachedBy.end(), wire) - reachedBy.begin());
            }
        }
    }

    if (unexplained != 0) {
        addFault(faults, Kind::Unexplained, direction, unexplained);
        Fault &fault = faults.list[faults.count - 1];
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

const std::array<std::uint8_t, kPatterns> kDriven = makeDriven();

Readings goodReadings() { return kDriven; }

Diagnosis diagnose(const Readings &aToB, const Readings &bToA) {
    Faults ab;
    Faults ba;
    diagnoseDirection(aToB, Direction::AToB, ab);
    diagnoseDirection(bToA, Direction::BToA, ba);

    Diagnosis diagnosis;
    std::array<bool, kMaxFaults> matched{};
    for (int i = 0; i < ab.count; ++i) {
        Fault fault = ab.list[i];
        for (int j = 0; j < ba.count; ++j) {
            if (!matched[j] && sameFault(fault, ba.list[j])) {
                matched[j] = true;
                fault.direction = Direction::Both;
                fault.readBToA = ba.list[j].readBToA;
                break;
            }
        }
        diagnosis.faults[diagnosis.faultCount++] = fault;
    }
    for (int j = 0; j < ba.count; ++j) {
        if (!matched[j]) {
            diagnosis.faults[diagnosis.faultCount++] = ba.list[j];
        }
    }

    const auto key = [](const Fault &f) {
        return std::tuple(f.kind == Kind::Unexplained, f.wires[0], f.kind, f.wireCount, f.wires,
                          f.direction);
    };
    std::sort(diagnosis.faults.begin(), diagnosis.faults.begin() + diagnosis.faultCount,
              [&key](const Fault &a, const Fault &b) { return key(a) < key(b); });

    diagnosis.nothingDriven = (allRead(aToB, 0x00) && allRead(bToA, 0x00)) ||
                              (allRead(aToB, 0xFF) && allRead(bToA, 0xFF));
    return diagnosis;
}

}  // namespace digital
