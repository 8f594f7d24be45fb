// The sentences of a report. A wiring fault names every cause that fits the
// readings, since the readings cannot tell one end from the other. A fault
// that shares a wire with another of its explanation names its causes only:
// what that wire read comes from both.
#include "sentences.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>

namespace sentences {

namespace {

using report_format::Out;

// Writes the parts of a sentence, and can put a capital at its start.
class Sentence {
public:
    explicit Sentence(Out out) : out_(out) {}

    // A pending capital waits for the first piece with any text in it: an empty string passes
    // through without using it up, so callers may put "" for a part that does not apply. With the
    // flag set, put("line ") writes "L" by itself and then "ine ".
    void put(const char *text) {
        if (capital_ && *text != '\0') {
            // toupper is defined only for values of unsigned char and EOF, so a plain char that
            // may be negative has to be cast first.
            const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
            report_format::putChar(out_, first);
            ++text;
            capital_ = false;
        }
        report_format::put(out_, text);
    }
    // A digit has no capital form, so a number at the start uses up the pending capital. Left set,
    // it would fall on a word in the middle of the sentence.
    void number(long value) {
        capital_ = false;
        report_format::putLong(out_, value);
    }
    void hex(unsigned value) {
        put("0x");
        report_format::putHexByte(out_, value);
    }
    // Line `n` of a port: "A3".
    void line(const char *port, long n) {
        put(port);
        number(n);
    }
    // The next word starts the sentence.
    void capitalize() { capital_ = true; }
    // Lets helpers that take an Out write into the same sentence. What they write goes past
    // capital_, so use it only where no capital is pending.
    Out out() const { return out_; }

private:
    Out out_;
    // Set by capitalize(), cleared by the first non-empty text or number after it.
    bool capital_ = false;
};

int wireCount(const digital::Fault &fault) {
    return std::clamp(fault.wireCount, 0, digital::kWires);
}

// The index is not checked against wireCount: the kinds that concern a single wire read entry 0
// directly and rely on it being filled in.
long wire(const digital::Fault &fault, int i) { return fault.wires[static_cast<std::size_t>(i)]; }
// Runs parallel to wires: entry i is the port B line that goes with port A's line wires[i].
long to(const digital::Fault &fault, int i) { return fault.to[static_cast<std::size_t>(i)]; }

// True when any bit of `cause` is set, so pass a single flag to ask about a single cause.
bool includes(unsigned causes, unsigned cause) { return (causes & cause) != 0; }

// "Wire 3 is", "Wires 2 and 5 are", "Wires 1, 2 and 6 are".
void wires(Sentence &t, const digital::Fault &fault, const char *one, const char *more) {
    const int count = wireCount(fault);
    t.put(count == 1 ? "Wire " : "Wires ");
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // With wires 1, 2 and 6 the count is 3: i = 1 gives ", " and i = 2, the last, gives "
            // and ". With two wires the only separator is " and ".
            t.put(i == count - 1 ? " and " : ", ");
        }
        t.number(wire(fault, i));
    }
    t.put(count == 1 ? one : more);
}

// A one-way fault: the port that drives when it shows, and the one that reads.
const char *driverOf(digital::Direction direction) {
    return direction == digital::Direction::BToA ? "B" : "A";
}
const char *readerOf(digital::Direction direction) {
    return direction == digital::Direction::BToA ? "A" : "B";
}
// Which array holds the number depends on the port, not on whether it drives or reads. With
// wires[0] = 3 and to[0] = 5 the lines are A3 and B5 in either direction.
long lineOf(const digital::Fault &fault, const char *port) {
    return port[0] == 'A' ? wire(fault, 0) : to(fault, 0);
}

// The causes form one list, such as "line A3 or B3 is stuck low, or wire 3 is open". Each part
// looks at which parts came before it to choose its joining words.
void stuckBoth(Sentence &t, const digital::Fault &fault, const char *level) {
    const long n = wire(fault, 0);
    if (!fault.shared) {
        t.put("Wire ");
        t.number(n);
        t.put(" reads ");
        t.put(level);
        t.put(" whatever is driven, in both directions: ");
    } else {
        // The opening clause is left out here, so whichever cause comes first, "line" or "wire",
        // has to start the sentence.
        t.capitalize();
    }
    const bool a = includes(fault.causes, digital::kLineAStuck);
    const bool b = includes(fault.causes, digital::kLineBStuck);
    if (a || b) {
        t.put("line ");
        if (a) {
            t.line("A", n);
        }
        t.put(a && b ? " or " : "");
        if (b) {
            t.line("B", to(fault, 0));
        }
        t.put(" is stuck ");
        t.put(level);
    }
    if (includes(fault.causes, digital::kWireOpen)) {
        t.put(a || b ? ", or wire " : "wire ");
        t.number(n);
        // Once the undriven level is known, it is the level this wire reads.
        if (fault.undriven != digital::Undriven::Unknown) {
            t.put(" is open");
        } else if (fault.floating) {
            // `level` is either "low" or "high", so its first letter is enough to tell them apart.
            t.put(level[0] == 'l' ? " is open (its floating ends holding low)"
                                  : " is open (its floating ends holding high)");
        } else {
            t.put(level[0] == 'l' ? " is open (on inputs that read low when undriven)"
                                  : " is open (on inputs with pull-ups)");
        }
    }
}

// Since the wire reads right the other way, only the one-way parts can be at fault: the driving
// end's output or the reading end's input. For wire 3 low from A to B, the causes read "line A3
// does not drive, or line B3 does not read (its input stays low)".
void stuckOneWay(Sentence &t, const digital::Fault &fault, const char *level) {
    const char *driver = driverOf(fault.direction);
    const char *reader = readerOf(fault.direction);
    if (!fault.shared) {
        t.put("Wire ");
        t.number(wire(fault, 0));
        t.put(" reads ");
        t.put(level);
        t.put(" when port ");
        t.put(driver);
        t.put(" drives it, and right when port ");
        t.put(reader);
        t.put(" drives: ");
    } else {
        t.capitalize();
    }
    t.put("line ");
    t.line(driver, lineOf(fault, driver));
    t.put(" does not drive, or line ");
    t.line(reader, lineOf(fault, reader));
    t.put(" does not read (its input stays ");
    t.put(level);
    t.put(")");
}

// Lists each pair as A line to B line. A swap of 2 and 5, with to = {5, 2}, ends "A2 reaches B5,
// and A5 reaches B2"; a longer crossing is joined by commas alone.
void crossed(Sentence &t, const digital::Fault &fault) {
    const bool swap = fault.kind == digital::Kind::Swap;
    wires(t, fault, " is crossed: ", " are crossed: ");
    const int count = wireCount(fault);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            t.put(swap && i == count - 1 ? ", and " : ", ");
        }
        t.line("A", wire(fault, i));
        t.put(" reaches ");
        t.line("B", to(fault, i));
    }
}

// Tells only zero from non-zero: a mixed byte such as 0x4B would come out as "high". portConstant
// therefore asks uniform() before using it.
const char *levelOf(std::uint8_t pattern) { return pattern == 0 ? "low" : "high"; }
bool uniform(std::uint8_t pattern) { return pattern == 0x00 || pattern == 0xFF; }

// fault.pattern is the byte the reading port keeps showing. The opening gives that evidence for
// both directions, then the causes follow: the driving port's outputs, the reading port's inputs,
// or both joined by "or".
void portConstant(Sentence &t, const digital::Fault &fault) {
    const char *driver = driverOf(fault.direction);
    const char *reader = readerOf(fault.direction);
    if (!fault.shared) {
        t.put("Port ");
        t.put(reader);
        t.put(" reads ");
        t.hex(fault.pattern);
        t.put(" whatever port ");
        t.put(driver);
        t.put(" drives, and port ");
        t.put(driver);
        t.put(" reads port ");
        t.put(reader);
        t.put(" right: ");
    } else {
        t.capitalize();
    }
    if (includes(fault.causes, digital::kOutputDead)) {
        t.put("port ");
        t.put(driver);
        t.put(" drives none of its lines");
    }
    if (includes(fault.causes, digital::kInputDead)) {
        t.put(includes(fault.causes, digital::kOutputDead) ? ", or port " : "port ");
        t.put(reader);
        t.put("'s lines do not read (their inputs stay ");
        // A byte of all zeros or all ones is one level for the whole port and can be named; any
        // other byte holds both levels, so it is given in hex.
        if (uniform(fault.pattern)) {
            t.put(levelOf(fault.pattern));
        } else {
            t.put("at ");
            t.hex(fault.pattern);
        }
        t.put(")");
    }
}

void nothingDriven(Sentence &t, const digital::Fault &fault) {
    // The bytes are spelled out when floating inputs disagree, within a port or between the two.
    // With 0xFF and 0xFF the test fails and "Every wire reads high" says it all; with 0xFF and
    // 0x00 each port's byte is shown.
    if (!fault.shared && fault.floating &&
        (!uniform(fault.pattern) || fault.pattern != fault.otherPattern)) {
        // Floating inputs each keep a level of their own.
        t.put("Port B reads ");
        t.hex(fault.pattern);
        t.put(" and port A reads ");
        t.hex(fault.otherPattern);
        t.put(" whatever is driven: ");
    } else if (!fault.shared) {
        t.put("Every wire reads ");
        t.put(levelOf(fault.pattern));
        t.put(" whatever is driven, in both directions: ");
    } else {
        t.capitalize();
    }
    if (includes(fault.causes, digital::kNoCable)) {
        t.put("no cable is plugged in");
    }
    if (includes(fault.causes, digital::kOutputDead)) {
        t.put(includes(fault.causes, digital::kNoCable) ? ", or the board does not drive its lines"
                                                        : "the board does not drive its lines");
    }
}

// Here, as in the floating case of nothingDriven, fault.pattern is what port B reads and
// fault.otherPattern what port A reads.
void portHeld(Sentence &t, const digital::Fault &fault) {
    if (!fault.shared) {
        t.put("Port B reads ");
        t.hex(fault.pattern);
        t.put(" whatever is driven, and port A reads ");
        t.hex(fault.otherPattern);
        t.put(": ");
    } else {
        t.capitalize();
    }
    t.put("no cable joins the ports, and port B's lines are held at ");
    t.hex(fault.pattern);
    t.put(" from outside");
}

// Writes one whole sentence for any wiring fault. The helpers it calls leave off the period, which
// is added once after the switch.
void wiring(Sentence &t, const digital::Fault &fault) {
    // Worked out before the switch because the stuck and the does-not-read kinds share it; the
    // other kinds do not use `level`.
    const bool low = fault.kind == digital::Kind::StuckLow || fault.kind == digital::Kind::ReadsLow;
    const char *level = low ? "low" : "high";
    switch (fault.kind) {
        case digital::Kind::StuckLow:
        case digital::Kind::StuckHigh:
            // A level seen in both directions can come from either end or from the wire, while one
            // seen in a single direction cannot be the wire alone, so the two have different
            // causes to list.
            if (fault.direction == digital::Direction::Both) {
                stuckBoth(t, fault, level);
            } else {
                stuckOneWay(t, fault, level);
            }
            break;
        case digital::Kind::Short:
            wires(t, fault, " is shorted", " are shorted together");
            break;
        case digital::Kind::Swap:
        case digital::Kind::Crossed:
            crossed(t, fault);
            break;
        case digital::Kind::Reversed:
            t.put("The connector is reversed: A0 reaches B7, A1 reaches B6, ..., A7 reaches B0");
            break;
        case digital::Kind::Open:
            t.put("Wire ");
            t.number(wire(fault, 0));
            t.put(" is open between ");
            t.line("A", wire(fault, 0));
            t.put(" and ");
            t.line("B", to(fault, 0));
            if (!fault.shared) {
                t.put(": both its ends read what an undriven input reads");
            }
            break;
        case digital::Kind::NoDrive: {
            // The dead line belongs to the driving port, but the symptom shows at the other end,
            // so both ports are needed.
            const char *driver = driverOf(fault.direction);
            const char *reader = readerOf(fault.direction);
            t.put("Line ");
            t.line(driver, lineOf(fault, driver));
            t.put(" does not drive (its output stage is dead)");
            if (!fault.shared) {
                t.put(": when port ");
                t.put(driver);
                t.put(" drives, ");
                t.line(reader, lineOf(fault, reader));
                t.put(" reads what an undriven input reads");
            }
            break;
        }
        case digital::Kind::ReadsLow:
        case digital::Kind::ReadsHigh: {
            // The fault lies in an input, so the line named is the reading port's.
            const char *reader = readerOf(fault.direction);
            t.put("Line ");
            t.line(reader, lineOf(fault, reader));
            t.put(" does not read: its input stays ");
            t.put(level);
            break;
        }
        case digital::Kind::NothingDriven:
            nothingDriven(t, fault);
            break;
        case digital::Kind::PortConstant:
            portConstant(t, fault);
            break;
        case digital::Kind::PortHeld:
            portHeld(t, fault);
            break;
    }
    t.put(".");
}

// "pattern 2 (0x4B)", "patterns 2 (0x4B) or 7 (0xFF)": the driven patterns
// in `mask`, numbered from 1 as the drawing's columns are, each with its
// value.
void patterns(Sentence &t, unsigned mask) {
    const int count = std::popcount(mask);
    t.put(count == 1 ? "pattern " : "patterns ");
    int i = 0;
    for (std::size_t p = 0; p < digital::kPatterns; ++p) {
        if (((mask >> p) & 1U) != 0) {
            if (i > 0) {
                t.put(i == count - 1 ? " or " : ", ");
            }
            t.number(static_cast<long>(p) + 1);
            t.put(" (");
            t.hex(digital::kDriven[p]);
            t.put(")");
            ++i;
        }
    }
}

// One way of one wire: "line B3 reads high when port A drives pattern 4
// (0x26), and low when it drives pattern 7 (0xFF)".
void misreadWay(Sentence &t, const digital::Readings &read, int wireNumber, const char *driver,
                const char *reader) {
    // Bit p is set when this wire came back wrong at pattern p. The loop below splits those bits
    // by the level read: wrong at bits 3 and 6, high at the first and low at the second, gives
    // highs = 0x08 and lows = 0x40, told as pattern 4 and pattern 7.
    const std::uint8_t wrong = digital::misread(read, wireNumber);
    unsigned highs = 0;
    unsigned lows = 0;
    for (std::size_t p = 0; p < digital::kPatterns; ++p) {
        const bool readHigh = ((read[p] >> static_cast<unsigned>(wireNumber)) & 1U) != 0;
        if (((wrong >> p) & 1U) != 0) {
            (readHigh ? highs : lows) |= 1U << p;
        }
    }
    t.put("line ");
    t.line(reader, wireNumber);
    bool constant = true;
    for (std::size_t p = 1; p < digital::kPatterns; ++p) {
        // The exclusive or leaves a 1 in each wire whose reading differs from the one at the first
        // pattern; the shift and mask pick out this wire.
        constant = constant && ((read[p] ^ read[0]) >> static_cast<unsigned>(wireNumber) & 1U) == 0;
    }
    // One direction may be right when the other is not, since misreadSentence writes both as soon
    // as either is wrong. This test comes before the constant one so that a right direction is
    // never told as stuck.
    if (wrong == 0) {
        t.put(" reads right when port ");
        t.put(driver);
        t.put(" drives");
        return;
    }
    // A wire that read the same at every pattern is told in one phrase, and the patterns it got
    // wrong need no listing.
    if (constant) {
        t.put(" reads ");
        t.put(((read[0] >> static_cast<unsigned>(wireNumber)) & 1U) != 0 ? "high" : "low");
        t.put(" whatever port ");
        t.put(driver);
        t.put(" drives");
        return;
    }
    if (highs != 0) {
        t.put(" reads high when port ");
        t.put(driver);
        t.put(" drives ");
        patterns(t, highs);
    }
    if (lows != 0) {
        // After a list of highs, "it" already stands for the driving port. With no highs the port
        // has not been named yet, so the next lines name it.
        t.put(highs != 0 ? ", and low when it drives " : " reads low when port ");
        if (highs == 0) {
            t.put(driver);
            t.put(" drives ");
        }
        patterns(t, lows);
    }
}

// "Wires 1 and 5 read differently from pass to pass: wire 1 read wrong in
// 13 of 20 passes, wire 5 in 9 of 20".
// A watch says cycles for passes.
void intermittent(Sentence &t, const report::Fault &fault, const report::CheckResult &check) {
    if (check.cycles) {
        wires(t, fault.wiring, " reads differently from cycle to cycle, an intermittent fault: ",
              " read differently from cycle to cycle, an intermittent fault: ");
    } else {
        wires(t, fault.wiring, " reads differently from pass to pass, an intermittent fault: ",
              " read differently from pass to pass, an intermittent fault: ");
    }
    const int count = wireCount(fault.wiring);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            t.put(", ");
        }
        if (count > 1) {
            t.put("wire ");
            t.number(wire(fault.wiring, i));
            t.put(i == 0 ? " read wrong in " : " in ");
        } else {
            t.put("it read wrong in ");
        }
        // passesWrong runs parallel to wires: entry i counts for the i-th wire listed, not for
        // wire number i.
        t.number(fault.passesWrong[static_cast<std::size_t>(i)]);
        t.put(" of ");
        t.number(check.passes);
        if (i == 0) {
            t.put(check.cycles ? " cycles" : " passes");
        }
    }
}

// "steps 3, 4 and 5", "step 1".
void steps(Sentence &t, unsigned mask) {
    const int count = std::popcount(mask);
    t.put(count == 1 ? "step " : "steps ");
    int shown = 0;
    for (int step = 0; step < 32; ++step) {
        if (((mask >> static_cast<unsigned>(step)) & 1U) != 0) {
            if (shown > 0) {
                t.put(shown == count - 1 ? " and " : ", ");
            }
            t.number(step + 1);
            ++shown;
        }
    }
}

// "Analog input 0 reads the top of its range (+10 V) at steps 3, 4 and 5:
// it is out of range there, +10000.00 mV off output 0 at worst, beyond the
// 20 mV tolerance".
void outOfRange(Sentence &t, const report::Fault &fault, double toleranceMv) {
    t.put("Analog input ");
    t.number(fault.channel);
    t.put(" reads ");
    if (fault.stepsAtTop != 0) {
        t.put("the top of its range (+10 V) at ");
        steps(t, fault.stepsAtTop);
    }
    if (fault.stepsAtBottom != 0) {
        t.put(fault.stepsAtTop != 0 ? " and the bottom (-10 V) at "
                                    : "the bottom of its range (-10 V) at ");
        steps(t, fault.stepsAtBottom);
    }
    t.put(": it is out of range there, ");
    putMillivolts(t.out(), fault.errorMv);
    t.put(" mV off output ");
    t.number(fault.channel);
    t.put(" at worst, beyond the ");
    putTolerance(t.out(), toleranceMv);
    t.put(" mV tolerance");
}

// "wire 4", "wires 1 and 2", "wires 1, 2 and 6": the wires of `bits`.
void wireList(Sentence &t, unsigned bits) {
    const int count = std::popcount(bits);
    t.put(count == 1 ? "wire " : "wires ");
    int shown = 0;
    for (int n = 0; n < digital::kWires; ++n) {
        if (((bits >> static_cast<unsigned>(n)) & 1U) != 0) {
            if (shown > 0) {
                t.put(shown == count - 1 ? " and " : ", ");
            }
            t.number(n);
            ++shown;
        }
    }
}

// Bit n: wire n read wrong either way and was not left out as changing.
unsigned wrongWires(const digital::Diagnosis &d) {
    unsigned wrong = 0;
    for (int n = 0; n < digital::kWires; ++n) {
        if (digital::misread(d.aToB, n) != 0 || digital::misread(d.bToA, n) != 0) {
            wrong |= 1U << static_cast<unsigned>(n);
        }
    }
    // Taken out at the end, so a wire the diagnosis ignored is dropped however it read.
    return wrong & ~d.ignoredWires;
}

// What wire n read at every pattern, both ways: 14 bits.
unsigned readingsOf(const digital::Diagnosis &d, int n) {
    unsigned bits = 0;
    for (std::size_t p = 0; p < digital::kPatterns; ++p) {
        bits |= ((static_cast<unsigned>(d.aToB[p]) >> static_cast<unsigned>(n)) & 1U) << p;
        bits |= ((static_cast<unsigned>(d.bToA[p]) >> static_cast<unsigned>(n)) & 1U)
                << (p + digital::kPatterns);
    }
    return bits;
}

// "; wires 1 and 2 read alike, and wires 4 and 6": the wrong wires that
// read the same as another at every pattern both ways, which no reading
// can tell apart.
void readAlike(Sentence &t, const digital::Diagnosis &d, unsigned wrong) {
    // Wires already put in a group. Each group is told once, from its lowest wire: if 1 and 2
    // match, n = 1 builds 0x06 and n = 2 is skipped.
    unsigned told = 0;
    bool first = true;
    for (int n = 0; n < digital::kWires; ++n) {
        const unsigned bit = 1U << static_cast<unsigned>(n);
        if ((wrong & bit) == 0 || (told & bit) != 0) {
            continue;
        }
        unsigned alike = bit;
        // Lower wires need no second look: had a wrong one matched n, n would already be in
        // `told`.
        for (int m = n + 1; m < digital::kWires; ++m) {
            const unsigned other = 1U << static_cast<unsigned>(m);
            if ((wrong & other) != 0 && readingsOf(d, m) == readingsOf(d, n)) {
                alike |= other;
            }
        }
        told |= alike;
        // A group of one has nothing to be compared with and is not mentioned.
        if (alike != bit) {
            t.put(first ? "; " : ", and ");
            wireList(t, alike);
            if (first) {
                // Said after the first group only; later ones follow as ", and wires 4 and 6" and
                // lean on it.
                t.put(" read alike");
            }
            first = false;
        }
    }
}

// Speaks for one group of the diagnosis: the wrong wires are cut down to those wiresTold gives for
// fault.group, and readAlike gets the same cut mask, so wires outside it are not named.
void ambiguous(Sentence &t, const report::Fault &fault, const digital::Diagnosis &d) {
    const unsigned wrong = wrongWires(d) & digital::wiresTold(d, fault.group);
    t.put("The readings");
    if (wrong != 0) {
        t.put(" of ");
        wireList(t, wrong);
    }
    // The search may stop counting: there may be more than those listed.
    t.put(fault.moreAlternatives ? " fit at least " : " fit any of ");
    t.number(fault.alternatives);
    t.put(" explanations, and cannot tell which is on the board");
    if (fault.moreAlternatives) {
        t.put(" (");
        // The same number as above: it is both the least number of explanations that fit and the
        // number listed.
        t.number(fault.alternatives);
        t.put(" of them are listed)");
    }
    readAlike(t, d, wrong);
}

void unexplained(Sentence &t, const report::CheckResult &check) {
    const digital::Diagnosis &d = check.diagnosis;
    const unsigned wrong = wrongWires(d);
    // No wire is left to name, so the sentence speaks of the wires as a whole, and readAlike below
    // finds nothing to add.
    if (wrong == 0) {
        t.put("What the wires read no set of faults the diagnosis tries explains");
    } else {
        // wireList starts in lower case, and here it opens the sentence.
        t.capitalize();
        wireList(t, wrong);
        t.put(std::popcount(wrong) == 1 ? " reads" : " read");
        t.put(" what no set of faults the diagnosis tries explains");
    }
    readAlike(t, d, wrong);
    // One pass cannot tell a steady fault from a wire that comes and goes.
    if (check.passes == 1 && !check.cycles) {
        // Closes the first sentence and leaves the second one open: faultSentence adds the last
        // period.
        t.put(". One pass read this: --repeat or watch shows whether it changes");
    }
}

}  // namespace

// When formatFixed cannot write the value, a word stands in for it. NaN is tested first because it
// compares false with 0.0 and would otherwise come out as "+inf".
void putMillivolts(Out out, double value) {
    report_format::Fixed text{};
    if (report_format::formatFixed(text, value, 2, true)) {
        report_format::put(out, text.data());
    } else {
        report_format::put(out, std::isnan(value) ? "nan" : value < 0.0 ? "-inf" : "+inf");
    }
}

void putTolerance(Out out, double value) {
    report_format::Fixed text{};
    if (!report_format::formatFixed(text, value, report_format::kMaxDecimals, false)) {
        report_format::put(out, std::isnan(value) ? "nan" : "inf");
        return;
    }
    std::size_t end = std::strlen(text.data());
    // The trimming stops at the decimal point, so zeros of the whole part stay: "20.000" becomes
    // "20." and then "20", and "0.500" becomes "0.5". This relies on the text having a decimal
    // point, so kMaxDecimals must be above zero.
    while (text[end - 1] == '0') {
        --end;
    }
    if (text[end - 1] == '.') {
        --end;
    }
    text[end] = '\0';
    report_format::put(out, text.data());
}

void wiringSentence(Out out, const digital::Fault &fault) {
    Sentence t(out);
    wiring(t, fault);
}

// Chooses the wording by kind. Some cases write through `t` and others straight to `out`; both
// reach the same destination, and Sentence holds back no text, so the parts stay in the order
// written.
void faultSentence(Out out, const report::Fault &fault, const report::CheckResult &check,
                   double toleranceMv) {
    Sentence t(out);
    switch (fault.kind) {
        case report::Kind::Wiring:
            wiring(t, fault.wiring);
            // wiring() has already written its period, so this case must not reach the one after
            // the switch.
            return;
        case report::Kind::WiringAmbiguous:
            ambiguous(t, fault, check.diagnosis);
            break;
        case report::Kind::WiringUnexplained:
            unexplained(t, check);
            break;
        case report::Kind::Intermittent:
            intermittent(t, fault, check);
            break;
        case report::Kind::CounterMiscount:
            t.put("The counter counted ");
            // Written unsigned: Sentence::number takes a signed long, which is only 32 bits wide
            // on some platforms.
            report_format::putUnsigned(out, fault.counted);
            t.put(" of ");
            t.number(report::kExpectedEdges);
            t.put(" rising edges on A0");
            break;
        case report::Kind::CounterNoClear:
            t.put("Clearing the counter left it at ");
            // In this kind `counted` is what the counter still held after the clear, not a number
            // of edges.
            report_format::putUnsigned(out, fault.counted);
            break;
        case report::Kind::AnalogCrossed:
            t.put(
                "Analog channels 0 and 1 are crossed: each input follows the other channel's "
                "output");
            break;
        case report::Kind::AnalogOpen:
            t.put("Analog input ");
            t.number(fault.channel);
            t.put(" does not follow output ");
            t.number(fault.channel);
            t.put(": it is open, or not wired to it");
            break;
        case report::Kind::AnalogError:
            t.put("Analog input ");
            t.number(fault.channel);
            t.put(" reads ");
            putMillivolts(out, fault.errorMv);
            t.put(" mV off output ");
            t.number(fault.channel);
            t.put(", beyond the ");
            putTolerance(out, toleranceMv);
            t.put(" mV tolerance");
            break;
        case report::Kind::AnalogOutOfRange:
            outOfRange(t, fault, toleranceMv);
            break;
    }
    t.put(".");
}

bool undrivenSentence(Out out, const digital::Diagnosis &diagnosis) {
    // Floating is tested first and settles the matter, whatever `undriven` says. In the Unknown
    // case the function returns before writing, so the caller can leave out the line altogether.
    if (diagnosis.floating) {
        report_format::put(out,
                           "The inputs float when undriven (no pull resistors): what they read "
                           "undriven is left out.");
    } else if (diagnosis.undriven == digital::Undriven::Unknown) {
        return false;
    } else {
        report_format::put(out, diagnosis.undriven == digital::Undriven::Low
                                    ? "Undriven inputs read low."
                                    : "Undriven inputs read high.");
    }
    return true;
}

bool misreadSentence(Out out, const digital::Diagnosis &diagnosis, int wireNumber) {
    // The range test has to come first: the shift and the misread calls after it use the number as
    // a bit position. All the reasons to stay silent are checked before anything is written.
    if (wireNumber < 0 || wireNumber >= digital::kWires ||
        ((diagnosis.ignoredWires >> static_cast<unsigned>(wireNumber)) & 1U) != 0 ||
        (digital::misread(diagnosis.aToB, wireNumber) == 0 &&
         digital::misread(diagnosis.bToA, wireNumber) == 0)) {
        return false;
    }
    Sentence t(out);
    t.put("Wire ");
    t.number(wireNumber);
    t.put(": ");
    // Both directions are told even when only one is wrong, first with A driving and B reading,
    // then the other way round. The half that was right says so.
    misreadWay(t, diagnosis.aToB, wireNumber, "A", "B");
    t.put("; ");
    misreadWay(t, diagnosis.bToA, wireNumber, "B", "A");
    t.put(".");
    return true;
}

}  // namespace sentences
