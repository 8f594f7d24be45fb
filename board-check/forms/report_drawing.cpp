// Each row is built whole in a fixed buffer, cut at 80 columns, then
// written. A row reads:
//     A2 ------+--------- B2  0000001  0000001  shorted to 5
// the wire, what B's line read when A drove and A's when B drove (at the
// seven patterns, all-low first), and what the report found on it.
#include "report_drawing.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "bits.h"

namespace report {

namespace {

// Joins stand in columns 3, 5, 7, 9 and 11 of the cable. Raising kJoins past 7 would need a wider
// cable, as column 3 + 2j must stay below this width.
constexpr std::size_t kCableWidth = 16;
constexpr int kJoins = 5;  // joins drawn, at most; each has its column
constexpr std::size_t kReadWidth = digital::kPatterns;

// Text built whole, up to `Size` characters.
template <std::size_t Size>
struct Bounded {
    // One more than Size, so that a full text still has its terminator. The array starts zeroed
    // and add() ends the text again after each character, so it can be read as a C string at any
    // time.
    std::array<char, Size + 1> text{};
    std::size_t length = 0;

    // Characters past Size are dropped without a sign; this is what cuts a row at the drawing's
    // width.
    void add(char c) {
        if (length < Size) {
            text[length++] = c;
            text[length] = '\0';
        }
    }
    void add(const char *s) {
        for (; *s != '\0'; ++s) {
            add(*s);
        }
    }
    void addNumber(long value) {
        // Room for the longest 64-bit long, 20 characters with its sign, and the terminator.
        std::array<char, 24> digits{};
        static_cast<void>(std::snprintf(digits.data(), digits.size(), "%ld", value));
        add(digits.data());
    }
    // Does nothing when the text is already past `column`. The column must not exceed Size: a full
    // text stops growing, and the loop would not end.
    void padTo(std::size_t column) {
        while (length < column) {
            add(' ');
        }
    }
};

using Row = Bounded<static_cast<std::size_t>(kDrawingWidth)>;

// Wires joined between rows: a short's ('+'), or a crossing's ('x').
struct Join {
    // Bit n stands for wire n.
    unsigned wires = 0;
    char mark = '+';
};

using bits::has;

// The count is clamped to the array's size, but the wire numbers are used as they are and must be
// valid shifts. Wires 2 and 5 give 0x24.
unsigned maskOf(const digital::Fault &fault) {
    unsigned wires = 0;
    for (int i = 0; i < std::clamp(fault.wireCount, 0, digital::kWires); ++i) {
        wires |= 1U << static_cast<unsigned>(fault.wires[static_cast<std::size_t>(i)]);
    }
    return wires;
}

// Line n's bits at the seven patterns, all-low first.
unsigned observed(const digital::Readings &readings, int n) {
    unsigned bits = 0;
    for (std::size_t p = 0; p < readings.size(); ++p) {
        bits |= ((static_cast<unsigned>(readings[p]) >> static_cast<unsigned>(n)) & 1U) << p;
    }
    return bits;
}

using report_format::Out;
using report_format::put;
using report_format::putLong;

// Between two labels of one wire.
void separate(Out out, bool &first) {
    // `first` is shared by the labels of one wire, across faults, so a separator falls between
    // labels and not before the first. Call this only once a label is certain to follow.
    if (!first) {
        put(out, "; ");
    }
    first = false;
}

// A fault seen both ways adds nothing.
void putDirection(Out out, digital::Direction direction) {
    if (direction == digital::Direction::AToB) {
        put(out, " when A drives");
    } else if (direction == digital::Direction::BToA) {
        put(out, " when B drives");
    }
}

void putLine(Out out, const char *port, int n) {
    put(out, port);
    putLong(out, n);
}

// What a wiring fault says of wire n, if anything, as its sentence says it:
// a line stuck or the wire open, whichever fit; a one-way fault by the
// port that drives when it shows; each line by its own port.
void putWiringLabel(Out out, const digital::Fault &fault, int n, bool &first) {
    // These tests come before separate(), so a fault that does not touch wire n leaves no stray ";
    // ". A reversed connector is told on wire 0's row alone.
    const unsigned wires = maskOf(fault);
    if (!has(wires, n) || (fault.kind == digital::Kind::Reversed && n != 0)) {
        return;
    }
    separate(out, first);
    // Means something only for the stuck and reads kinds; the other cases do not use it.
    const char *level =
        fault.kind == digital::Kind::StuckLow || fault.kind == digital::Kind::ReadsLow ? "low"
                                                                                       : "high";
    // B's line for the kinds that concern a single wire, where `to` has one entry in use. The wire
    // is numbered by A's line n, and B's end may be another line, so text about port B must use
    // this number.
    const int end = std::clamp(fault.to[0], 0, digital::kWires - 1);
    switch (fault.kind) {
        case digital::Kind::StuckLow:
        case digital::Kind::StuckHigh:
            // A one-way fault is told as what is read and when; its causes are not listed.
            if (fault.direction != digital::Direction::Both) {
                put(out, "reads ");
                put(out, level);
                putDirection(out, fault.direction);
                return;
            }
            // No cause named: a line stuck, as the kind says.
            if ((fault.causes & (digital::kLineAStuck | digital::kLineBStuck)) != 0 ||
                (fault.causes & digital::kWireOpen) == 0) {
                // For a low level, a stuck line and an open wire together give "stuck low or
                // open", a stuck line alone or no cause at all gives "stuck low", and an open wire
                // alone gives "open" below.
                put(out, "stuck ");
                put(out, level);
                put(out, (fault.causes & digital::kWireOpen) != 0 ? " or open" : "");
            } else {
                put(out, "open");
            }
            return;
        case digital::Kind::Short: {
            put(out, "shorted to ");
            // Lists the group without n itself: for wires 2, 5 and 6 shorted, row 2 says "shorted
            // to 5, 6".
            bool firstWire = true;
            for (int m = 0; m < digital::kWires; ++m) {
                if (m != n && has(wires, m)) {
                    put(out, firstWire ? "" : ", ");
                    putLong(out, m);
                    firstWire = false;
                }
            }
            putDirection(out, fault.direction);
            return;
        }
        case digital::Kind::Reversed:
            put(out, "connector reversed");  // once, on its first row
            return;
        case digital::Kind::Swap:
        case digital::Kind::Crossed:
            // Finds n's place in `wires`, since `to` is indexed by that place and not by wire
            // number. For wires 1 and 4 swapped, row 1 says "A1 reaches B4" and row 4 "A4 reaches
            // B1".
            for (int i = 0; i < std::clamp(fault.wireCount, 0, digital::kWires); ++i) {
                if (fault.wires[static_cast<std::size_t>(i)] == n) {
                    putLine(out, "A", n);
                    put(out, " reaches ");
                    putLine(out, "B", fault.to[static_cast<std::size_t>(i)]);
                }
            }
            putDirection(out, fault.direction);
            return;
        case digital::Kind::Open:
            put(out, "open");
            return;
        case digital::Kind::NoDrive:
            // The port that drives is named here: A's line is n, B's is `end`.
            if (fault.direction == digital::Direction::AToB) {
                putLine(out, "A", n);
            } else {
                putLine(out, "B", end);
            }
            put(out, " does not drive");
            return;
        case digital::Kind::ReadsLow:
        case digital::Kind::ReadsHigh:
            // The port that reads is named here, the opposite of the NoDrive case: B's line when A
            // drives.
            if (fault.direction == digital::Direction::AToB) {
                putLine(out, "B", end);
            } else {
                putLine(out, "A", n);
            }
            put(out, " reads ");
            put(out, level);
            return;
        case digital::Kind::NothingDriven:
            put(out, "reads ");
            put(out, fault.pattern == 0 ? "low" : "high");
            put(out, " whatever is driven");
            return;
        case digital::Kind::PortConstant:
            // B is the reading port when A drives. Each row takes its level from its own bit of
            // the pattern, so rows of one fault can differ.
            putLine(out, fault.direction == digital::Direction::AToB ? "B" : "A", n);
            put(out, " reads ");
            put(out, has(fault.pattern, n) ? "high" : "low");
            put(out, " whatever ");
            put(out, fault.direction == digital::Direction::AToB ? "A" : "B");
            put(out, " drives");
            return;
        case digital::Kind::PortHeld:
            put(out, "held ");
            put(out, has(fault.pattern, n) ? "high" : "low");
            put(out, ", no cable");
            return;
    }
}

// "intermittent, 67% of passes": short enough for any row, however many
// passes; never 0% or 100% for a wire that read both right and wrong.
void putIntermittentLabel(Out out, int wrong, int passes, bool cycles) {
    put(out, "intermittent, ");
    // Adding half of `passes` rounds to the nearest percent: 2 wrong of 3 is (200 + 1) / 3 = 67.
    // No passes gives 0 instead of a division by zero.
    long percent = passes > 0 ? (100L * wrong + passes / 2) / passes : 0;
    if (wrong > 0 && wrong < passes) {
        // 1 wrong of 1000 would round to 0 and 999 of 1000 to 100; they show as 1 and 99.
        percent = std::clamp(percent, 1L, 99L);
    }
    putLong(out, percent);
    put(out, cycles ? "% of cycles" : "% of passes");
}

// Every label of wire n, those that fit after the row's start; a label cut
// short shows as "...".
void addLabels(Row &row, const CheckResult &check, int n) {
    // The labels are built apart from the row, since their full length decides whether and where
    // to cut.
    report_format::Text labels;
    wireLabels(labels, check, n);
    // Cannot wrap below zero, since a Row's length never passes kDrawingWidth.
    const std::size_t room = static_cast<std::size_t>(kDrawingWidth) - row.length;
    std::size_t shown = labels.length;
    if (shown > room) {
        // Whole labels up to the last "; " that leaves room for "...".
        const char *text = labels.bytes.data();
        shown = 0;
        // A cut after "; " at i keeps i + 2 characters and needs 3 for the dots, hence i + 5. With
        // 34 columns of room, "stuck low or open; see the explanations" (39) has its ';' at 17: 19
        // characters stay and the row ends "stuck low or open; ...". If no separator fits, the
        // dots stand alone.
        for (std::size_t i = 0; i + 2 < labels.length && i + 5 <= room; ++i) {
            if (text[i] == ';' && text[i + 1] == ' ') {
                shown = i + 2;
            }
        }
    }
    for (std::size_t i = 0; i < shown; ++i) {
        row.add(labels.bytes[i]);
    }
    if (shown < labels.length) {
        row.add("...");
    }
}

int joinsOf(const CheckResult &check, std::array<Join, kJoins> &joins) {
    int count = 0;
    // Takes the first joins in the report's order. Those beyond kJoins have no column in the
    // drawing, but their labels do not depend on this list.
    for (int i = 0; i < std::clamp(check.faultCount, 0, kMaxFaults) && count < kJoins; ++i) {
        const Fault &fault = check.faults[static_cast<std::size_t>(i)];
        const digital::Kind kind = fault.wiring.kind;
        if (fault.kind == Kind::Wiring &&
            (kind == digital::Kind::Short || kind == digital::Kind::Swap ||
             kind == digital::Kind::Crossed || kind == digital::Kind::Reversed)) {
            joins[static_cast<std::size_t>(count++)] = {maskOf(fault.wiring),
                                                        kind == digital::Kind::Short ? '+' : 'x'};
        }
    }
    return count;
}

// The wire from A's line n to B's, with each join's column crossing it.
void addCable(Row &row, const std::array<Join, kJoins> &joins, int joinCount, int n) {
    std::array<char, kCableWidth> cable{};
    cable.fill('-');
    for (int j = 0; j < joinCount; ++j) {
        const Join &join = joins[static_cast<std::size_t>(j)];
        // The lowest and highest wire joined. The cast to eight bits makes the leading zeros count
        // from wire 7: for 0x24, first is 2 and last is 8 - 1 - 2 = 5.
        const int first = std::countr_zero(join.wires);
        const int last =
            digital::kWires - 1 - std::countl_zero(static_cast<std::uint8_t>(join.wires));
        // Every second column, so that neighbouring joins keep a dash between them.
        const std::size_t column = 3 + 2 * static_cast<std::size_t>(j);
        if (has(join.wires, n)) {
            cable[column] = join.mark;
        } else if (n > first && n < last) {
            // A wire between the ends but not in the join is only passed over: with 2 and 5
            // shorted, rows 2 and 5 show '+', rows 3 and 4 show '|', and the other rows keep their
            // dash.
            cable[column] = '|';
        }
    }
    for (const char c : cable) {
        row.add(c);
    }
}

void writeRow(report_format::Out out, const Row &row) {
    report_format::put(out, row.text.data());
    report_format::putChar(out, '\n');
}

void addRead(Row &row, const digital::Readings &readings, int n, bool changing) {
    report_format::Text read;
    putRead(read, readings, n, changing);
    row.add(read.bytes.data());
}

}  // namespace

void wireLabels(Out out, const CheckResult &check, int n) {
    // One flag for both passes below. Intermittent labels come first, so they are the last to go
    // when addLabels cuts the row from its end.
    bool first = true;
    const int faultCount = std::clamp(check.faultCount, 0, kMaxFaults);
    for (int i = 0; i < faultCount; ++i) {
        const Fault &fault = check.faults[static_cast<std::size_t>(i)];
        for (int w = 0; w < std::clamp(fault.wiring.wireCount, 0, digital::kWires); ++w) {
            if (fault.kind == Kind::Intermittent &&
                fault.wiring.wires[static_cast<std::size_t>(w)] == n) {
                separate(out, first);
                // passesWrong runs parallel to `wires`: entry w counts the wrong passes of the
                // wire at place w.
                putIntermittentLabel(out, fault.passesWrong[static_cast<std::size_t>(w)],
                                     check.passes, check.cycles);
            }
        }
    }
    for (int i = 0; i < faultCount; ++i) {
        const Fault &fault = check.faults[static_cast<std::size_t>(i)];
        if (fault.kind == Kind::Wiring) {
            putWiringLabel(out, fault.wiring, n, first);
        } else if (fault.kind == Kind::WiringAmbiguous || fault.kind == Kind::WiringUnexplained) {
            // A wire left out of the diagnosis is told by its own label.
            const digital::Diagnosis &d = check.diagnosis;
            const unsigned mine = digital::wiresTold(d, fault.group);
            // Only a wire of this fault's own group that misread in at least one direction is
            // labelled; a group member that read right both ways gets nothing.
            if (!has(d.ignoredWires, n) && has(mine, n) &&
                (digital::misread(d.aToB, n) != 0 || digital::misread(d.bToA, n) != 0)) {
                separate(out, first);
                put(out,
                    fault.kind == Kind::WiringAmbiguous ? "see the explanations" : "unexplained");
            }
        }
    }
}

int wireEnd(const CheckResult &check, int n) {
    const int faultCount = std::clamp(check.faultCount, 0, kMaxFaults);
    // Without a fault that says otherwise, A's line n ends at B's line n.
    int end = n;
    for (int f = 0; f < faultCount; ++f) {
        const Fault &fault = check.faults[static_cast<std::size_t>(f)];
        const digital::Fault &wiring = fault.wiring;
        if (fault.kind != Kind::Wiring) {
            continue;
        }
        const bool crossing = wiring.kind == digital::Kind::Swap ||
                              wiring.kind == digital::Kind::Crossed ||
                              wiring.kind == digital::Kind::Reversed;
        // Only a fault of one wire may move the end, and a later one replaces an earlier one. A
        // crossing returns at once, whatever was found before it.
        const bool oneWire =
            wiring.wireCount == 1 &&
            (wiring.kind == digital::Kind::StuckLow || wiring.kind == digital::Kind::StuckHigh ||
             wiring.kind == digital::Kind::Open || wiring.kind == digital::Kind::NoDrive ||
             wiring.kind == digital::Kind::ReadsLow || wiring.kind == digital::Kind::ReadsHigh);
        for (int i = 0; i < std::clamp(wiring.wireCount, 0, digital::kWires); ++i) {
            const int to = wiring.to[static_cast<std::size_t>(i)];
            // A `to` that is no line number is ignored, and the end found so far stands.
            if (wiring.wires[static_cast<std::size_t>(i)] == n && to >= 0 && to < digital::kWires) {
                if (crossing) {
                    return to;  // the crossing itself says it best
                }
                if (oneWire) {
                    end = to;
                }
            }
        }
    }
    return end;
}

void putRead(Out out, const digital::Readings &readings, int n, bool changing) {
    const unsigned bits = observed(readings, n);
    // Tested first: a wire whose reads change has no single value to compare or print.
    if (changing) {
        put(out, "varies");
    } else if (bits == observed(digital::goodReadings(), n)) {
        put(out, "right");
    } else {
        // Pattern 0 is printed first, so the text runs from the lowest bit up: bits 0x46 read
        // "0110001".
        for (std::size_t p = 0; p < kReadWidth; ++p) {
            report_format::putChar(out, ((bits >> p) & 1U) != 0 ? '1' : '0');
        }
    }
}

void drawCable(report_format::Out out, const CheckResult &check) {
    // With no set of readings there is nothing to draw, not even the heading.
    if (check.readingSetCount <= 0) {
        return;
    }
    // Only the first set is drawn; a wire in changingWires shows "varies" in place of its bits.
    const DigitalReadings &read = check.readings[0];
    std::array<Join, kJoins> joins{};
    // Found once for the whole cable, so that a join keeps its column from row to row.
    const int joinCount = joinsOf(check, joins);
    report_format::put(out,
                       "  The cable, and what each line read at the 7 patterns (0 low, 1 high):\n");
    Row heading;
    // Where the first reading starts: 7 characters for "    A0 ", 16 of cable and 5 for " B0  ".
    // "A drives " is 9 long, which puts the second heading at 37, above the second reading.
    heading.padTo(28);
    heading.add("A drives B drives");
    writeRow(out, heading);
    for (int n = 0; n < digital::kWires; ++n) {
        Row row;
        row.add("    A");
        row.addNumber(n);
        row.add(' ');
        addCable(row, joins, joinCount, n);
        row.add(" B");
        row.addNumber(n);
        row.add("  ");
        const bool changing = has(check.changingWires, n);
        addRead(row, read.aToB, n, changing);
        // Pads after a short word such as "right", so the second reading and the labels line up on
        // each row.
        row.padTo(37);
        addRead(row, read.bToA, n, changing);
        row.padTo(46);
        addLabels(row, check, n);
        // A wire with no label leaves the padding before column 46 at the row's end; it is taken
        // off and the text ended anew.
        while (row.length > 0 && row.text[row.length - 1] == ' ') {
            row.text[--row.length] = '\0';
        }
        writeRow(out, row);
    }
}

}  // namespace report
