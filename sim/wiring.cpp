// The wiring model: the levels the ports' lines settle to through the cable
// and its faults, the counter's edges, and the analog loop.
#include "simboard_internal.h"

namespace sim {

namespace {

// The digital lines as electrical nodes. Point p is bit p of a mask: A's
// line ends a0..a7 are bits 0 to 7, B's b0..b7 bits 8 to 15.
bool bit(unsigned value, int n) { return ((value >> static_cast<unsigned>(n)) & 1U) != 0; }

void join(uint16_t (&nodeOf)[kPoints], int p, int q) {
    const auto joined = static_cast<uint16_t>(nodeOf[p] | nodeOf[q]);
    for (int i = 0; i < kPoints; ++i) {
        if (bit(joined, i)) {
            nodeOf[i] = joined;
        }
    }
}

// Step 2, the cable: the nodes it makes of the points with the `broken`
// wires joining nothing, or with no cable at all.
Wiring wire(bool cable, unsigned broken, const Faults &faults) {
    uint16_t nodeOf[kPoints];
    for (int p = 0; p < kPoints; ++p) {
        nodeOf[p] = static_cast<uint16_t>(1U << static_cast<unsigned>(p));
    }
    for (int w = 0; cable && w < kLines; ++w) {
        if (!bit(broken, w)) {
            join(nodeOf, w, kLines + faults.reaches[w]);
        }
        for (int m = w + 1; m < kLines; ++m) {
            if (bit(faults.shorts[w], m)) {
                join(nodeOf, w, m);  // at A's connector
            }
        }
    }
    Wiring wiring{};
    unsigned seen = 0;
    for (int p = 0; p < kPoints; ++p) {
        if (!bit(seen, p)) {
            wiring.nodes[wiring.count++] = nodeOf[p];
            seen |= nodeOf[p];
        }
    }
    return wiring;
}

// A flaky wire is open after every third write to a port that drives it.
bool onThirdWrite(const Port &port) {
    return port.direction == kOutput && port.writes != 0 && port.writes % 3 == 0;
}

// Step 1 for one port: the points it drives, and those it drives low.
void drive(const Port &port, uint8_t noDrive, unsigned shift, unsigned &driven,
           unsigned &drivenLow) {
    if (port.direction == kOutput) {
        const unsigned points = ~static_cast<unsigned>(noDrive) & 0xFFU;
        driven |= points << shift;
        drivenLow |= (points & ~static_cast<unsigned>(port.latch)) << shift;
    }
}

// The level at every point, in the documented order: driving ends, the
// cable's nodes and their AND, stuck lines, and the pull on what is left.
// With no pull an undriven node keeps the level it had: high only where
// every one of its points was high (a low wins where levels meet).
uint16_t levels(const Board &board) {
    const Faults &faults = board.settings.faults;
    const int pattern = board.settings.portBPattern;
    const bool held = pattern != kLoopback;
    unsigned driven = 0;
    unsigned drivenLow = 0;
    drive(board.a, faults.a.noDrive, 0, driven, drivenLow);
    drive(board.b, faults.b.noDrive, kLines, driven, drivenLow);
    if (held) {
        // No cable: an outside driver holds B's points at the pattern.
        driven |= 0xFF00U;
        drivenLow |= (~static_cast<unsigned>(pattern) & 0xFFU) << 8U;
    }
    const unsigned stuckLow = faults.a.stuckLow | static_cast<unsigned>(faults.b.stuckLow) << 8U;
    const unsigned stuckHigh = faults.a.stuckHigh | static_cast<unsigned>(faults.b.stuckHigh) << 8U;
    // With the cable off, its open wires, shorts and swaps are gone with it.
    const Wiring &wiring = held || board.settings.cableOff ? board.wirings[kNoCable]
                           : onThirdWrite(board.a) || onThirdWrite(board.b)
                               ? board.wirings[kCableFlakyOpen]
                               : board.wirings[kCableWhole];
    unsigned result = 0;
    for (int i = 0; i < wiring.count; ++i) {
        const unsigned node = wiring.nodes[i];
        bool high = board.settings.pull == Pull::Up ||
                    (board.settings.pull == Pull::None && (node & board.levels) == node);
        if ((node & stuckLow) != 0) {
            high = false;
        } else if ((node & stuckHigh) != 0) {
            high = true;
        } else if ((node & driven) != 0) {
            high = (node & drivenLow) == 0;  // a low wins where levels meet
        }
        result |= high ? node : 0U;
    }
    return static_cast<uint16_t>(result);
}

// round(mV * 65536 / 20000): the counts of `mV` at the input's 20 V span.
// mV * 2048 / 625 is never half-way, so rounding half away from zero is
// exact.
int offsetCounts(int mV) {
    const int scaled = mV * 2048;
    return (scaled + (scaled >= 0 ? 312 : -312)) / 625;
}

}  // namespace

// The cable's nodes change only with the faults: made once for each of its
// states.
void rewire(Board &board) {
    const Faults &faults = board.settings.faults;
    board.wirings[kCableWhole] = wire(true, faults.open, faults);
    board.wirings[kCableFlakyOpen] = wire(true, faults.open | faults.flaky, faults);
    board.wirings[kNoCable] = wire(false, 0, faults);
}

void wireUp(Board &board) {
    rewire(board);
    // With no pull the lines start high, as the digital check leaves them.
    board.levels = board.settings.pull == Pull::None ? 0xFFFFU : 0U;
    board.levels = levels(board);
}

void settle(Board &board) {
    const unsigned before = board.levels;
    board.levels = levels(board);
    if (!bit(before, 0) && bit(board.levels, 0) && !board.settings.faults.counterOpen) {
        ++board.count;
    }
}

// Step 4: an input reads its points, but for lines whose input stage is
// stuck.
uint8_t lines(const Board &board, int portNum) {
    const bool isA = portNum == kPortA;
    const Port &port = isA ? board.a : board.b;
    if (port.direction == kOutput) {
        return port.latch;
    }
    const LineFaults &faults = isA ? board.settings.faults.a : board.settings.faults.b;
    const unsigned seen = isA ? board.levels & 0xFFU : board.levels >> 8U;
    return static_cast<uint8_t>((seen & ~static_cast<unsigned>(faults.readsLow)) |
                                faults.readsHigh);
}

// The output's voltage, -5 V + 10 V * out / 65536, seen through the input's
// -10 V to +10 V: (v + 10 V) / 20 V * 65536 = 16384 + out / 2.
uint16_t analogInput(const Board &board, int channel) {
    const Faults &faults = board.settings.faults;
    if (channel >= kAnalogOutputs || faults.analogOpen[channel]) {
        return kZeroVolts;
    }
    const int source = faults.analogSwap ? 1 - channel : channel;
    const int offset = faults.analogOffset[channel];
    int counts = 16384 + board.analogOutputs[source] / 2;
    if (offset != 0) {
        counts += offsetCounts(offset);
        counts = counts < 0 ? 0 : counts > 0xFFFF ? 0xFFFF : counts;
    }
    return static_cast<uint16_t>(counts);
}

}  // namespace sim
