// summary's forms: text for a person, one JSON document, one HTML page.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "json_writer.h"
#include "report_format.h"
#include "report_markup.h"
#include "summary.h"

namespace summary {

namespace {

using report_format::put;
using report_format::putChar;
using report_format::putLong;

// Turns a finished Tally into one of three outputs. Each writer prints the counts kept in the
// tally itself, then sends the whole group, and each --by group if one was chosen, through
// figures() and hands the result to its form's own helper. Because figures() sorts a group's run
// times, the writers take the Tally as non-const. A FaultRow holds an index into tally.keys, so
// the helpers need the tally beside the Figures. faultText words a fault alike in all three forms,
// and JSON adds the key's parts for programs to read. Results of fprintf are dropped, so a failed
// write shows only in the stream's own error state.
struct KindWords {
    std::string_view kind;
    const char *words;
};

// Searched by faultText, which goes through the whole table and keeps the last match, so a kind
// should stand here once. Two kinds may share words: "open" and "analog-open" differ in the "wire
// 2" or "analog channel 2" that faultText puts in front.
constexpr KindWords kKindWords[] = {
    {"stuck-low", "stuck low"},
    {"stuck-high", "stuck high"},
    {"open", "open"},
    {"no-drive", "not driven"},
    {"reads-low", "reads low"},
    {"reads-high", "reads high"},
    {"short", "shorted"},
    {"swap", "swapped"},
    {"crossed", "crossed"},
    {"nothing-driven", "nothing driven"},
    {"port-constant", "a port reads one pattern"},
    {"port-held", "port B held"},
    {"intermittent", "intermittent"},
    {"ambiguous", "ambiguous"},
    {"unexplained", "unexplained"},
    {"counter-miscount", "counter miscounts"},
    {"counter-no-clear", "counter does not clear"},
    {"analog-crossed", "analog channels crossed"},
    {"analog-open", "open"},
    {"analog-error", "beyond the tolerance"},
    {"analog-out-of-range", "out of range"},
};

// Runs parallel to kCauseNames: the entry at index c words bit c of FaultKey::causes, so causes 8
// is "output dead". The array takes its size from kCauseNames. A name added there without words
// here would leave a null pointer that faultText then appends.
constexpr std::array<const char *, kCauseNames.size()> kCauseWords = {
    "line A stuck", "line B stuck", "open", "output dead", "input dead", "no cable"};

// The kinds that name a whole port: their wires are all of them.
bool wholePort(std::string_view kind) {
    // faultText leaves out the wire numbers for these kinds, since a list of all the wires would
    // say nothing. The JSON form still writes the wires if the key has them.
    return kind == "nothing-driven" || kind == "port-constant" || kind == "port-held";
}

// Appends the set bits as a list in rising order, bit n being wire n; bits above kMaxWire are
// ignored. The caller makes sure that wires is not 0, or the text would be "wires " with no number
// after it.
void appendWires(std::string &text, std::uint32_t wires) {
    std::vector<int> numbers;
    for (int n = 0; n <= kMaxWire; ++n) {
        if (((wires >> static_cast<unsigned>(n)) & 1U) != 0) {
            numbers.push_back(n);
        }
    }
    text += numbers.size() == 1 ? "wire " : "wires ";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            // The last number is joined by "and", those before it by commas: bits 1, 2 and 5 give
            // "wires 1, 2 and 5", and bits 1 and 2 give "wires 1 and 2".
            text += i + 1 == numbers.size() ? " and " : ", ";
        }
        text += std::to_string(numbers[i]);
    }
}

// Works out part as a percentage of whole, with the sign added: 3 of 4 with one decimal is
// "75.0%". A whole of 0 counts as a share of 0 rather than dividing by it; htmlDays relies on this
// for a day whose records had no serial.
std::string percent(long part, long whole, int decimals) {
    report_format::Fixed text{};
    const double share =
        whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
    static_cast<void>(report_format::formatFixed(text, share, decimals, false));
    return std::string(text.data()) + "%";
}

// A time for a person: "190.5 ms", "12.4 s".
std::string duration(double seconds) {
    report_format::Fixed text{};
    // The unit is chosen by the unrounded value: 0.1905 is below 1 and becomes 190.5 ms, while
    // 12.4 stays in seconds. Both are shown with one decimal.
    if (seconds < 1.0) {
        static_cast<void>(report_format::formatFixed(text, seconds * 1e3, 1, false));
        return std::string(text.data()) + " ms";
    }
    static_cast<void>(report_format::formatFixed(text, seconds, 1, false));
    return std::string(text.data()) + " s";
}

// Zero takes the plural, as in "0 records".
const char *plural(long n, const char *one, const char *many) { return n == 1 ? one : many; }

// The file's name as given, shown on one line.
void putFileLine(std::FILE *out, const Tally &tally, const BadLine &bad) {
    // bad.file is an index into tally.files, so the names must stay in the order in which their
    // numbers were given to addRecord, addBad and readStream.
    const std::string &name = tally.files[static_cast<std::size_t>(bad.file)];
    report_format::putShown(out, name.data(), name.size());
    static_cast<void>(std::fprintf(out, ":%ld: ", bad.line));
    report_format::putShown(out, bad.why.data(), std::strlen(bad.why.data()));
    putChar(out, '\n');
}

// Writes one group's figures, with indent in front of each line: writeText passes none for the
// whole and four spaces for a --by group, so both share one layout. Lines that would have nothing
// to say are left out, namely the yields without units and the run time without times.
void writeFigures(std::FILE *out, const Tally &tally, const Figures &f, const char *indent) {
    static_cast<void>(std::fprintf(out, "%sunits: %ld", indent, f.units));
    if (f.unserialized > 0) {
        static_cast<void>(std::fprintf(out, ", and %ld %s without a serial", f.unserialized,
                                       plural(f.unserialized, "record", "records")));
    }
    putChar(out, '\n');
    // A group can have records and still no units, when none of them carried a serial. Both yields
    // would then be "0 of 0", so they are skipped.
    if (f.units > 0) {
        static_cast<void>(std::fprintf(out, "%syield: %ld of %ld units (%s)\n", indent,
                                       f.passedLast, f.units,
                                       percent(f.passedLast, f.units, 1).c_str()));
        static_cast<void>(std::fprintf(out, "%sfirst-pass yield: %ld of %ld units (%s)\n", indent,
                                       f.passedFirst, f.units,
                                       percent(f.passedFirst, f.units, 1).c_str()));
    }
    static_cast<void>(std::fprintf(out, "%sretests: %ld\n", indent, f.retests));
    // The indexes follow the order fixed by Results: pass, fault, error, stopped. The JSON and
    // HTML forms rely on the same order.
    static_cast<void>(std::fprintf(out, "%sresults: %ld pass, %ld fault, %ld error, %ld stopped\n",
                                   indent, f.results[0], f.results[1], f.results[2], f.results[3]));
    if (f.runTimes > 0) {
        static_cast<void>(std::fprintf(out, "%srun time: median %s, 95th percentile %s\n", indent,
                                       duration(f.medianS).c_str(), duration(f.p95S).c_str()));
    }
    if (f.faults.empty()) {
        static_cast<void>(std::fprintf(out, "%sfaults: none\n", indent));
        return;
    }
    // The count is of units, not of fault rows, and it is the whole against which the percentages
    // below are taken.
    static_cast<void>(std::fprintf(out, "%sfaults, most first, in %ld faulty %s:\n", indent,
                                   f.faultyUnits, plural(f.faultyUnits, "unit", "units")));
    // The rows come sorted from figures(), most units first, and are written in that order.
    for (const FaultRow &row : f.faults) {
        const std::string text = faultText(tally.keys[row.key]);
        static_cast<void>(std::fprintf(out, "%s  ", indent));
        report_format::putShown(out, text.data(), text.size());
        // A unit that had several faults counts in each of their rows, so the percentages can add
        // up to more than 100. With 10 faulty units, rows of 6 and 5 units read 60% and 50%.
        static_cast<void>(std::fprintf(out, ": %ld %s (%s)\n", row.units,
                                       plural(row.units, "unit", "units"),
                                       percent(row.units, f.faultyUnits, 0).c_str()));
    }
}

// --- JSON -------------------------------------------------------------------

// Strings escaped as the records are.
void jsonString(std::FILE *out, std::string_view text) {
    json::putString(out, text.data(), text.size());
}

// Writes a fraction from 0 to 1 with four decimals, not a percentage: 3 of 4 is 0.75. Without a
// whole there is no share, and null keeps that apart from a true share of 0.
void jsonShare(std::FILE *out, long part, long whole) {
    if (whole <= 0) {
        put(out, "null");
        return;
    }
    report_format::Fixed text{};
    static_cast<void>(report_format::formatFixed(
        text, static_cast<double>(part) / static_cast<double>(whole), 4, false));
    put(out, text.data());
}

// Writes seconds with six decimals, or null when there is no time. The flag is needed because the
// median and the 95th percentile are 0 for a group without run times, which would read as a
// measured zero.
void jsonSeconds(std::FILE *out, bool has, double seconds) {
    report_format::Fixed text{};
    // formatFixed runs inside the condition, so text is filled before its data is chosen. Should
    // it report failure, the value becomes null as well and the document stays valid JSON.
    put(out, has && report_format::formatFixed(text, seconds, 6, false) ? text.data() : "null");
}

// Writes the numbers of the set bits as an array, lowest first: bits 0 and 3 give [0, 3], and no
// bits give [].
void jsonNumbers(std::FILE *out, std::uint32_t bits) {
    putChar(out, '[');
    bool first = true;
    for (int n = 0; n <= kMaxWire; ++n) {
        if (((bits >> static_cast<unsigned>(n)) & 1U) != 0) {
            // The comma depends on whether a number was written before, not on n, since the lowest
            // set bit need not be bit 0.
            static_cast<void>(std::fprintf(out, first ? "%d" : ", %d", n));
            first = false;
        }
    }
    putChar(out, ']');
}

// Starts with a comma, so another member must already stand in the open object. The key goes out
// unescaped and has to be a plain literal, as both calls in jsonFigures pass.
void jsonYield(std::FILE *out, const char *key, long passed, long units) {
    static_cast<void>(std::fprintf(out, ", \"%s\": {\"passed\": %ld, \"share\": ", key, passed));
    jsonShare(out, passed, units);
    putChar(out, '}');
}

// The members every group has, after an opening member of its own.
void jsonFigures(std::FILE *out, const Tally &tally, const Figures &f) {
    // Each member from here on brings its comma in front. That is why writeJson writes "tests" for
    // the whole, and "key" and "records" for a group, before calling this; the closing brace is
    // left to the caller too.
    static_cast<void>(
        std::fprintf(out, ", \"units\": %ld, \"unserialized\": %ld", f.units, f.unserialized));
    jsonYield(out, "yield", f.passedLast, f.units);
    jsonYield(out, "first_pass_yield", f.passedFirst, f.units);
    static_cast<void>(std::fprintf(out,
                                   ", \"retests\": %ld, \"results\": {\"pass\": %ld, \"fault\": "
                                   "%ld, \"error\": %ld, \"stopped\": %ld}",
                                   f.retests, f.results[0], f.results[1], f.results[2],
                                   f.results[3]));
    static_cast<void>(
        std::fprintf(out, ", \"run_time_s\": {\"records\": %ld, \"median\": ", f.runTimes));
    // The count of run times decides between a number and null, for the median here and for the
    // 95th percentile below.
    jsonSeconds(out, f.runTimes > 0, f.medianS);
    put(out, ", \"p95\": ");
    jsonSeconds(out, f.runTimes > 0, f.p95S);
    static_cast<void>(std::fprintf(out, "}, \"faulty_units\": %ld, \"faults\": [", f.faultyUnits));
    for (std::size_t i = 0; i < f.faults.size(); ++i) {
        const FaultRow &row = f.faults[i];
        const FaultKey &key = tally.keys[row.key];
        put(out, i == 0 ? "{\"kind\": " : ", {\"kind\": ");
        jsonString(out, key.kind);
        // Channel 0 is a real channel and -1 means none, hence the test for >= 0. A fault has
        // either "channel" or "wires", the channel going first as in faultText, and neither member
        // when the key names no place.
        if (key.channel >= 0) {
            static_cast<void>(std::fprintf(out, ", \"channel\": %d", key.channel));
        } else if (key.wires != 0) {
            put(out, ", \"wires\": ");
            jsonNumbers(out, key.wires);
        }
        // Written even when no cause is set, as an empty array, so a reader can count on the
        // member. The names are the raw ones of kCauseNames, not the words a person sees in
        // "text".
        put(out, ", \"causes\": [");
        bool first = true;
        for (std::size_t c = 0; c < kCauseNames.size(); ++c) {
            if (((key.causes >> c) & 1U) != 0) {
                put(out, first ? "" : ", ");
                jsonString(out, kCauseNames[c]);
                first = false;
            }
        }
        static_cast<void>(std::fprintf(out, "], \"units\": %ld, \"share\": ", row.units));
        // A share of the faulty units, not of all units, like the percentages in the text and HTML
        // forms. The shares of several rows can therefore add up to more than 1.
        jsonShare(out, row.units, f.faultyUnits);
        put(out, ", \"text\": ");
        jsonString(out, faultText(key));
        putChar(out, '}');
    }
    putChar(out, ']');
}

// --- HTML -------------------------------------------------------------------

using report_markup::putEscaped;

// Overloads the pointer and length version brought in above, so that strings, views and
// faultText's result can be passed directly. Names, days, reasons and fault texts go through it
// before they reach the markup.
void putEscaped(std::FILE *out, std::string_view text) {
    report_markup::putEscaped(out, text.data(), text.size());
}

// The class names must match those written by the functions below: "bar" and "cumulative" in
// paretoChart, "day" in htmlDays, "n" on number cells. The text goes out through put and not as a
// format, so a percent sign needs no doubling here.
constexpr const char *kStyle =
    "@page { size: A4; margin: 15mm }\n"
    "body { font-family: sans-serif; font-size: 11pt; color: #222; max-width: 180mm; }\n"
    "h1 { font-size: 16pt; } h2 { font-size: 13pt; margin-top: 1.5em; }\n"
    "table { border-collapse: collapse; margin: 0.5em 0; }\n"
    "th, td { border: 1px solid #bbb; padding: 2px 8px; text-align: left; }\n"
    "td.n { text-align: right; }\n"
    "section { break-inside: avoid; }\n"
    "svg text { font-family: sans-serif; font-size: 11px; fill: #222; }\n"
    "rect.bar { fill: #c0392b; } rect.day { fill: #2e7d32; }\n"
    "polyline.cumulative { fill: none; stroke: #1f4e79; stroke-width: 2; }\n";

// The Pareto chart: a bar a row, most first, and the cumulative share.
void paretoChart(std::FILE *out, const Tally &tally, const Figures &f) {
    // The chart stops at 12 bars to stay narrow, while the table that htmlFigures writes after it
    // lists every row.
    const std::size_t rows = std::min<std::size_t>(f.faults.size(), 12);
    constexpr int kLeft = 40;
    constexpr int kTop = 20;
    constexpr int kHeight = 200;
    constexpr int kBar = 40;
    // The drawing grows by 40 for each bar, between margins of 40 left and right: three rows make
    // it 200 wide.
    const int width = kLeft + static_cast<int>(rows) * kBar + 40;
    // The rows come sorted, so the first one has the most units and sets the scale: its bar takes
    // the full height. The floor of 1 keeps the division below from dividing by zero.
    const long most = f.faults.empty() ? 1 : std::max<long>(f.faults[0].units, 1);
    static_cast<void>(std::fprintf(out,
                                   "<svg class=\"pareto\" xmlns=\"http://www.w3.org/2000/svg\" "
                                   "width=\"%d\" height=\"%d\" role=\"img\">\n",
                                   width, kTop + kHeight + 30));
    static_cast<void>(std::fprintf(out,
                                   "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" "
                                   "stroke=\"#222\"/>\n",
                                   kLeft, kTop + kHeight, width - 20, kTop + kHeight));
    std::string points;
    long cumulative = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const FaultRow &row = f.faults[i];
        // Height in proportion to the first row: with rows of 6 and 5 units the bars are 200 and
        // 167 high.
        const int height = static_cast<int>(
            std::lround(static_cast<double>(kHeight) * static_cast<double>(row.units) /
                        static_cast<double>(most)));
        // Each bar has a slot of 40 and is drawn 28 wide (kBar - 12), set in by 6 on either side;
        // the first starts at x 46.
        const int x = kLeft + static_cast<int>(i) * kBar + 6;
        put(out, "<rect class=\"bar\" data-fault=\"");
        putEscaped(out, faultText(tally.keys[row.key]));
        // SVG's y grows downwards, so a bar's top is the base line less its height: a bar 167 high
        // starts at y 53 and ends at 220.
        static_cast<void>(std::fprintf(out,
                                       "\" data-units=\"%ld\" x=\"%d\" y=\"%d\" width=\"%d\" "
                                       "height=\"%d\"><title>",
                                       row.units, x, kTop + kHeight - height, kBar - 12, height));
        putEscaped(out, faultText(tally.keys[row.key]));
        static_cast<void>(std::fprintf(out, ": %ld</title></rect>\n", row.units));
        // The number under a bar is that of its row in the table of faults, where the full words
        // stand.
        static_cast<void>(std::fprintf(out, "<text x=\"%d\" y=\"%d\">%zu</text>\n", x + 8,
                                       kTop + kHeight + 15, i + 1));
        cumulative += row.units;
        // Divides the running sum of the rows by the faulty units. As a unit with two faults is in
        // both rows, the sum can pass the number of units: with 10 faulty units, rows of 6 and 5
        // give 0.6 and then 1.1.
        const double share =
            f.faultyUnits > 0 ? static_cast<double>(cumulative) / static_cast<double>(f.faultyUnits)
                              : 0.0;
        // The cap at 1 keeps the line inside the drawing. The shares 0.6 and 1.1 are drawn at y
        // 100 and y 20, the latter being the top.
        const long y = kTop + kHeight - std::lround(kHeight * std::min(share, 1.0));
        // The point lies over the middle of its bar, 14 to the right of the bar's left edge, so
        // the first two points are "60,100" and "100,20".
        points += std::to_string(x + (kBar - 12) / 2) + "," + std::to_string(y) + " ";
    }
    if (!points.empty()) {
        // Takes off the space left after the last pair. The check above also guards pop_back,
        // which must not be called on an empty string.
        points.pop_back();
        static_cast<void>(
            std::fprintf(out, "<polyline class=\"cumulative\" points=\"%s\"/>\n", points.c_str()));
    }
    put(out, "</svg>\n");
}

// Writes one group's table of figures, then its chart and its table of faults; used for the whole
// and for each --by group. The data attributes repeat counts as bare numbers, so a program can
// read them without taking the words apart.
void htmlFigures(std::FILE *out, const Tally &tally, const Figures &f) {
    put(out, "<table class=\"figures\">\n");
    static_cast<void>(
        std::fprintf(out, "<tr><th>records</th><td class=\"n\">%ld</td></tr>\n", f.records));
    static_cast<void>(
        std::fprintf(out, "<tr><th>units</th><td class=\"n\" data-units=\"%ld\">%ld</td></tr>\n",
                     f.units, f.units));
    static_cast<void>(
        std::fprintf(out, "<tr><th>records without a serial</th><td class=\"n\">%ld</td></tr>\n",
                     f.unserialized));
    // As in the text form, a group without units gets no yield rows.
    if (f.units > 0) {
        static_cast<void>(std::fprintf(
            out, "<tr><th>yield</th><td class=\"n\" data-yield=\"%ld\">%ld of %ld (%s)</td></tr>\n",
            f.passedLast, f.passedLast, f.units, percent(f.passedLast, f.units, 1).c_str()));
        static_cast<void>(std::fprintf(out,
                                       "<tr><th>first-pass yield</th><td class=\"n\" "
                                       "data-first-pass=\"%ld\">%ld of %ld (%s)</td></tr>\n",
                                       f.passedFirst, f.passedFirst, f.units,
                                       percent(f.passedFirst, f.units, 1).c_str()));
    }
    static_cast<void>(
        std::fprintf(out, "<tr><th>retests</th><td class=\"n\">%ld</td></tr>\n", f.retests));
    static_cast<void>(std::fprintf(out,
                                   "<tr><th>results</th><td>%ld pass, %ld fault, %ld error, %ld "
                                   "stopped</td></tr>\n",
                                   f.results[0], f.results[1], f.results[2], f.results[3]));
    if (f.runTimes > 0) {
        static_cast<void>(std::fprintf(out,
                                       "<tr><th>run time</th><td>median %s, 95th percentile "
                                       "%s</td></tr>\n",
                                       duration(f.medianS).c_str(), duration(f.p95S).c_str()));
    }
    put(out, "</table>\n");
    // Returning here also spares paretoChart a drawing without bars.
    if (f.faults.empty()) {
        put(out, "<p>No faults.</p>\n");
        return;
    }
    paretoChart(out, tally, f);
    put(out,
        "<table class=\"faults\">\n<tr><th>#</th><th>fault</th><th>units</th><th>share of "
        "the faulty units</th></tr>\n");
    // Goes through every row, beyond the 12 of the chart. The numbering from 1 matches the numbers
    // under the bars.
    for (std::size_t i = 0; i < f.faults.size(); ++i) {
        const FaultRow &row = f.faults[i];
        static_cast<void>(
            std::fprintf(out, "<tr class=\"fault\"><td class=\"n\">%zu</td><td>", i + 1));
        putEscaped(out, faultText(tally.keys[row.key]));
        static_cast<void>(
            std::fprintf(out, "</td><td class=\"n\">%ld</td><td class=\"n\">%s</td></tr>\n",
                         row.units, percent(row.units, f.faultyUnits, 0).c_str()));
    }
    put(out, "</table>\n");
}

// Yield per day, as bars and a table.
void htmlDays(std::FILE *out, Tally &tally) {
    put(out, "<section class=\"days\">\n<h2>Yield per day</h2>\n");
    constexpr int kHeight = 120;
    constexpr int kBar = 28;
    // 40 on the left for the scale's labels, 28 a day and 20 on the right: ten days make 340.
    const int width = 40 + static_cast<int>(tally.days.size()) * kBar + 20;
    static_cast<void>(std::fprintf(out,
                                   "<svg class=\"yield\" xmlns=\"http://www.w3.org/2000/svg\" "
                                   "width=\"%d\" height=\"%d\" role=\"img\">\n",
                                   width, kHeight + 40));
    int i = 0;
    // Each day's figures are worked out once and kept, since the bars and the table below both
    // need them and figures() sorts the run times at each call. The map hands out the days in the
    // order of their keys, and the vector keeps it.
    std::vector<std::pair<std::string, Figures>> days;
    for (auto &[day, group] : tally.days) {
        days.emplace_back(day, figures(tally, group));
    }
    for (const auto &[day, f] : days) {
        // The yield goes by each unit's last record of the group. A day without units gets a bar
        // of height 0, and its title and table cells read 0.0%.
        const double share =
            f.units > 0 ? static_cast<double>(f.passedLast) / static_cast<double>(f.units) : 0.0;
        // A yield of 0.75 makes a bar 90 high, whose top lies at y 40 (10 + 120 - 90). Here the
        // scale is fixed at 100%, unlike the Pareto bars, so days can be compared with each other.
        const long height = std::lround(kHeight * share);
        put(out, "<rect class=\"day\" data-day=\"");
        putEscaped(out, day);
        static_cast<void>(std::fprintf(out,
                                       "\" data-units=\"%ld\" data-passed=\"%ld\" x=\"%d\" "
                                       "y=\"%ld\" width=\"%d\" height=\"%ld\"><title>",
                                       f.units, f.passedLast, 40 + i * kBar + 4,
                                       10 + kHeight - height, kBar - 8, height));
        putEscaped(out, day);
        static_cast<void>(
            std::fprintf(out, ": %s</title></rect>\n", percent(f.passedLast, f.units, 1).c_str()));
        ++i;
    }
    // The percent signs are doubled because this text is a printf format; the page shows 100% and
    // 0%. The lower label stands at the bars' base, y 130.
    static_cast<void>(std::fprintf(out,
                                   "<text x=\"0\" y=\"20\">100%%</text><text x=\"0\" "
                                   "y=\"%d\">0%%</text>\n</svg>\n",
                                   10 + kHeight));
    put(out,
        "<table>\n<tr><th>day (UTC)</th><th>units</th><th>yield</th><th>first-pass "
        "yield</th></tr>\n");
    for (const auto &[day, f] : days) {
        put(out, "<tr><td>");
        putEscaped(out, day);
        static_cast<void>(std::fprintf(out,
                                       "</td><td class=\"n\">%ld</td><td class=\"n\">%s</td><td "
                                       "class=\"n\">%s</td></tr>\n",
                                       f.units, percent(f.passedLast, f.units, 1).c_str(),
                                       percent(f.passedFirst, f.units, 1).c_str()));
    }
    put(out, "</table>\n</section>\n");
}

}  // namespace

// The empty string stands for By::None, which the writers test for before they ask. The switch has
// no default, so a compiler that warns of unhandled enumerators can point out a new choice.
const char *byName(By by) {
    switch (by) {
        case By::None:
            break;
        case By::Station:
            return "station";
        case By::Operator:
            return "operator";
        case By::Day:
            return "day";
        case By::Check:
            return "check";
    }
    return "";
}

// Builds the text in three steps: the place, the kind's words, then the causes. For stuck-low on
// wire 3 with cause 4 it gives "wire 3 stuck low or open".
std::string faultText(const FaultKey &key) {
    const char *words = nullptr;
    for (const KindWords &known : kKindWords) {
        if (known.kind == key.kind) {
            words = known.words;
        }
    }
    std::string text;
    // A channel takes precedence over wires. When there is neither, or the kind names a whole
    // port, the text starts with the kind's words.
    if (key.channel >= 0) {
        text = "analog channel " + std::to_string(key.channel) + " ";
    } else if (key.wires != 0 && !wholePort(key.kind)) {
        appendWires(text, key.wires);
        text += " ";
    }
    // A kind missing from the table appears under its own name, so no fault is lost. The text may
    // then hold whatever the key does, and each form escapes it on output.
    text += words != nullptr ? std::string(words) : key.kind;
    const bool stuck = key.kind == "stuck-low" || key.kind == "stuck-high";
    // These masks are tied to the order of kCauseNames: bits 0 and 1 are the two lines, bit 2 the
    // open wire. If that order changes, they and kCauseWords must change with it.
    constexpr std::uint32_t kLines = 3U;  // line-a-stuck, line-b-stuck
    constexpr std::uint32_t kOpen = 4U;   // wire-open
    std::uint32_t rest = key.causes;
    if (stuck) {
        if ((rest & kOpen) != 0) {
            text += " or open";
        }
        // A line is named only when it is the single one: causes 5 give "stuck low or open (line
        // A)". With both bits set the record does not tell the lines apart, so neither is named.
        if ((rest & kLines) == 1U) {
            text += " (line A)";
        } else if ((rest & kLines) == 2U) {
            text += " (line B)";
        }
        // Clears the causes already worded, so that the loop below does not write them a second
        // time.
        rest &= ~(kLines | kOpen);
    }
    for (std::size_t c = 0; c < kCauseNames.size(); ++c) {
        if (((rest >> c) & 1U) != 0) {
            // A stuck fault's further causes are alternatives to it, so each follows " or ". For
            // other kinds the first cause follows a colon, recognised by no lower bit being set:
            // "open" on wire 2 with causes 24 gives "wire 2 open: output dead or input dead".
            text += stuck ? " or " : (rest & ((1U << c) - 1U)) == 0 ? ": " : " or ";
            text += kCauseWords[c];
        }
    }
    return text;
}

void writeText(std::FILE *out, Tally &tally) {
    const SetApart &apart = tally.setApart;
    // Summed here because SetApart keeps the four kinds apart; the line is left out when the sum
    // is 0.
    const long setApart = apart.watch + apart.guide + apart.refused + apart.running;
    static_cast<void>(std::fprintf(out, "records read: %ld\n", tally.records));
    if (tally.settings.hasSince || tally.settings.hasUntil) {
        static_cast<void>(std::fprintf(out, "outside the dates: %ld\n", tally.outsideDates));
    }
    if (setApart > 0) {
        static_cast<void>(std::fprintf(out,
                                       "set apart: %ld (%ld watch, %ld guide, %ld refused by the "
                                       "lock, %ld running)\n",
                                       setApart, apart.watch, apart.guide, apart.refused,
                                       apart.running));
    }
    // The records in these figures are fewer than the records read by those outside the dates and
    // those set apart, which is why both numbers are printed.
    const Figures whole = figures(tally, tally.whole);
    static_cast<void>(std::fprintf(out, "tests of units: %ld\n", whole.records));
    writeFigures(out, tally, whole, "");
    if (tally.settings.by != By::None) {
        static_cast<void>(std::fprintf(out, "by %s:\n", byName(tally.settings.by)));
        for (auto &[name, group] : tally.groups) {
            put(out, "  ");
            report_format::putShown(out, name.data(), name.size());
            const Figures f = figures(tally, group);
            static_cast<void>(
                std::fprintf(out, ": %ld %s\n", f.records, plural(f.records, "record", "records")));
            writeFigures(out, tally, f, "    ");
        }
    }
    if (tally.badLines > 0) {
        // The 20 is spelled out in the words and has to change together with kBadNamed. The count
        // covers all bad lines, while tally.bad holds just the first ones.
        static_cast<void>(std::fprintf(out, "bad lines: %ld%s\n", tally.badLines,
                                       tally.badLines > kBadNamed ? ", the first 20:" : ""));
        for (const BadLine &bad : tally.bad) {
            put(out, "  ");
            putFileLine(out, tally, bad);
        }
    }
}

// Writes one object on a single line, ended by a newline. Members that depend on the settings,
// "outside_dates", "by" and "groups", are absent when not asked for, rather than null.
void writeJson(std::FILE *out, Tally &tally) {
    const SetApart &apart = tally.setApart;
    static_cast<void>(std::fprintf(out, "{\"records\": %ld", tally.records));
    if (tally.settings.hasSince || tally.settings.hasUntil) {
        static_cast<void>(std::fprintf(out, ", \"outside_dates\": %ld", tally.outsideDates));
    }
    static_cast<void>(std::fprintf(out,
                                   ", \"set_apart\": {\"watch\": %ld, \"guide\": %ld, "
                                   "\"refused\": %ld, \"running\": %ld}",
                                   apart.watch, apart.guide, apart.refused, apart.running));
    const Figures whole = figures(tally, tally.whole);
    static_cast<void>(std::fprintf(out, ", \"tests\": %ld", whole.records));
    jsonFigures(out, tally, whole);
    static_cast<void>(std::fprintf(out, ", \"bad_lines\": %ld, \"bad\": [", tally.badLines));
    // "bad" can be shorter than "bad_lines" says, since tally.bad stops at kBadNamed entries.
    for (std::size_t i = 0; i < tally.bad.size(); ++i) {
        const BadLine &bad = tally.bad[i];
        put(out, i == 0 ? "{\"file\": " : ", {\"file\": ");
        jsonString(out, tally.files[static_cast<std::size_t>(bad.file)]);
        static_cast<void>(std::fprintf(out, ", \"line\": %ld, \"why\": ", bad.line));
        jsonString(out, bad.why.data());
        putChar(out, '}');
    }
    putChar(out, ']');
    if (tally.settings.by != By::None) {
        static_cast<void>(
            std::fprintf(out, ", \"by\": \"%s\", \"groups\": [", byName(tally.settings.by)));
        bool first = true;
        for (auto &[name, group] : tally.groups) {
            put(out, first ? "{\"key\": " : ", {\"key\": ");
            first = false;
            jsonString(out, name);
            // Computed in the loop, one group at a time, so only one group's Figures are held at
            // once.
            const Figures f = figures(tally, group);
            static_cast<void>(std::fprintf(out, ", \"records\": %ld", f.records));
            jsonFigures(out, tally, f);
            putChar(out, '}');
        }
        putChar(out, ']');
    }
    put(out, "}\n");
}

void writeHtml(std::FILE *out, Tally &tally) {
    // The page is written so that it also parses as XML: it names the XHTML namespace and closes
    // its empty elements. New markup has to keep to that, with text from the logs passed through
    // putEscaped.
    put(out,
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
        "<meta charset=\"utf-8\"/>\n<title>board-check summary</title>\n<style>\n");
    put(out, kStyle);
    put(out, "</style>\n</head>\n<body>\n<h1>board-check summary</h1>\n");
    const SetApart &apart = tally.setApart;
    static_cast<void>(std::fprintf(out,
                                   "<p class=\"read\" data-records=\"%ld\">%ld records read; "
                                   "set apart: %ld watch, %ld guide, %ld refused by the lock, "
                                   "%ld running",
                                   tally.records, tally.records, apart.watch, apart.guide,
                                   apart.refused, apart.running));
    if (tally.settings.hasSince || tally.settings.hasUntil) {
        static_cast<void>(std::fprintf(out, "; %ld outside the dates", tally.outsideDates));
    }
    put(out, ".</p>\n<section class=\"whole\">\n");
    const Figures whole = figures(tally, tally.whole);
    htmlFigures(out, tally, whole);
    put(out, "</section>\n");
    // A single day would only repeat the figures of the whole, so the section needs at least two.
    // tally.days stays empty unless settings.days was set while the records were read.
    if (tally.days.size() > 1) {
        htmlDays(out, tally);
    }
    if (tally.settings.by != By::None) {
        for (auto &[name, group] : tally.groups) {
            static_cast<void>(std::fprintf(out, "<section class=\"group\" data-by=\"%s\">\n<h2>",
                                           byName(tally.settings.by)));
            // byName's words are fixed and need no escaping; the group's name comes from the
            // records and does.
            static_cast<void>(std::fprintf(out, "%s ", byName(tally.settings.by)));
            putEscaped(out, name);
            put(out, "</h2>\n");
            htmlFigures(out, tally, figures(tally, group));
            put(out, "</section>\n");
        }
    }
    if (tally.badLines > 0) {
        static_cast<void>(std::fprintf(
            out, "<section class=\"bad\">\n<h2>Bad lines: %ld</h2>\n<ul>\n", tally.badLines));
        for (const BadLine &bad : tally.bad) {
            put(out, "<li>");
            putEscaped(out, tally.files[static_cast<std::size_t>(bad.file)]);
            static_cast<void>(std::fprintf(out, ":%ld: ", bad.line));
            // The view made from the pointer ends at the first NUL, so the unused rest of the
            // array is not written.
            putEscaped(out, std::string_view(bad.why.data()));
            put(out, "</li>\n");
        }
        put(out, "</ul>\n</section>\n");
    }
    put(out, "</body>\n</html>\n");
}

}  // namespace summary
