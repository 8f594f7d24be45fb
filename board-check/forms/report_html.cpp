// The report as an HTML test record: one self-contained page that loads
// nothing and runs no script, printable on A4. The header names the unit,
// the station and the run; each check has its sentences and a picture: the
// cable as the digital check found it, the counter's count against the
// edges driven, the analog inputs against the outputs with the tolerance.
// Written as well-formed XML too, so that any XML tool can read it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "guide_sentences.h"
#include "report_drawing.h"
#include "report_markup.h"
#include "report_writers.h"
#include "sentences.h"

namespace report {

namespace {

using report_format::Out;
using report_format::put;
using report_format::putLong;
using report_markup::putAttribute;
using report_markup::putEscaped;

// Rules of equal weight are decided by their order here: a wire that reads nothing also carries
// the bad and dashed classes, and turns grey with short dashes since its rule comes after theirs.
// The class names are shared with the code below, and some come from what verdictName and the kind
// names return, so a name changed in one place loses its style. The text goes into the page
// unescaped, so a "<" or "&" added here would break the page as XML.
constexpr const char *kStyle =
    "@page { size: A4; margin: 15mm; }\n"
    "body { font-family: sans-serif; font-size: 10pt; color: #000; max-width: 180mm; "
    "margin: 0 auto; }\n"
    "h1 { font-size: 16pt; } h2 { font-size: 12pt; margin-top: 1.5em; }\n"
    "table { border-collapse: collapse; } th, td { text-align: left; padding: 1px 8px 1px 0; "
    "vertical-align: top; }\n"
    ".pass { color: #070; } .fault, .error { color: #b00; } .stopped, .not-run, .running { color: "
    "#850; }\n"
    "section { break-inside: avoid; page-break-inside: avoid; }\n"
    ".bits { font-family: monospace; }\n"
    "ol.explanations li { margin-bottom: 0.3em; }\n"
    "#signature { margin-top: 3em; } .blank { display: inline-block; width: 70mm; "
    "border-bottom: 1px solid #000; margin-right: 2em; } .blank.short { width: 35mm; }\n"
    "svg { display: block; width: 100%; max-width: 170mm; height: auto; }\n"
    "svg text { font-family: sans-serif; font-size: 11px; }\n"
    ".wire line { stroke-width: 3; } .wire.good line { stroke: #070; }\n"
    ".wire.bad line { stroke: #b00; } .wire.dashed line { stroke-dasharray: 6 4; }\n"
    ".wire.unknown line, .wire.reads-nothing line { stroke: #888; stroke-dasharray: 2 4; }\n"
    ".wire.bad .label { fill: #b00; }\n"
    ".join line { stroke: #b00; stroke-width: 5; } .join circle { fill: #b00; } "
    ".end { fill: #000; }\n"
    ".axis { stroke: #000; stroke-width: 1; } .grid { stroke: #ccc; stroke-width: 0.5; }\n"
    ".ideal { stroke: #000; stroke-width: 0.5; } .band { fill: #9c9; fill-opacity: 0.5; "
    "stroke: #070; stroke-width: 0.5; }\n"
    ".point.channel-0 { fill: #06c; } .point.channel-1 { fill: none; stroke: #d60; "
    "stroke-width: 2; }\n"
    ".bar { fill: #06c; } .bar.counted { fill: #070; } .bar.counted.bad { fill: #b00; }\n";

// An infinity or NaN is written as "0", so the attribute or cell still holds a number. A value
// that rounds to zero loses its minus: -0.001 with two decimals gives "0.00".
void putFixed(Out out, double value, int decimals) {
    report_format::Fixed text{};
    put(out, report_format::formatFixed(text, value, decimals, false) ? text.data() : "0");
}

// A number for an SVG coordinate: two decimals are a hundredth of a pixel.
void putCoordinate(Out out, double value) { putFixed(out, value, 2); }

// Leaves the cell open: the caller writes the value and then the closing cell and row tags. The
// name goes out unescaped, so it has to be fixed text without markup characters, while the value
// is the caller's to escape.
void putRow(Out out, const char *name, const char *id) {
    put(out, "<tr><th>");
    put(out, name);
    put(out, "</th><td");
    putAttribute(out, "id", id);
    put(out, ">");
}

// Writes a whole row, closing tags included, unlike putRow, which it builds on. The size is a
// template parameter so that labels held in arrays of different lengths can share it. A first byte
// of zero means that the label was left empty, and the row stays with "not given" in it.
template <std::size_t Size>
void putLabelRow(Out out, const char *name, const char *id, const std::array<char, Size> &value) {
    putRow(out, name, id);
    if (value[0] == '\0') {
        put(out, "not given");
    } else {
        putEscaped(out, value);
    }
    put(out, "</td></tr>\n");
}

// While the run goes on, "running" takes the place of the verdict in both the class and the word,
// since the result is not final yet. Rows that may have nothing to say, such as the error and the
// stop, are left out whole, so a reader of the page must not count on their ids being there.
void putHeader(Out out, const Report &report) {
    put(out, "<h1>board-check");
    if (report.serial[0] != '\0') {
        put(out, " ");
        putEscaped(out, report.serial);
    }
    put(out, ": <span id=\"result\" class=\"");
    put(out, report.running ? "running" : verdictName(report.result));
    put(out, "\">");
    put(out, report.running ? "RUNNING" : verdictWord(report.result));
    put(out, "</span></h1>\n<table id=\"header\">\n");
    putLabelRow(out, "Unit", "serial", report.serial);
    putLabelRow(out, "Station", "station", report.station);
    putLabelRow(out, "Operator", "operator", report.operatorName);
    putRow(out, "Started", "started");
    // formatUtc returns its array by value, so the pointer is good until this statement ends.
    // Keeping the pointer for a later line would leave it dangling.
    put(out, report_format::formatUtc(report.startedMs, true).data());
    put(out, " (UTC), took ");
    report_format::putMilliseconds(out, report.durationUs);
    put(out, " ms</td></tr>\n");
    putRow(out, "Board", "board");
    putLong(out, report.board);
    put(out, ", driver library ");
    if (report.library[0] == '\0') {
        put(out, "unknown");
    } else {
        putEscaped(out, report.library);
    }
    put(out, report.simulated ? " (simulated board)" : " (not the simulated board)");
    put(out, "</td></tr>\n");
    if (report.error[0] != '\0') {
        putRow(out, "No check ran", "error");
        putEscaped(out, report.error);
        put(out, "</td></tr>\n");
    }
    // One row serves both states under the same id, "stopped"; its title tells them apart, and
    // "Running" wins when both flags are set.
    if (report.stopped || report.running) {
        putRow(out, report.running ? "Running" : "Stopped", "stopped");
        // The sentence is written as plain text into a bounded buffer first, because it has to
        // pass through putEscaped before it reaches the page.
        report_format::Text what;
        writeStopSentence(what, report);
        putEscaped(out, what.bytes.data(), what.length);
        put(out, "</td></tr>\n");
    }
    // The passes made, not those asked for: a soak run asks for no count,
    // and a run cut short made fewer.
    if (report.watch) {
        putRow(out, "Cycles", "passes");
        putLong(out, report.cycles);
    } else {
        putRow(out, "Passes", "passes");
        putLong(out, report.passes);
        // With 3 passes made of 5 asked for, the row says "3 of 5"; with all 5 made it says "5". A
        // repeat of 0 sets no count to compare with, so the passes stand alone.
        if (report.repeat > 0 && report.passes != report.repeat) {
            put(out, " of ");
            putLong(out, report.repeat);
        }
    }
    put(out, "</td></tr>\n");
    putRow(out, "Tool", "version");
    put(out, "board-check ");
    putEscaped(out, report.version);
    put(out, "</td></tr>\n</table>\n");
}

// --- The cable ------------------------------------------------------------

// What the drawing shows of wire n, the wire from A's line n to B's line
// `to`: its classes (each fault's kind that names it), its first fault's
// kind as its verdict, and how its line is drawn.
struct Wire {
    const char *verdict = "good";  // the first fault's JSON kind, "good", or "unknown"
    bool bad = false;
    // The index of the line on B, the wire's own number unless wireEnd finds a crossing.
    int to = 0;
    // The names without repeats, in the order the faults came. putWire writes each as a class of
    // the wire's group.
    std::array<const char *, kMaxFaults> kinds{};
    int kindCount = 0;
    bool dashed = false;   // it reads one level, or not always what it should
    bool noCable = false;  // no cable joins the ports: no line is drawn
    bool nothing = false;  // it reads nothing of what is driven
};

// The verdict is taken while the wire is not yet marked bad, so the first kind added stays the
// verdict, and the test has to come before the flag is set. Kinds are compared by their text: two
// faults of one kind on a wire give one class, not two.
void addKind(Wire &wire, const char *kind) {
    if (!wire.bad) {
        wire.verdict = kind;
    }
    wire.bad = true;
    for (int i = 0; i < wire.kindCount; ++i) {
        if (std::strcmp(wire.kinds[static_cast<std::size_t>(i)], kind) == 0) {
            return;
        }
    }
    if (wire.kindCount < kMaxFaults) {
        wire.kinds[static_cast<std::size_t>(wire.kindCount++)] = kind;
    }
}

// Starts each wire as good and running to the line wireEnd gives, then goes through the faults in
// their order, marking the wires they name. The flags add up, so a wire named by two faults
// carries the marks of both, with the first as its verdict. Kinds of fault that are not about the
// wiring change nothing here.
std::array<Wire, digital::kWires> wiresOf(const CheckResult &check) {
    std::array<Wire, digital::kWires> wires{};
    for (int n = 0; n < digital::kWires; ++n) {
        wires[static_cast<std::size_t>(n)].to = check.passes == 0 ? n : wireEnd(check, n);
    }
    // Returning here keeps the faults out of a drawing that has no readings behind it: each wire
    // runs straight across and its verdict is "unknown".
    if (check.passes == 0) {
        for (Wire &wire : wires) {
            wire.verdict = "unknown";  // nothing was read
        }
        return wires;
    }
    const int faultCount = std::clamp(check.faultCount, 0, kMaxFaults);
    for (int f = 0; f < faultCount; ++f) {
        const Fault &fault = check.faults[static_cast<std::size_t>(f)];
        if (fault.kind == Kind::WiringAmbiguous || fault.kind == Kind::WiringUnexplained) {
            // Each wire of its own that read wrong: which fault it is, the
            // sentences say.
            const digital::Diagnosis &d = check.diagnosis;
            // A mask with one bit a wire, for this fault's group alone. With 0x06, wires 1 and 2
            // are looked at, and each is marked if it also misread in at least one direction and
            // is not among the ignored wires.
            const unsigned mine = digital::wiresTold(d, fault.group);
            for (int n = 0; n < digital::kWires; ++n) {
                const bool left = ((d.ignoredWires >> static_cast<unsigned>(n)) & 1U) != 0;
                if (!left && ((mine >> static_cast<unsigned>(n)) & 1U) != 0 &&
                    (digital::misread(d.aToB, n) != 0 || digital::misread(d.bToA, n) != 0)) {
                    Wire &wire = wires[static_cast<std::size_t>(n)];
                    addKind(wire, kindName(fault.kind));
                    wire.dashed = true;  // not known where it goes, nor what it carries
                }
            }
            continue;
        }
        if (fault.kind != Kind::Wiring && fault.kind != Kind::Intermittent) {
            continue;
        }
        const digital::Fault &wiring = fault.wiring;
        // The count and the wire numbers are both checked before they index an array. A count out
        // of range is cut to fit, and a wire number out of range is passed over while the rest of
        // the fault is still drawn.
        const int count = std::clamp(wiring.wireCount, 0, digital::kWires);
        for (int i = 0; i < count; ++i) {
            const int n = wiring.wires[static_cast<std::size_t>(i)];
            if (n < 0 || n >= digital::kWires) {
                continue;
            }
            Wire &wire = wires[static_cast<std::size_t>(n)];
            // An intermittent fault is handled before the switch, so its wires are dashed whatever
            // wiring kind the fault holds, and the class is the fault's own kind.
            if (fault.kind == Kind::Intermittent) {
                addKind(wire, kindName(fault.kind));
                wire.dashed = true;
                continue;
            }
            addKind(wire, wiringKindName(wiring.kind));
            // Shorts and the three kinds of crossing keep a solid line: where the line ends, or
            // the bar that putCable adds, shows the fault. A held port leaves its wires without a
            // line at all.
            switch (wiring.kind) {
                case digital::Kind::Short:
                case digital::Kind::Swap:
                case digital::Kind::Crossed:
                case digital::Kind::Reversed:
                    break;
                case digital::Kind::PortHeld:
                    wire.noCable = true;
                    break;
                case digital::Kind::NothingDriven:
                    wire.nothing = true;
                    wire.dashed = true;
                    break;
                // A wiring kind without a case of its own is drawn dashed, and this includes a
                // kind added later.
                default:
                    wire.dashed = true;
                    break;
            }
        }
    }
    return wires;
}

constexpr double kWireTop = 30.0;
constexpr double kWireStep = 28.0;
// The middle of the pins at each end. The port titles and the pins' names stand at fixed x
// positions in putCable and putPins, so they do not follow when these two are moved.
constexpr double kEndA = 70.0;
constexpr double kEndB = 330.0;
constexpr double kLabelX = 370.0;
constexpr double kLabelLine = 12.0;  // between a label's lines

// Also called with -1 and kWires, one step outside the wires, where putCable needs a height beyond
// any line.
double wireY(int n) { return kWireTop + kWireStep * n; }

// Where wire n's line, from A's line n to B's line `to`, crosses x.
double wireYAt(int n, int to, double x) {
    // A straight line between the two ends. From A0 to B2 the heights are 30 and 86; at x = 200,
    // halfway between 70 and 330, the result is 30 + 56 * 130 / 260 = 58.
    return wireY(n) + (wireY(to) - wireY(n)) * (x - kEndA) / (kEndB - kEndA);
}

// The wire's labels, as the text drawing has them; "good" or "not read"
// for a wire with none.
report_format::Text labelsOf(const CheckResult &check, int n) {
    report_format::Text labels;
    // This has to be asked before the labels are: wireLabels writes nothing for a wire without a
    // fault, and a check that read nothing would then be called good.
    if (check.passes == 0) {
        put(labels, "not read");
    } else {
        wireLabels(labels, check, n);
        if (labels.length == 0) {
            put(labels, "good");
        }
    }
    return labels;
}

// The ports' pins: A's line n on the left, B's on the right, each named.
void putPins(Out out) {
    put(out, "<g class=\"pins\">\n");
    for (int n = 0; n < digital::kWires; ++n) {
        for (const char port : {'A', 'B'}) {
            put(out, "<circle class=\"end\" data-pin=\"");
            report_format::putChar(out, port);
            putLong(out, n);
            put(out, "\" cx=\"");
            putCoordinate(out, port == 'A' ? kEndA : kEndB);
            put(out, "\" cy=\"");
            putCoordinate(out, wireY(n));
            put(out, "\" r=\"4\"/><text x=\"");
            put(out, port == 'A' ? "20" : "340");
            put(out, "\" y=\"");
            // SVG places text by its baseline, so the name is set 4 units lower to bring the
            // middle of its letters level with the pin.
            putCoordinate(out, wireY(n) + 4);
            put(out, "\">");
            report_format::putChar(out, port);
            putLong(out, n);
            put(out, "</text>\n");
        }
    }
    put(out, "</g>\n");
}

// Writes one group that holds the wire's state twice: as classes for the style and as data
// attributes for a program that reads the page. The title gives all labels on one line as a
// tooltip, and the visible text splits the same labels over several lines.
void putWire(Out out, const CheckResult &check, const Wire &wire, int n) {
    // Kept within B's lines, as both the height and the data-to attribute are made from it.
    const int to = std::clamp(wire.to, 0, digital::kWires - 1);
    const report_format::Text labels = labelsOf(check, n);
    put(out, "<g class=\"wire ");
    // The passes come first here, as nothing can be said of a wire that was not read, and the
    // "bad" flag decides the rest.
    put(out, check.passes == 0 ? "unknown" : wire.bad ? "bad" : "good");
    for (int i = 0; i < wire.kindCount; ++i) {
        put(out, " ");
        put(out, wire.kinds[static_cast<std::size_t>(i)]);
    }
    put(out, wire.dashed ? " dashed" : "");
    put(out, wire.nothing ? " reads-nothing" : "");
    put(out, wire.noCable ? " no-cable" : "");
    put(out, "\" id=\"wire-");
    putLong(out, n);
    put(out, "\" data-wire=\"");
    putLong(out, n);
    put(out, "\" data-from=\"A");
    putLong(out, n);
    put(out, "\" data-to=\"");
    // Without a cable the attribute is still written, but empty, so a program can tell "goes
    // nowhere" from a missing value.
    if (!wire.noCable) {
        put(out, "B");
        putLong(out, to);
    }
    put(out, "\" data-verdict=\"");
    put(out, wire.verdict);
    put(out, "\"><title>Wire ");
    putLong(out, n);
    put(out, ": ");
    putEscaped(out, labels.bytes.data(), labels.length);
    put(out, "</title>");
    if (!wire.noCable) {
        put(out, "<line x1=\"");
        putCoordinate(out, kEndA);
        put(out, "\" y1=\"");
        putCoordinate(out, wireY(n));
        put(out, "\" x2=\"");
        putCoordinate(out, kEndB);
        put(out, "\" y2=\"");
        putCoordinate(out, wireY(to));
        put(out, "\"/>");
    }
    // Beside B's line the wire reaches, one line a label.
    const int lines = 1 + static_cast<int>(std::count(labels.bytes.data(),
                                                      labels.bytes.data() + labels.length, ';'));
    // A crossed wire has its labels where it arrives on B's side. Without a cable there is no
    // arrival, and the labels stay on the wire's own row.
    const int row = wire.noCable ? n : to;
    put(out, "<text class=\"label\" x=\"");
    putCoordinate(out, kLabelX);
    put(out, "\" y=\"");
    // Centres the block of labels on the row. Three labels on row 2 start at 86 + 4 - 12 * 2 / 2 =
    // 78, and so stand at 78, 90 and 102, the middle one level with the pin's name.
    putCoordinate(out, wireY(row) + 4 - kLabelLine * (lines - 1) / 2.0);
    put(out, "\">");
    // The labels' separator, "; ", starts the next line.
    constexpr std::string_view kSeparator = "; ";
    const char *label = labels.bytes.data();
    const char *end = label + labels.length;
    // Cuts the labels at each separator. A run of text without one is a single piece that reaches
    // to the end, and the loop stops when nothing is left.
    for (bool first = true; label < end; first = false) {
        const char *stop = std::search(label, end, kSeparator.begin(), kSeparator.end());
        put(out, "<tspan x=\"");
        putCoordinate(out, kLabelX);
        put(out, "\" dy=\"");
        // dy counts from the line before, so the first piece stays at the text's own y and each
        // later one moves down by one step. Setting x again on each piece is what brings it back
        // to the left edge.
        putCoordinate(out, first ? 0.0 : kLabelLine);
        put(out, "\">");
        // Escaping comes after the cut, piece by piece. An escaped character such as "&amp;" holds
        // a semicolon of its own, which must not be met by the search.
        putEscaped(out, label, static_cast<std::size_t>(stop - label));
        put(out, "</tspan>");
        label = stop == end ? end : stop + kSeparator.size();
    }
    put(out, "</text></g>\n");
}

// SVG paints in the order of writing, so the pins go first, the wires over them, and the bars of
// the shorts on top. The wires are worked out once, and the bars use the same ends as the lines,
// which keeps a bar's dots on its wires.
void putCable(Out out, const CheckResult &check) {
    const std::array<Wire, digital::kWires> wires = wiresOf(check);
    put(out,
        "<svg id=\"cable\" viewBox=\"0 0 640 250\" role=\"img\" aria-label=\"The cable from "
        "port A to port B, wire by wire\">\n");
    put(out, "<text x=\"10\" y=\"14\">port A</text><text x=\"318\" y=\"14\">port B</text>\n");
    putPins(out);
    for (int n = 0; n < digital::kWires; ++n) {
        putWire(out, check, wires[static_cast<std::size_t>(n)], n);
    }
    // Shorted wires joined by a bar across them, in the cable's middle, on
    // each wire's line where it passes there.
    const int faultCount = std::clamp(check.faultCount, 0, kMaxFaults);
    for (int f = 0; f < faultCount && check.passes > 0; ++f) {
        const Fault &fault = check.faults[static_cast<std::size_t>(f)];
        if (fault.kind != Kind::Wiring || fault.wiring.kind != digital::Kind::Short) {
            continue;
        }
        const int count = std::clamp(fault.wiring.wireCount, 0, digital::kWires);
        // Each fault's bar is moved 12 units to the right for each fault before it, so two shorts
        // do not cover each other: fault 0 stands at 200, fault 2 at 224.
        const double x = (kEndA + kEndB) / 2.0 + 12.0 * f;
        // "low" is the smallest y, so the upper end on the page. Both limits start on the wrong
        // side of the wires, "low" below the last and "high" above the first, so that the first
        // wire met replaces both.
        double low = wireY(digital::kWires);
        double high = wireY(-1);
        for (int i = 0; i < count; ++i) {
            const int n =
                std::clamp(fault.wiring.wires[static_cast<std::size_t>(i)], 0, digital::kWires - 1);
            const double y = wireYAt(n, wires[static_cast<std::size_t>(n)].to, x);
            low = std::min(low, y);
            high = std::max(high, y);
        }
        // A short that names no wire would leave the limits at their starting values and draw a
        // bar across the whole cable.
        if (count == 0) {
            continue;
        }
        put(out, "<g class=\"join\" data-wires=\"");
        for (int i = 0; i < count; ++i) {
            put(out, i == 0 ? "" : " ");
            putLong(out, fault.wiring.wires[static_cast<std::size_t>(i)]);
        }
        put(out, "\"><title>shorted together</title><line x1=\"");
        putCoordinate(out, x);
        put(out, "\" y1=\"");
        putCoordinate(out, low);
        put(out, "\" x2=\"");
        putCoordinate(out, x);
        put(out, "\" y2=\"");
        putCoordinate(out, high);
        put(out, "\"/>");
        for (int i = 0; i < count; ++i) {
            const int n =
                std::clamp(fault.wiring.wires[static_cast<std::size_t>(i)], 0, digital::kWires - 1);
            put(out, "<circle cx=\"");
            putCoordinate(out, x);
            put(out, "\" cy=\"");
            putCoordinate(out, wireYAt(n, wires[static_cast<std::size_t>(n)].to, x));
            put(out, "\" r=\"4\"/>");
        }
        put(out, "</g>\n");
    }
    put(out, "</svg>\n");
}

// --- The counter ----------------------------------------------------------

void putBar(Out out, const char *kind, double y, std::uint32_t count, const char *name) {
    constexpr double kUnit = 36.0;  // an edge
    constexpr std::uint32_t kShown = 10;
    // The bar stops at 10 edges, 360 units wide, so it ends at x = 470 and leaves room for the
    // number inside the 520 of the view box. The number itself is the full count: 3 edges give a
    // bar of 108 with "3" at x = 224, and 5000 gives the longest bar with "(off the scale)" after
    // it.
    const std::uint32_t shown = std::min(count, kShown);
    put(out, "<rect class=\"bar ");
    put(out, kind);
    put(out, "\" x=\"110\" y=\"");
    putCoordinate(out, y);
    put(out, "\" width=\"");
    putCoordinate(out, kUnit * shown);
    put(out, "\" height=\"16\"/><text x=\"10\" y=\"");
    putCoordinate(out, y + 12);
    put(out, "\">");
    put(out, name);
    put(out, "</text><text x=\"");
    putCoordinate(out, 116 + kUnit * shown);
    put(out, "\" y=\"");
    putCoordinate(out, y + 12);
    put(out, "\">");
    report_format::putUnsigned(out, count);
    put(out, count > kShown ? " (off the scale)" : "");
    put(out, "</text>\n");
}

// Takes the three values in the order they were read: after the first clear, after the edges, and
// after the second clear. The edges counted are the second less the first: from 0xFFFFFFFE to 1 is
// 3 in unsigned arithmetic. putCheck calls this once at least one pass was made.
void putCounter(Out out, const CheckResult &check) {
    // Unsigned: a counter that wrapped still gives the edges it added.
    const std::uint32_t counted = check.counterRead[1] - check.counterRead[0];
    put(out, "<svg id=\"counter-picture\" viewBox=\"0 0 520 60\" role=\"img\" data-edges=\"");
    putLong(out, kExpectedEdges);
    put(out, "\" data-counted=\"");
    report_format::putUnsigned(out, counted);
    put(out, "\" aria-label=\"The edges driven and the edges counted\">\n");
    putBar(out, "driven", 6, kExpectedEdges, "edges driven");
    // "bad" is a class added to "counted"; the style's rule for both together outweighs the green
    // of "counted" alone.
    putBar(out, counted == kExpectedEdges ? "counted" : "counted bad", 32, counted, "counted");
    put(out, "</svg>\n<p>Read after the first clear: ");
    report_format::putUnsigned(out, check.counterRead[0]);
    put(out, "; after the edges: ");
    report_format::putUnsigned(out, check.counterRead[1]);
    put(out, "; after the second clear: ");
    report_format::putUnsigned(out, check.counterRead[2]);
    put(out, ".</p>\n");
}

// --- The analog loop ------------------------------------------------------

// Outputs span -5 V to +5 V across, inputs -10 V to +10 V up.
constexpr double kPlotLeft = 60.0;
// The right and bottom edges leave a margin in the 520 by 340 view box, where the volts under the
// plot and the axis title are written.
constexpr double kPlotRight = 460.0;
constexpr double kPlotTop = 20.0;
constexpr double kPlotBottom = 300.0;

// -5 V gives 60, 0 V gives 260 and +5 V gives 460. Nothing is cut to the plot here or in plotY: a
// value beyond the span lands outside the frame.
double plotX(double volts) { return kPlotLeft + (volts + 5.0) / 10.0 * (kPlotRight - kPlotLeft); }
// SVG's y grows downwards, so the volts are taken from 10: +10 V is at 20, the top, 5 V at 90, 0 V
// at 160 and -10 V at 300.
double plotY(double volts) { return kPlotTop + (10.0 - volts) / 20.0 * (kPlotBottom - kPlotTop); }

void putLine(Out out, const char *kind, double x1, double y1, double x2, double y2) {
    put(out, "<line class=\"");
    put(out, kind);
    put(out, "\" x1=\"");
    putCoordinate(out, x1);
    put(out, "\" y1=\"");
    putCoordinate(out, y1);
    put(out, "\" x2=\"");
    putCoordinate(out, x2);
    put(out, "\" y2=\"");
    putCoordinate(out, y2);
    put(out, "\"/>\n");
}

// Channel 0 a filled dot, channel 1 a hollow diamond around it: the sweep
// drives each level on both channels, so a good loop puts one of each on
// the same spot, and both stay seen.
constexpr double kDot = 4.0;
// The sides of the diamond pass 7 / sqrt(2), about 4.95, from its centre, so a dot of radius 4
// fits inside. A larger dot or a smaller diamond would hide one channel behind the other.
constexpr double kDiamond = 7.0;

// Leaves the tag open after its shape, so that the caller can add a class and data. The caller has
// to close it too: with "/>", which suits either shape, or with a closing tag that matches, a
// circle for channel 0 and a polygon for any other.
void putMarker(Out out, int channel, double x, double y) {
    if (channel == 0) {
        put(out, "<circle cx=\"");
        putCoordinate(out, x);
        put(out, "\" cy=\"");
        putCoordinate(out, y);
        put(out, "\" r=\"");
        putCoordinate(out, kDot);
        put(out, "\"");
        return;
    }
    put(out, "<polygon points=\"");
    // The corners go round from the top to the right, the bottom and the left; another order could
    // make the outline cross itself.
    const double corners[4][2] = {{0, -kDiamond}, {kDiamond, 0}, {0, kDiamond}, {-kDiamond, 0}};
    for (const auto &corner : corners) {
        putCoordinate(out, x + corner[0]);
        put(out, ",");
        putCoordinate(out, y + corner[1]);
        put(out, " ");
    }
    put(out, "\"");
}

// The step comes in counted from 0 and is written counted from 1, as in the table of readings. The
// attributes carry the volts to four decimals, finer than the marker's place on the plot can show.
void putPoint(Out out, int channel, int step, double driven, double read) {
    putMarker(out, channel, plotX(driven), plotY(read));
    put(out, " class=\"point channel-");
    putLong(out, channel);
    put(out, "\" data-channel=\"");
    putLong(out, channel);
    put(out, "\" data-step=\"");
    putLong(out, step + 1);
    put(out, "\" data-driven-v=\"");
    putFixed(out, driven, 4);
    put(out, "\" data-read-v=\"");
    putFixed(out, read, 4);
    put(out, "\"><title>Channel ");
    putLong(out, channel);
    put(out, ", step ");
    putLong(out, step + 1);
    put(out, ": drove ");
    putFixed(out, driven, 4);
    put(out, " V, read ");
    putFixed(out, read, 4);
    // The closing tag has to agree with the shape putMarker opened for the same channel.
    put(out, channel == 0 ? " V</title></circle>\n" : " V</title></polygon>\n");
}

// Draws from back to front: grid, axes, tolerance band, the line of equal volts, then the points,
// so that the band never covers a reading. The table under the plot goes through the same readings
// in the same order, step by step and channel by channel.
void putAnalog(Out out, const CheckResult &check, const Report &report) {
    put(out,
        "<svg id=\"analog-plot\" viewBox=\"0 0 520 340\" role=\"img\" aria-label=\"Each analog "
        "input against the output driven, with the tolerance band\">\n");
    for (int volts = -10; volts <= 10; volts += 5) {
        putLine(out, "grid", kPlotLeft, plotY(volts), kPlotRight, plotY(volts));
        put(out, "<text x=\"20\" y=\"");
        putCoordinate(out, plotY(volts) + 4);
        put(out, "\">");
        putLong(out, volts);
        put(out, " V</text>\n");
    }
    for (int volts = -5; volts <= 5; volts += 5) {
        putLine(out, "grid", plotX(volts), kPlotTop, plotX(volts), kPlotBottom);
        put(out, "<text x=\"");
        putCoordinate(out, plotX(volts) - 10);
        put(out, "\" y=\"318\">");
        putLong(out, volts);
        put(out, " V</text>\n");
    }
    putLine(out, "axis", kPlotLeft, kPlotBottom, kPlotRight, kPlotBottom);
    putLine(out, "axis", kPlotLeft, kPlotTop, kPlotLeft, kPlotBottom);
    put(out,
        "<text x=\"200\" y=\"334\">output driven</text>"
        "<text x=\"62\" y=\"14\">input read</text>\n");
    // Read equal to driven, and the band within the tolerance of it.
    const double tolerance = report.toleranceMv / 1000.0;
    put(out, "<polygon class=\"band\" id=\"tolerance-band\" data-tolerance-mv=\"");
    putFixed(out, report.toleranceMv, 3);
    put(out, "\" points=\"");
    // Goes along the lower edge from left to right and back along the upper one, so the outline
    // does not cross itself. With a tolerance of 150 mV the band at +5 V reaches from 4.85 V to
    // 5.15 V, which is 4.2 units high on the plot.
    const double corners[4][2] = {{-5.0, -5.0 - tolerance},
                                  {5.0, 5.0 - tolerance},
                                  {5.0, 5.0 + tolerance},
                                  {-5.0, -5.0 + tolerance}};
    for (const auto &corner : corners) {
        putCoordinate(out, plotX(corner[0]));
        put(out, ",");
        putCoordinate(out, plotY(corner[1]));
        put(out, " ");
    }
    put(out, "\"><title>within ");
    putFixed(out, report.toleranceMv, 3);
    put(out, " mV</title></polygon>\n");
    putLine(out, "ideal", plotX(-5.0), plotY(-5.0), plotX(5.0), plotY(5.0));
    // A negative error stands for no readings at all. The plot then keeps its grid, band and key
    // but gets no points, and the table further down is left out by the same sign.
    if (check.analogReadErrorMv >= 0.0) {
        for (int step = 0; step < kAnalogSteps; ++step) {
            for (int channel = 0; channel < kAnalogChannels; ++channel) {
                const AnalogPoint &point = check.analogRead[static_cast<std::size_t>(step)]
                                                           [static_cast<std::size_t>(channel)];
                putPoint(out, channel, step, point.drivenV, point.readV);
            }
        }
    }
    // The key sits at the lower right, where a point would mean about 3 V driven and -8 V read,
    // far from where a good loop's points fall. Its markers carry no data attributes, so a program
    // that looks for data-step finds real readings alone.
    for (int channel = 0; channel < kAnalogChannels; ++channel) {
        const double y = 270.0 + 20.0 * channel;
        putMarker(out, channel, 380.0, y);
        put(out, " class=\"point channel-");
        putLong(out, channel);
        put(out, "\"/><text x=\"392\" y=\"");
        putCoordinate(out, y + 4);
        put(out, "\">channel ");
        putLong(out, channel);
        put(out, "</text>\n");
    }
    put(out, "</svg>\n");
    if (check.analogReadErrorMv < 0.0) {
        return;
    }
    // The plus-minus sign is written in the compiler's execution character set, which has to be
    // UTF-8 to agree with the charset the page declares.
    put(out, "<p id=\"analog-tolerance\">Tolerance: every reading within \u00b1");
    sentences::putTolerance(out, report.toleranceMv);
    put(out,
        " mV of the output driven.</p>\n<table id=\"analog-readings\">\n<tr><th>step</th>"
        "<th>channel</th><th>driven (V)</th><th>read (V)</th><th>error (mV)</th><th>within "
        "\u00b1");
    sentences::putTolerance(out, report.toleranceMv);
    put(out, " mV</th></tr>\n");
    for (int step = 0; step < kAnalogSteps; ++step) {
        for (int channel = 0; channel < kAnalogChannels; ++channel) {
            const AnalogPoint &point =
                check.analogRead[static_cast<std::size_t>(step)][static_cast<std::size_t>(channel)];
            const double driven = point.drivenV;
            const double read = point.readV;
            put(out, "<tr><td>");
            putLong(out, step + 1);
            put(out, "</td><td>");
            putLong(out, channel);
            put(out, "</td><td>");
            putFixed(out, driven, 4);
            put(out, "</td><td>");
            putFixed(out, read, 4);
            put(out, "</td><td>");
            // Signed, read less driven: 2.5 V driven and 2.4985 V read give -1.50 mV. The sign is
            // for the reader, and the judgement below takes the size alone.
            const double errorMv = (read - driven) * 1000.0;
            report_format::Fixed text{};
            // The sign is written for a positive error too, and an error that is no finite number
            // leaves the cell empty rather than showing a zero.
            put(out, report_format::formatFixed(text, errorMv, 2, true) ? text.data() : "");
            // As the verdict judges it: beyond the tolerance fails.
            const bool within = std::fabs(errorMv) <= report.toleranceMv;
            // The string first closes the error's cell, then opens its own. A NaN fails every
            // comparison, so such a reading is shown as FAULT.
            put(out, within ? "</td><td class=\"pass\">pass" : "</td><td class=\"fault\">FAULT");
            put(out, "</td></tr>\n");
        }
    }
    put(out, "</table>\n");
}

// --- A check --------------------------------------------------------------

void putText(Out out, const report_format::Text &text) {
    putEscaped(out, text.bytes.data(), text.length);
}

// Each explanation of an ambiguous result, numbered, its faults together.
void putExplanations(Out out, const digital::Diagnosis &diagnosis, int group) {
    put(out, "<ol class=\"explanations\">\n");
    // The count and each explanation are both asked for by the fault's group, so when a diagnosis
    // has several groups, each list holds its own group's choices.
    const int count = digital::choiceCount(diagnosis, group);
    for (int a = 0; a < count; ++a) {
        const digital::Explanation e = digital::choiceOf(diagnosis, group, a);
        put(out, "<li>");
        const int faults = std::clamp(e.faultCount, 0, digital::kMaxExplanationFaults);
        for (int i = 0; i < faults; ++i) {
            // A new buffer for each sentence, because the writers add to what a Text already
            // holds.
            report_format::Text sentence;
            sentences::wiringSentence(sentence, e.faults[static_cast<std::size_t>(i)]);
            put(out, i == 0 ? "" : "<br/>");
            putText(out, sentence);
        }
        put(out, "</li>\n");
    }
    put(out, "</ol>\n");
}

// The check's sentences, as the text has them: a fault each, an ambiguous
// result's explanations numbered beneath it, an unexplained one's wires.
void putSentences(Out out, const CheckResult &check, const Report &report) {
    const int faultCount = std::clamp(check.faultCount, 0, kMaxFaults);
    // The undriven level last, as the text says it, on a pass too.
    report_format::Text undriven;
    // The call both fills the sentence and tells whether there is one. The tests before it keep it
    // from being asked about a check of another type, or one that made no pass.
    const bool saysUndriven = check.check == Check::Digital && check.passes > 0 &&
                              sentences::undrivenSentence(undriven, check.diagnosis);
    // Leaves before the list is opened, as there would be nothing in it. These conditions mirror
    // the items written below: a new kind of item has to be added here too, or it is lost on a
    // check that has nothing else to say.
    if (check.verdict != Verdict::Error && faultCount == 0 && !check.dependsOnFaultyWire0 &&
        !saysUndriven) {
        return;
    }
    put(out, "<ul class=\"sentences\">\n");
    if (check.verdict == Verdict::Error) {
        report_format::Text what;
        writeErrorSentence(what, check, report);
        put(out, "<li>");
        putText(out, what);
        put(out, ".</li>\n");
    }
    for (int f = 0; f < faultCount; ++f) {
        const Fault &fault = check.faults[static_cast<std::size_t>(f)];
        report_format::Text sentence;
        writeFaultSentence(sentence, fault, check, report);
        put(out, "<li>");
        putText(out, sentence);
        // The nested lists are written while the fault's own item is still open, which puts them
        // beneath their sentence; the item is closed after either branch.
        if (fault.kind == Kind::WiringAmbiguous) {
            put(out, "\n");
            putExplanations(out, check.diagnosis, fault.group);
        } else if (fault.kind == Kind::WiringUnexplained) {
            put(out, "\n<ul class=\"misreads\">\n");
            for (int n = 0; n < digital::kWires; ++n) {
                report_format::Text line;
                // A false result means that there is nothing to tell of this wire, and it gets no
                // item.
                if (sentences::misreadSentence(line, check.diagnosis, n)) {
                    put(out, "<li>");
                    putText(out, line);
                    put(out, "</li>\n");
                }
            }
            put(out, "</ul>\n");
        }
        put(out, "</li>\n");
    }
    if (check.dependsOnFaultyWire0) {
        put(out, "<li>");
        writeDependsOnWire0Sentence(out);
        put(out, "</li>\n");
    }
    if (saysUndriven) {
        put(out, "<li>");
        putText(out, undriven);
        put(out, "</li>\n");
    }
    put(out, "</ul>\n");
}

// What each line read at the seven patterns, as the text's drawing shows it.
void putDigitalReadings(Out out, const CheckResult &check) {
    // Without a set of readings there is no first one to show, so the whole table is left out.
    if (check.readingSetCount <= 0) {
        return;
    }
    put(out, "<p>What each line read at the 7 patterns (");
    for (std::size_t p = 0; p < digital::kDriven.size(); ++p) {
        put(out, p == 0 ? "0x" : ", 0x");
        report_format::putHexByte(out, digital::kDriven[p]);
    }
    put(out,
        "), all-low first: 0 low, 1 high.</p>\n<table id=\"digital-readings\">\n"
        "<tr><th>wire</th><th>A drives, B's line "
        "read</th><th>B drives, A's line read</th></tr>\n");
    // The first set stands for all passes. A wire whose readings changed between passes is passed
    // to putRead as changing, and shows "varies" in place of bits that were true of one pass
    // alone.
    const DigitalReadings &read = check.readings[0];
    for (int n = 0; n < digital::kWires; ++n) {
        // One bit a wire: 0x05 marks wires 0 and 2 as changing.
        const bool changing = ((check.changingWires >> static_cast<unsigned>(n)) & 1U) != 0;
        put(out, "<tr data-wire=\"");
        putLong(out, n);
        put(out, "\"><td>");
        putLong(out, n);
        put(out, "</td><td class=\"bits\">");
        putRead(out, read.aToB, n, changing);
        put(out, "</td><td class=\"bits\">");
        putRead(out, read.bToA, n, changing);
        put(out, "</td></tr>\n");
    }
    put(out, "</table>\n");
}

// Writes one section: the heading with verdict, calls and time, then the sentences, then the
// picture that belongs to the type of check. The id is made from the check's name, so it is unique
// as long as a report holds each check once.
void putCheck(Out out, const CheckResult &check, const Report &report) {
    const char *name = checkName(check.check);
    put(out, "<section class=\"check\" id=\"check-");
    put(out, name);
    put(out, "\" data-result=\"");
    put(out, verdictName(check.verdict));
    put(out, "\">\n<h2>");
    put(out, name);
    put(out, ": <span class=\"");
    put(out, verdictName(check.verdict));
    put(out, "\">");
    put(out, verdictWord(check.verdict));
    put(out, "</span>");
    // A fault found before a stop cut a later pass short.
    if (check.stopped && check.verdict == Verdict::Fault) {
        // Counts the pass that was cut short: after 4 whole passes the heading says "stopped in
        // its pass 5".
        put(out, " (stopped in its pass ");
        putLong(out, check.passes + 1);
        put(out, ")");
    }
    put(out, ", ");
    putLong(out, check.calls);
    put(out, check.calls == 1 ? " call in " : " calls in ");
    report_format::putMilliseconds(out, check.durationUs);
    put(out, " ms</h2>\n");
    putSentences(out, check, report);
    // This way out skips the picture, so it has to close the section itself.
    if (check.verdict == Verdict::NotRun) {
        put(out, "<p>Not run: the run ended before this check began.</p>\n</section>\n");
        return;
    }
    // The three differ when nothing was read: the cable is still drawn, with its wires marked as
    // not read, the counter is left out, and the analog part decides for itself which pieces to
    // write.
    switch (check.check) {
        case Check::Digital:
            putCable(out, check);
            putDigitalReadings(out, check);
            break;
        case Check::Counter:
            if (check.passes > 0) {
                putCounter(out, check);
            }
            break;
        case Check::Analog:
            putAnalog(out, check, report);
            break;
    }
    put(out, "</section>\n");
}

// --- The guide ------------------------------------------------------------

// A byte of a step, or an empty cell where it does not apply.
void putByteCell(Out out, int value) {
    // A value outside 0 to 255, such as -1, gives an empty cell. A byte of 0 is written as "0x00",
    // so a port that read all low is not taken for one that was not read.
    put(out, "<td class=\"bits\">");
    if (value >= 0 && value <= 0xFF) {
        put(out, "0x");
        report_format::putHexByte(out, static_cast<unsigned>(value));
    }
    put(out, "</td>");
}

// The steps the technician took after the check, one row each, as the
// JSON's "guide" has them; the check above says what they left.
void putGuide(Out out, const Report &report) {
    // The clamped count is used for the heading, the loop and the table's opening and closing tags
    // alike, so they agree even if the report's own count is out of range.
    const int count = std::clamp(report.guideCount, 0, kMaxGuideSteps);
    put(out, "<section class=\"guide\" id=\"guide\" data-contradicted=\"");
    put(out, report.guideContradicted ? "true" : "false");
    put(out, "\">\n<h2>guide: ");
    putLong(out, count);
    put(out, count == 1 ? " step" : " steps");
    put(out, "</h2>\n");
    if (count == 0) {
        put(out, "<p>No step taken.</p>\n");
    } else {
        put(out,
            "<p>The steps taken after the digital check, each with the explanations it left; "
            "the check above says what they left.</p>\n<table id=\"guide-steps\">\n<tr><th>step"
            "</th><th>what</th><th>port driving</th><th>line measured</th><th>answer</th><th>A "
            "read, cable off</th><th>B read, cable off</th><th>explanations left</th></tr>\n");
    }
    for (int i = 0; i < count; ++i) {
        const GuideEntry &entry = report.guideSteps[static_cast<std::size_t>(i)];
        put(out, "<tr data-step=\"");
        put(out, guide::stepWord(entry.step));
        put(out, "\"><td>");
        putLong(out, i + 1);
        put(out, "</td><td>");
        put(out, guide::stepName(entry.step));
        put(out, "</td><td class=\"bits\">");
        // Both the port and the byte have to be valid; a step that drove nothing gets an empty
        // cell.
        if ((entry.port == digital::kPortA || entry.port == digital::kPortB) && entry.driven >= 0 &&
            entry.driven <= 0xFF) {
            put(out, entry.port == digital::kPortA ? "A 0x" : "B 0x");
            report_format::putHexByte(out, static_cast<unsigned>(entry.driven));
        }
        put(out, "</td><td>");
        // The range is tested before terminalName is asked, and a step without a measured line
        // leaves the cell empty.
        if (entry.terminal >= 0 && entry.terminal < 2 * digital::kWires) {
            put(out, guide::terminalName(entry.terminal).data());
        }
        // The cell's tag is left open here because a skipped step adds a class to it. Each branch
        // below therefore has to write the closing ">".
        put(out, "</td><td");
        const char *answer = guide::answerWord(entry.answer);
        if (answer != nullptr) {
            put(out, entry.answer == GuideAnswer::Skipped ? " class=\"skipped\">" : ">");
            put(out, answer);
        } else {
            put(out, ">");
        }
        put(out, "</td>");
        putByteCell(out, entry.readA);
        putByteCell(out, entry.readB);
        put(out, "<td>");
        putLong(out, entry.left);
        put(out, "</td></tr>\n");
    }
    // Has to match the test above that opened the table, or the page would have a stray closing
    // tag.
    if (count > 0) {
        put(out, "</table>\n");
    }
    if (report.guideContradicted) {
        put(out, "<p id=\"guide-contradicted\" class=\"fault\">");
        putEscaped(out, guide::kFitsNothing);
        put(out, "</p>\n");
    }
    put(out, "</section>\n");
}

}  // namespace

// Writes the page from top to bottom in one go and keeps nothing between calls, so it can be
// called for a run still going as well as for a finished one. The file has to be open and not
// null: an Out without a file writes to its Text, and there is none here. It is neither flushed
// nor closed, which is left to the caller.
void writeHtml(std::FILE *out, const Report &report) {
    put(out, "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>");
    put(out, "board-check ");
    put(out, report.running ? "RUNNING" : verdictWord(report.result));
    if (report.serial[0] != '\0') {
        put(out, ": ");
        putEscaped(out, report.serial);
    }
    put(out, "</title>\n<style>\n");
    put(out, kStyle);
    put(out, "</style>\n</head>\n<body>\n");
    putHeader(out, report);
    const int checkCount = std::clamp(report.checkCount, 0, kChecks);
    for (int i = 0; i < checkCount; ++i) {
        putCheck(out, report.checks[static_cast<std::size_t>(i)], report);
    }
    // Depends on the guide having been used, not on its steps: a guide without any still gets its
    // section, which says that no step was taken.
    if (report.guide) {
        putGuide(out, report);
    }
    // Signed on paper.
    put(out,
        "<p id=\"signature\">Tested by <span class=\"blank\"></span> Date <span "
        "class=\"blank short\"></span></p>\n</body>\n</html>\n");
}

}  // namespace report
