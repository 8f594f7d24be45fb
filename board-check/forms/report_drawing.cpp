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

namespace report {

namespace {

constexpr std::size_t kCableWidth = 16;
constexpr int kJoins = 5;  // joins drawn, at most; each has its column
constexpr std::size_t kReadWidth = digital::kPatterns;

// Text built whole, up to `Size` characters.
template <std::size_t Size>
struct Text {
    std::array<char, Size + 1> text{};
    std::size_t length = 0;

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
        std::array<char, 24> digits{};
        static_cast<void>(std::snprintf(digits.data(), digits.size(), "%ld", value));
        add(digits.data());
    }
    void padTo(std::size_t column) {
        while (length < column) {
            add(' ');
        }
    }
};

using Row = Text<static_cast<std::size_t>(kDrawingWidth)>;
using Labels = Text<4 * static_cast<std::size_t>(kDrawingWidth)>;

// Wires joined between rows: a short's ('+'), or a crossing's ('x').
struct Join {
    unsigned wires = 0;
    char mark = '+';
};

bool has(unsigned wires, int n) { return ((wires >> static_cast<unsigned>(n)) & 1U) != 0; }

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

void addRead(Row &row, const digital::Readings &readings, int n, bool changing) {
    const unsigned bits = observed(readings, n);
    if (changing) {
        row.add("varies");
    } else if (bits == observed(digital::goodReadings(), n)) {
        row.add("right");
    } else {
        for (std::size_t p = 0; p < kReadWidth; ++p) {
            row.add(((bits >> p) & 1U) != 0 ? '1' : '0');
        }
    }
}

// Between two labels of one row.
void addSeparator(Labels &row) {
    if (row.length > 0) {
        row.add("; ");
    }
}

void addDirection(Labels &row, digital::Direction direction) {
    if (direction == digital::Direction::AToB) {
        row.add(" when A drives");
    } else if (direction == digital::Direction::BToA) {
        row.add(" when B drives");
    }
}

// What a wiring fault says of wire n, if anything.
void addWiringLabel(Labels &row, const digital::Fault &fault, int n) {
    const unsigned wires = maskOf(fault);
    if (!has(wires, n)) {
        return;
    }
    addSeparator(row);
    switch (fault.kind) {
        case digital::Kind::StuckLow:
        case digital::Kind::StuckHigh:
            row.add(fault.direction == digital::Direction::Both ? "stuck " : "reads ");
            row.add(fault.kind == digital::Kind::StuckLow ? "low" : "high");
            addDirection(row, fault.direction);
            return;
        case digital::Kind::Short: {
            row.add("shorted to ");
            bool first = true;
            for (int m = 0; m < digital::kWires; ++m) {
                if (m != n && has(wires, m)) {
                    row.add(first ? "" : ", ");
                    row.addNumber(m);
                    first = false;
                }
            }
            addDirection(row, fault.direction);
            return;
        }
        case digital::Kind::Swap:
        case digital::Kind::Crossed:
            for (int i = 0; i < std::clamp(fault.wireCount, 0, digital::kWires); ++i) {
                if (fault.wires[static_cast<std::size_t>(i)] == n) {
                    row.add('A');
                    row.addNumber(n);
                    row.add(" reaches B");
                    row.addNumber(fault.to[static_cast<std::size_t>(i)]);
                }
            }
            addDirection(row, fault.direction);
            return;
        case digital::Kind::Open:
            row.add("open");
            return;
        case digital::Kind::NoDrive:
            row.add(fault.direction == digital::Direction::AToB ? "A" : "B");
            row.addNumber(fault.direction == digital::Direction::AToB ? n : fault.to[0]);
            row.add(" does not drive");
            return;
        case digital::Kind::ReadsLow:
        case digital::Kind::ReadsHigh:
            row.add(fault.direction == digital::Direction::AToB ? "B" : "A");
            row.addNumber(fault.direction == digital::Direction::AToB ? fault.to[0] : n);
            row.add(fault.kind == digital::Kind::ReadsLow ? " reads low" : " reads high");
            return;
        case digital::Kind::NothingDriven:
            row.add("nothing driven");
            return;
        case digital::Kind::PortConstant:
            row.add(fault.direction == digital::Direction::AToB ? "B reads a constant"
                                                                : "A reads a constant");
            return;
        case digital::Kind::PortHeld:
            row.add("B held, no cable");
            return;
    }
}

// Every label of wire n, those that fit after the row's start; a label cut
// short shows as "...".
void addLabels(Row &row, const CheckResult &check, int n) {
    Labels labels;
    for (int i = 0; i < std::clamp(check.faultCount, 0, kMaxFaults); ++i) {
        const Fault &fault = check.faults[static_cast<std::size_t>(i)];
        if (fault.kind == Kind::Wiring) {
            addWiringLabel(labels, fault.wiring, n);
        } else if (fault.kind == Kind::WiringAmbiguous || fault.kind == Kind::WiringUnexplained) {
            const digital::Diagnosis &d = check.diagnosis;
            if (!has(d.ignoredWires, n) &&
                (digital::misread(d.aToB, n) != 0 || digital::misread(d.bToA, n) != 0)) {
                addSeparator(labels);
                labels.add(fault.kind == Kind::WiringAmbiguous ? "see the explanations"
                                                               : "unexplained");
            }
        } else if (fault.kind == Kind::Intermittent) {
            for (int w = 0; w < std::clamp(fault.wiring.wireCount, 0, digital::kWires); ++w) {
                if (fault.wiring.wires[static_cast<std::size_t>(w)] == n) {
                    addSeparator(labels);
                    labels.add("intermittent, wrong ");
                    labels.addNumber(fault.passesWrong[static_cast<std::size_t>(w)]);
                    labels.add(" of ");
                    labels.addNumber(check.passes);
                }
            }
        }
    }
    const std::size_t room = static_cast<std::size_t>(kDrawingWidth) - row.length;
    std::size_t shown = labels.length;
    if (shown > room) {
        // Whole labels up to the last "; " that leaves room for "...".
        const char *text = labels.text.data();
        shown = 0;
        for (std::size_t i = 0; i + 2 < labels.length && i + 5 <= room; ++i) {
            if (text[i] == ';' && text[i + 1] == ' ') {
                shown = i + 2;
            }
        }
    }
    for (std::size_t i = 0; i < shown; ++i) {
        row.add(labels.text[i]);
    }
    if (shown < labels.length) {
        row.add("...");
    }
}

int joinsOf(const CheckResult &check, std::array<Join, kJoins> &joins) {
    int count = 0;
    for (int i = 0; i < std::clamp(check.faultCount, 0, kMaxFaults) && count < kJoins; ++i) {
        const Fault &fault = check.faults[static_cast<std::size_t>(i)];
        const digital::Kind kind = fault.wiring.kind;
        if (fault.kind == Kind::Wiring &&
            (kind == digital::Kind::Short || kind == digital::Kind::Swap ||
             kind == digital::Kind::Crossed)) {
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
        const int first = std::countr_zero(join.wires);
        const int last =
            digital::kWires - 1 - std::countl_zero(static_cast<std::uint8_t>(join.wires));
        const std::size_t column = 3 + 2 * static_cast<std::size_t>(j);
        if (has(join.wires, n)) {
            cable[column] = join.mark;
        } else if (n > first && n < last) {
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

}  // namespace

void drawCable(report_format::Out out, const CheckResult &check) {
    if (check.readingSetCount <= 0) {
        return;
    }
    const DigitalReadings &read = check.readings[0];
    std::array<Join, kJoins> joins{};
    const int joinCount = joinsOf(check, joins);
    report_format::put(out,
                       "  The cable, and what each line read at the 7 patterns (0 low, 1 high):\n");
    Row heading;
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
        row.padTo(37);
        addRead(row, read.bToA, n, changing);
        row.padTo(46);
        addLabels(row, check, n);
        while (row.length > 0 && row.text[row.length - 1] == ' ') {
            row.text[--row.length] = '\0';
        }
        writeRow(out, row);
    }
}

}  // namespace report
