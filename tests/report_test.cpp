// The text and JSON reports, written to a temporary file and read back,
// against text written out here by hand.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "guide_fixture.h"
#include "judge.h"
#include "report.h"
#include "report_writers.h"
#include "sentences.h"
#include "written_report.h"

namespace {

using digital::Direction;
using report::Check;
using report::Kind;
using report::Verdict;
using WireKind = digital::Kind;

// Values with no digits to write: the JSON must turn them into null, while the text shows them as
// nan or inf.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// --- Building reports -----------------------------------------------------

report::Report makeReport(const char *library = "/path/to/libcbw32.so", bool simulated = true,
                          int repeat = 1) {
    // The header the builders below start from. A report without checks already counts as passed,
    // so a builder has to raise the result itself or through addCheck.
    report::Report r;
    r.board = 0;
    // The terminator is copied too, and the length is that of the argument, so a path must leave
    // room for it: kMaxPath - 1 bytes is the longest that fits, which is what fullPath() makes.
    std::memcpy(r.library.data(), library, std::strlen(library) + 1);
    r.simulated = simulated;
    r.repeat = repeat;
    // As after a run that finished. Tests of stopped runs lower this afterwards, and the records
    // then say "2 of 5".
    r.passes = repeat;
    r.toleranceMv = 20.0;
    r.version = "1.0.0";
    r.startedMs = 1789043696678;  // 2026-09-10 12:34:56.678 UTC
    std::memcpy(r.station.data(), "bench-1", 8);
    // The text rounds this to 123.5 ms, and the JSON writes it in full as 0.123456 seconds.
    r.durationUs = 123456;
    return r;
}

// Appends a check and returns the stored element, so that the caller can add faults or correct
// single fields. The duration and the passes are worked out from the arguments, so a caller that
// changes calls later keeps the first duration.
report::CheckResult &addCheck(report::Report &r, Check check, Verdict verdict, long calls) {
    report::CheckResult &c = r.checks[static_cast<std::size_t>(r.checkCount++)];
    c.check = check;
    c.verdict = verdict;
    c.calls = calls;
    // 40 calls give 40500 microseconds, which is 40.5 ms in the text and 0.040500 in the JSON. The
    // half shows that one decimal is written.
    c.durationUs = calls * 1000 + 500;  // "N.5 ms"
    // A check in error is taken to have failed in its first pass. Tests of an error in a later
    // pass set the number themselves.
    c.passes = verdict == Verdict::Error ? 0 : r.repeat;
    // A pass leaves the run's result as it stands and an error, once set, stays. So a fault
    // followed by a pass is still a fault, and a fault followed by an error becomes an error.
    if (verdict != Verdict::Pass && r.result != Verdict::Error) {
        r.result = verdict;
    }
    return c;
}

report::Fault &addFault(report::CheckResult &c, Kind kind) {
    // The remaining fields keep their defaults, among them one pass, which is why the JSON of
    // single-pass reports says "passes": 1 without any builder setting it.
    report::Fault &f = c.faults[static_cast<std::size_t>(c.faultCount++)];
    f.kind = kind;
    return f;
}

report::Fault &addWiring(report::CheckResult &c, WireKind kind, Direction direction,
                         std::initializer_list<int> wires, std::initializer_list<int> to = {}) {
    // Fills a fault as the diagnosis would for a cable wired straight. The wires and their far
    // ends are parallel lists: entry i of `to` is the line of port B that the wire at entry i
    // reaches.
    report::Fault &f = addFault(c, Kind::Wiring);
    f.wiring.kind = kind;
    f.wiring.direction = direction;
    // Every cause fits, as for a fault alone on its wire.
    f.wiring.causes = direction == Direction::Both
                          ? digital::kLineAStuck | digital::kLineBStuck | digital::kWireOpen
                          : digital::kOutputDead | digital::kInputDead;
    // How two joined wires settle means something for a short alone, so other kinds get no bits
    // here.
    f.wiring.settle = kind == WireKind::Short ? digital::kSettleLow : 0U;
    f.wiring.wireCount = static_cast<int>(wires.size());
    int i = 0;
    for (const int w : wires) {
        f.wiring.wires[static_cast<std::size_t>(i++)] = w;
    }
    // A straight cable unless the fault says where its wires go.
    f.wiring.to = f.wiring.wires;
    // Overwrites the straight ends from the front, in the order of the wires: wires 2 and 5 with
    // ends 5 and 2 mean that A2 reaches B5 and A5 reaches B2.
    i = 0;
    for (const int t : to) {
        f.wiring.to[static_cast<std::size_t>(i++)] = t;
    }
    return f;
}

report::Fault &addCounted(report::CheckResult &c, Kind kind, std::uint32_t counted) {
    report::Fault &f = addFault(c, kind);
    // Both counter faults keep their number here: for a miscount it is the edges counted, for a
    // failed clear what the counter still held.
    f.counted = counted;
    return f;
}

report::Fault &addAnalog(report::CheckResult &c, Kind kind, int channel, double errorMv = 0.0) {
    report::Fault &f = addFault(c, kind);
    // The crossed fault concerns both channels and is built with channel -1. The writers then name
    // channels 0 and 1 without looking at it.
    f.channel = channel;
    f.errorMv = errorMv;
    return f;
}

report::CheckResult &addAnalogCheck(report::Report &r, Verdict verdict, double worst0,
                                    double worst1) {
    report::CheckResult &c = addCheck(r, Check::Analog, verdict, 22);
    // Signed errors in millivolts, channel 0 first. They are stored whatever the verdict, and the
    // writers decide by the passes whether they may be shown.
    c.worstErrorMv = {worst0, worst1};
    return c;
}

// Readings that go wrong on wires 1 and 4 only (a good cable reads 00 4B 95
// 26 38 C0 FF both ways).
constexpr digital::Readings kReadAToB = {0x00, 0x49, 0x85, 0x36, 0x38, 0xC0, 0xFF};
// Against the good bytes these differ in bits 1 and 4 alone. At pattern 5, 0x38 became 0x2A: the
// difference is 0x12, so line A1 read high and line A4 low.
constexpr digital::Readings kReadBToA = {0x10, 0x5B, 0x97, 0x24, 0x2A, 0xD2, 0xEF};

// --- Reading them back ------------------------------------------------------

std::string textOf(const report::Report &r) { return written(report::writeText, r); }
std::string jsonOf(const report::Report &r) { return written(report::writeJson, r); }

// --- An independent check that a document is JSON, and UTF-8 ---------------

struct JsonReader {
    // Held by reference, so the document must outlive the reader. The tests below therefore keep
    // it in a named string and do not pass a temporary.
    const std::string &s;
    // The reader's whole state. The methods move it over what they accept, and after a refusal it
    // stands near the offending byte, which the failure message prints.
    std::size_t at = 0;

    // The bounds check makes the end of the text an ordinary mismatch, so callers need no test of
    // their own for a document cut short.
    bool peek(char c) const { return at < s.size() && s[at] == c; }
    // Moves on a match and stays put otherwise. That lets callers try one character after another
    // at the same place, as number() does with the exponent's signs.
    bool take(char c) {
        if (!peek(c)) {
            return false;
        }
        ++at;
        return true;
    }
    void space() {
        // JSON allows these four characters as white space. isspace() would also let through a
        // vertical tab and a form feed.
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n')) {
            ++at;
        }
    }
    bool literal(const char *word) {
        const std::size_t n = std::strlen(word);
        // The position is at most the text's size, so compare() cannot throw. A word cut off by
        // the end compares unequal, and the position is left for the next alternative.
        if (s.compare(at, n, word) != 0) {
            return false;
        }
        at += n;
        return true;
    }
    bool digitsAt() {
        const std::size_t start = at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            ++at;
        }
        // At least one digit is needed. This is what refuses "1." and an exponent without digits.
        return at > start;
    }
    // Takes a number in the order of the grammar: sign, whole part, fraction, exponent. For "-0.5"
    // it takes the minus, the lone zero, the point and then one digit. What follows the number is
    // left for the caller to judge.
    bool number() {
        take('-');
        // A leading zero must stand alone before the point or exponent, so "01" is refused while
        // "0" and "0.5" pass.
        if (take('0')) {
            if (at < s.size() && s[at] >= '0' && s[at] <= '9') {
                return false;  // no leading zeros
            }
        } else if (!digitsAt()) {
            return false;
        }
        if (take('.') && !digitsAt()) {
            return false;
        }
        if (take('e') || take('E')) {
            // One sign or none. The minus is tried when no plus was there, so "e+-3" still fails
            // for want of a digit.
            if (!take('+')) {
                take('-');
            }
            return digitsAt();
        }
        return true;
    }
    // Reads from the opening to the closing quote. Bytes of 0x80 and above pass unexamined, as
    // validUtf8() looks at the whole document separately.
    bool string() {
        if (!take('"')) {
            return false;
        }
        while (at < s.size()) {
            // Unsigned, because where char is signed the bytes of a multi-byte character would be
            // negative and be taken for control characters below.
            const auto c = static_cast<unsigned char>(s[at++]);
            if (c == '"') {
                return true;
            }
            // A raw newline or tab inside a string is not JSON. The writer has to escape it.
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                // A backslash as the last byte has nothing to escape, and reading on would pass
                // the end.
                if (at >= s.size()) {
                    return false;
                }
                const char e = s[at++];
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i) {
                        if (at >= s.size() ||
                            std::isxdigit(static_cast<unsigned char>(s[at])) == 0) {
                            return false;
                        }
                        ++at;
                    }
                } else if (std::strchr("\"\\/bfnrt", e) == nullptr || e == '\0') {
                    return false;
                }
            }
        }
        // The text ended before a closing quote came.
        return false;
    }
    // The entry point, and what members() calls for each nested value. The first character picks
    // the form. White space is taken on both sides, so after a whole document the final newline is
    // consumed as well and the position equals the size.
    bool value() {
        space();
        bool ok = false;
        if (peek('{')) {
            ok = members('{', '}', true);
        } else if (peek('[')) {
            ok = members('[', ']', false);
        } else if (peek('"')) {
            ok = string();
        } else if (literal("true") || literal("false") || literal("null")) {
            ok = true;
        } else {
            // What begins as no other form must be a number. This is where words such as nan or
            // inf are refused, since they start with neither a sign nor a digit.
            ok = number();
        }
        space();
        return ok;
    }
    // Handles objects and arrays with one loop, and they differ in whether a string and a colon
    // come before each value. It and value() call each other, so the nesting of the document
    // becomes depth on the stack.
    bool members(char open, char close, bool keyed) {
        // The result can be ignored: value() has already seen the opening character here.
        take(open);
        space();
        // An empty list is settled before the loop. Inside the loop a comma demands another
        // member, so {"a": 1,} fails when the key is looked for at the closing brace.
        if (take(close)) {
            return true;
        }
        do {
            space();
            if (keyed) {
                if (!string()) {
                    return false;
                }
                space();
                if (!take(':')) {
                    return false;
                }
            }
            if (!value()) {
                return false;
            }
        } while (take(','));
        // The closer must belong to the opener, so "[1, 2}" is refused here. A missing comma ends
        // up here too.
        return take(close);
    }
};

// Well-formed UTF-8, by the table of valid byte ranges.
bool validUtf8(const std::string &s) {
    // The step is not in the loop's head, because it depends on the length of the character found
    // at i.
    for (std::size_t i = 0; i < s.size();) {
        const auto b = [&](std::size_t k) -> int {
            // Past the end this gives 0, which lies in no range for continuation bytes. A sequence
            // cut off by the end fails that way, without reading beyond the text.
            return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
        };
        const auto in = [](int c, int low, int high) { return c >= low && c <= high; };
        // Zero means that no valid form matched. The branches set the length when the lead byte
        // and those after it agree.
        std::size_t n = 0;
        if (b(0) < 0x80) {
            n = 1;
        } else if (in(b(0), 0xC2, 0xDF) && in(b(1), 0x80, 0xBF)) {
            // Leads start at C2, since C0 and C1 could only spell ASCII characters in two bytes,
            // which UTF-8 forbids.
            n = 2;
        } else if ((b(0) == 0xE0 && in(b(1), 0xA0, 0xBF)) ||
                   ((in(b(0), 0xE1, 0xEC) || in(b(0), 0xEE, 0xEF)) && in(b(1), 0x80, 0xBF)) ||
                   (b(0) == 0xED && in(b(1), 0x80, 0x9F))) {
            // The second byte's limits depend on the lead: after E0 it starts at A0, which shuts
            // out overlong forms, and after ED it stops at 9F, which shuts out surrogates. ED A0
            // 80 therefore matches no branch.
            n = in(b(2), 0x80, 0xBF) ? 3 : 0;
        } else if ((b(0) == 0xF0 && in(b(1), 0x90, 0xBF)) ||
                   (in(b(0), 0xF1, 0xF3) && in(b(1), 0x80, 0xBF)) ||
                   (b(0) == 0xF4 && in(b(1), 0x80, 0x8F))) {
            // F0 needs 90 or more, again against overlong forms, and F4 allows up to 8F, which
            // ends the range at U+10FFFF.
            n = in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF) ? 4 : 0;
        }
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

// One JSON document on one line, ending in its newline, and nothing else.
void expectOneJsonDocument(const std::string &document) {
    // An assertion, since back() on an empty string is undefined. It ends this helper and not the
    // test that called it.
    ASSERT_FALSE(document.empty());
    EXPECT_EQ(document.back(), '\n');
    // The first newline found is the last byte, so a raw line end within the document fails, even
    // between two values where JSON would allow it.
    EXPECT_EQ(document.find('\n'), document.size() - 1);
    EXPECT_TRUE(validUtf8(document)) << document;
    JsonReader reader{document};
    EXPECT_TRUE(reader.value()) << "not JSON near byte " << reader.at << ": " << document;
    // Reading a value succeeds on "{} {}" too. The position shows that something was left over.
    EXPECT_EQ(reader.at, document.size()) << "more after the document: " << document;
    EXPECT_EQ(document[0], '{');
}

TEST(ReportJsonChecker, RefusesWhatIsNotJson) {
    // The checker itself, so that its passes mean something.
    for (const char *bad :
         {"{\"a\": 1,}\n", "{\"a\": 01}\n", "{\"a\": nan}\n", "{\"a\": 1.}\n",
          "{\"a\": \"\x01\"}\n", "{\"a\": \"\\x\"}\n", "{\"a\" 1}\n", "{\"a\": [1, 2}\n", "{} {}\n",
          "{\"a\": 1,5}\n", "{\"a\": \"\xff\"}\n", "{\"a\": \"\xed\xa0\x80\"}\n"}) {
        SCOPED_TRACE(bad);
        // The reader refers to this string, so it needs a name that lives as long as the reader
        // does.
        const std::string document = bad;
        JsonReader reader{document};
        // Refusal by one of three tests is enough, and the list needs all of them: a missing colon
        // stops the reader, "{} {}" leaves text over, and the stray 0xFF and the encoded surrogate
        // are caught by the UTF-8 check.
        EXPECT_FALSE(reader.value() && reader.at == document.size() && validUtf8(document));
    }
    // The opposite side: a checker that refused everything would pass the loop above. This holds a
    // negative fraction, an exponent without a sign, an escape beside a raw two-byte character,
    // and an empty object.
    const std::string good =
        "{\"a\": [1, -0.5, 2e3, true, null, \"\\u00e9\xc3\xa9\"], \"b\": {}}\n";
    JsonReader reader{good};
    EXPECT_TRUE(reader.value());
    EXPECT_EQ(reader.at, good.size());
}

// --- Cases -----------------------------------------------------------------

report::Report allPass() {
    // The plain case, with calls that give each check its own duration: 40.5, 21.5 and 22.5 ms.
    // The analog errors have both signs, so the text must show a plus as well.
    report::Report r = makeReport();
    addCheck(r, Check::Digital, Verdict::Pass, 40);
    addCheck(r, Check::Counter, Verdict::Pass, 21);
    addAnalogCheck(r, Verdict::Pass, 0.15, -0.29);
    return r;
}

report::Report counterOnBadWire0() {
    report::Report r = makeReport();
    report::CheckResult &d = addCheck(r, Check::Digital, Verdict::Fault, 40);
    addWiring(d, WireKind::StuckLow, Direction::Both, {0});
    report::CheckResult &c = addCheck(r, Check::Counter, Verdict::Fault, 21);
    addCounted(c, Kind::CounterMiscount, 0);
    // Set by hand, since no judge runs over these reports. It adds the sentence about wire 0 to
    // the text and the depends_on_wires list to the JSON.
    c.dependsOnFaultyWire0 = true;
    addAnalogCheck(r, Verdict::Pass, 0.15, -0.29);
    return r;
}

// Two levels by three directions, each on a wire of its own. Both directions bring the causes of a
// stuck line or an open wire, one direction those of a dead output or input.
report::Report stuckWires() {
    report::Report r = makeReport();
    report::CheckResult &d = addCheck(r, Check::Digital, Verdict::Fault, 40);
    addWiring(d, WireKind::StuckLow, Direction::Both, {3});
    addWiring(d, WireKind::StuckLow, Direction::AToB, {4});
    addWiring(d, WireKind::StuckLow, Direction::BToA, {5});
    addWiring(d, WireKind::StuckHigh, Direction::Both, {6});
    addWiring(d, WireKind::StuckHigh, Direction::AToB, {7});
    addWiring(d, WireKind::StuckHigh, Direction::BToA, {0});
    return r;
}

// The last list holds the far ends. For wires 0, 1 and 2 with ends 1, 2 and 0, A0 reaches B1, A1
// reaches B2 and A2 reaches B0. The text tells a pair as a swap with "and" and a longer ring as a
// list.
report::Report shortsAndCrossings() {
    report::Report r = makeReport();
    report::CheckResult &d = addCheck(r, Check::Digital, Verdict::Fault, 40);
    addWiring(d, WireKind::Short, Direction::Both, {2, 5});
    addWiring(d, WireKind::Short, Direction::Both, {1, 2, 6});
    addWiring(d, WireKind::Swap, Direction::Both, {2, 5}, {5, 2});
    addWiring(d, WireKind::Swap, Direction::Both, {3, 7}, {7, 3});
    addWiring(d, WireKind::Crossed, Direction::Both, {0, 1, 2}, {1, 2, 0});
    addWiring(d, WireKind::Crossed, Direction::Both, {1, 4, 6, 7}, {7, 1, 4, 6});
    return r;
}

report::Report unexplained() {
    report::Report r = makeReport();
    report::CheckResult &d = addCheck(r, Check::Digital, Verdict::Fault, 40);
    // The fault itself names no wire. The writers find wires 1 and 4 by comparing the readings
    // stored in the diagnosis with the good ones.
    addFault(d, Kind::WiringUnexplained);
    d.diagnosis.outcome = digital::Outcome::Unexplained;
    d.diagnosis.aToB = kReadAToB;
    d.diagnosis.bToA = kReadBToA;
    return r;
}

// The level is what each of the eight wires reads: 0x00 gives the sentence with "low" and 0xFF the
// one with "high".
report::Report nothingDriven(std::uint8_t level) {
    report::Report r = makeReport();
    report::CheckResult &d = addCheck(r, Check::Digital, Verdict::Fault, 40);
    report::Fault &f =
        addWiring(d, WireKind::NothingDriven, Direction::Both, {0, 1, 2, 3, 4, 5, 6, 7});
    f.wiring.pattern = level;
    f.wiring.causes = digital::kNoCable | digital::kOutputDead;
    // A mark on the check beside the fault itself. The JSON writes it as nothing_driven after the
    // readings.
    d.nothingDriven = true;
    return r;
}

// Two explanations of one set of readings: a short and a stuck line, or
// two stuck lines.
report::Report ambiguous() {
    report::Report r = makeReport();
    report::CheckResult &d = addCheck(r, Check::Digital, Verdict::Fault, 40);
    report::Fault &f = addFault(d, Kind::WiringAmbiguous);
    f.alternatives = 2;
    digital::Diagnosis &diagnosis = d.diagnosis;
    diagnosis.outcome = digital::Outcome::Ambiguous;
    diagnosis.alternativeCount = 2;
    // A workspace outside the report. The helper that makes wiring faults appends to a check, and
    // these faults belong in the diagnosis's alternatives instead.
    report::CheckResult scratch;
    const auto wiringOf = [&scratch](WireKind kind, std::initializer_list<int> wires) {
        // Starting again at slot 0 reuses one entry. The wiring is copied out before the next call
        // overwrites it.
        scratch.faultCount = 0;
        digital::Fault w = addWiring(scratch, kind, Direction::Both, wires).wiring;
        // A shared wire has more than one fault on it, so its sentence gives the causes alone:
        // "Line A1 or B1 is stuck low." instead of telling what wire 1 reads.
        w.shared = true;
        return w;
    };
    diagnosis.alternatives[0].faultCount = 2;
    diagnosis.alternatives[0].faults[0] = wiringOf(WireKind::StuckLow, {1});
    // The usual causes include an open wire. Without it the first explanation says the line is
    // stuck, and the second one, which keeps all three, adds "or wire 1 is open".
    diagnosis.alternatives[0].faults[0].causes = digital::kLineAStuck | digital::kLineBStuck;
    diagnosis.alternatives[0].faults[1] = wiringOf(WireKind::Short, {1, 2});
    diagnosis.alternatives[1].faultCount = 2;
    diagnosis.alternatives[1].faults[0] = wiringOf(WireKind::StuckLow, {1});
    diagnosis.alternatives[1].faults[1] = wiringOf(WireKind::StuckLow, {2});
    // Built as stuck low for its wires and then turned into an open wire, which the text tells as
    // "Wire 2 is open between A2 and B2."
    diagnosis.alternatives[1].faults[1].causes = digital::kWireOpen;
    diagnosis.alternatives[1].faults[1].kind = WireKind::Open;
    // What every one of them reads: wires 1 and 2 low both ways.
    diagnosis.aToB = {0x00, 0x49, 0x91, 0x20, 0x38, 0xC0, 0xF9};
    // The good bytes with bits 1 and 2 cleared: 0x4B became 0x49, 0x26 became 0x20 and 0xFF became
    // 0xF9. The sentence takes its wires, and the remark that they read alike, from these.
    diagnosis.bToA = diagnosis.aToB;
    return r;
}

report::Report counterFaults() {
    report::Report r = makeReport();
    report::CheckResult &c = addCheck(r, Check::Counter, Verdict::Fault, 21);
    // The largest 32-bit count. Written as a signed number it would come out as -1.
    addCounted(c, Kind::CounterMiscount, 4294967295U);
    addCounted(c, Kind::CounterNoClear, 7);
    c.dependsOnFaultyWire0 = true;
    return r;
}

report::Report analogFaults() {
    report::Report r = makeReport();
    // A fraction, so that the sentences show the tolerance without trailing zeros while the JSON
    // writes 0.500.
    r.toleranceMv = 0.5;
    report::CheckResult &a = addAnalogCheck(r, Verdict::Fault, 25.5, -1234.567);
    addAnalog(a, Kind::AnalogCrossed, -1);
    addAnalog(a, Kind::AnalogOpen, 1);
    addAnalog(a, Kind::AnalogError, 0, 25.5);
    addAnalog(a, Kind::AnalogError, 1, -1234.567);
    report::Fault &top = addAnalog(a, Kind::AnalogOutOfRange, 0, 10000.0);
    // One bit a step, from step 1 at bit 0: 0x1C is bits 2, 3 and 4 and so steps 3, 4 and 5.
    top.stepsAtTop = 0x1C;
    report::Fault &ends = addAnalog(a, Kind::AnalogOutOfRange, 1, -10000.0);
    // Here one input reaches both ends of its range: 0x02 is step 2 at the top, and 0x11 is steps
    // 1 and 5 at the bottom. The sentence has to join the two lists.
    ends.stepsAtTop = 0x02;
    ends.stepsAtBottom = 0x11;
    return r;
}

report::Report inError() {
    report::Report r = makeReport();
    report::CheckResult &d = addCheck(r, Check::Digital, Verdict::Error, 3);
    // A code the simulated board has a name for, which the JSON adds as status_name. The -7 below
    // has none, so its check gets the number alone.
    d.status = 1002;
    report::CheckResult &a = addAnalogCheck(r, Verdict::Error, 0.0, 0.0);
    // Changed after the duration was worked out from 22 calls, hence "after 1 call in 22.5 ms". It
    // also tests the singular.
    a.calls = 1;
    a.status = -7;
    r.result = Verdict::Error;
    return r;
}

// A fault seen in `passes` of the check's, as the judge marks it.
void seenIn(report::Fault &fault, int passes) {
    fault.passes = passes;
    // The flag is what adds "Intermittent: seen in 1 of 5 passes." to the sentence. A number of
    // passes below the run's is not enough by itself.
    fault.intermittent = true;
}

// Borrows the wiring builder to fill in the wires and then replaces the fault's kind. The counts
// run parallel to the wires: {2, 5} with {2, 3} means that wire 2 read wrong in two passes and
// wire 5 in three.
report::Fault &addIntermittent(report::CheckResult &c, std::initializer_list<int> wires,
                               std::initializer_list<int> passesWrong) {
    report::Fault &f = addWiring(c, WireKind::StuckLow, Direction::Both, wires);
    f.kind = Kind::Intermittent;
    f.intermittent = true;
    int i = 0;
    for (const int p : passesWrong) {
        f.passesWrong[static_cast<std::size_t>(i++)] = p;
    }
    return f;
}

report::Report intermittent() {
    report::Report r = makeReport("/path/to/libcbw32.so", true, 5);
    report::CheckResult &d = addCheck(r, Check::Digital, Verdict::Fault, 180);
    // Seen in all five passes, so it is a steady fault and its sentence says nothing of passes,
    // unlike the two wires that follow.
    addWiring(d, WireKind::StuckHigh, Direction::AToB, {1}).passes = 5;
    addIntermittent(d, {2, 5}, {2, 3});
    addIntermittent(d, {6}, {1});
    report::CheckResult &c = addCheck(r, Check::Counter, Verdict::Fault, 105);
    seenIn(addCounted(c, Kind::CounterMiscount, 4), 1);
    report::CheckResult &a = addAnalogCheck(r, Verdict::Fault, 21.0, 0.0);
    // Five passes of 22 calls. The duration stays that of one pass, as it was set before, and the
    // expected text says 22.5 ms.
    a.calls = 110;
    seenIn(addAnalog(a, Kind::AnalogError, 0, 21.0), 4);
    return r;
}

// The run's result is its worst check's, wherever that check stands.
report::Report laterCheckFaults() {
    report::Report r = makeReport();
    addCheck(r, Check::Digital, Verdict::Pass, 40);
    // The check before it passed, so the fault has to reach the run's result from the second
    // place.
    addCounted(addCheck(r, Check::Counter, Verdict::Fault, 21), Kind::CounterNoClear, 7);
    return r;
}

report::Report laterCheckInError() {
    report::Report r = makeReport();
    addWiring(addCheck(r, Check::Digital, Verdict::Fault, 40), WireKind::Short, Direction::Both,
              {2, 5});
    // The earlier check found a fault, and the error still outranks it in the run's result.
    addCheck(r, Check::Counter, Verdict::Error, 4).status = 5;
    r.result = Verdict::Error;
    return r;
}

report::Report realBoard() {
    // Backslashes and a space in the path: the text shows them as they are, and the JSON doubles
    // each backslash. Without the simulated flag the header has no bracket after the path.
    report::Report r = makeReport("C:\\Program Files\\board\\cbw32.dll", false);
    r.board = 12;
    // A single call, for the wording "1 call".
    addCheck(r, Check::Counter, Verdict::Pass, 1);
    return r;
}

report::Report noLibrary() {
    // The path is left out, which the text tells as "driver library unknown" and the JSON as null.
    report::Report r = makeReport("", false);
    addCheck(r, Check::Digital, Verdict::Pass, 40);
    return r;
}

struct Case {
    const char *name;
    // A function and not a report, so a test gets a fresh one that it may change. A lambda without
    // captures converts to this, which the two levels of nothingDriven() use.
    report::Report (*make)();
    const char *text;
};

// Built at the first call and shared by three tests: the text itself, the sentences carried in the
// JSON, and the validity of the JSON. A new case here is therefore checked in all three.
const std::vector<Case> &textCases() {
    static const std::vector<Case> cases = {
        {"every check passes", allPass,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: PASS, 40 calls in 40.5 ms\n"
         "counter: PASS, 21 calls in 21.5 ms\n"
         "analog: PASS, 22 calls in 22.5 ms; worst error: channel 0 +0.15 mV, channel 1 -0.29 mV "
         "(tolerance 20 mV)\n"
         "result: PASS in 123.5 ms\n"},
        {"the counter on a faulty wire 0", counterOnBadWire0,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: FAULT, 40 calls in 40.5 ms\n"
         "  Wire 0 reads low whatever is driven, in both directions: line A0 or B0 is stuck "
         "low, or wire 0 is open (on inputs that read low when undriven).\n"
         "counter: FAULT, 21 calls in 21.5 ms\n"
         "  The counter counted 0 of 5 rising edges on A0.\n"
         "  The counter's input is wire 0, which the digital check found faulty: this result "
         "depends on that wire.\n"
         "analog: PASS, 22 calls in 22.5 ms; worst error: channel 0 +0.15 mV, channel 1 -0.29 mV "
         "(tolerance 20 mV)\n"
         "result: FAULT in 123.5 ms\n"},
        {"stuck wires, each direction", stuckWires,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: FAULT, 40 calls in 40.5 ms\n"
         "  Wire 3 reads low whatever is driven, in both directions: line A3 or B3 is stuck "
         "low, or wire 3 is open (on inputs that read low when undriven).\n"
         "  Wire 4 reads low when port A drives it, and right when port B drives: line A4 does "
         "not drive, or line B4 does not read (its input stays low).\n"
         "  Wire 5 reads low when port B drives it, and right when port A drives: line B5 does "
         "not drive, or line A5 does not read (its input stays low).\n"
         "  Wire 6 reads high whatever is driven, in both directions: line A6 or B6 is stuck "
         "high, or wire 6 is open (on inputs with pull-ups).\n"
         "  Wire 7 reads high when port A drives it, and right when port B drives: line A7 "
         "does not drive, or line B7 does not read (its input stays high).\n"
         "  Wire 0 reads high when port B drives it, and right when port A drives: line B0 "
         "does not drive, or line A0 does not read (its input stays high).\n"
         "result: FAULT in 123.5 ms\n"},
        {"shorts, swaps and crossings", shortsAndCrossings,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: FAULT, 40 calls in 40.5 ms\n"
         "  Wires 2 and 5 are shorted together.\n"
         "  Wires 1, 2 and 6 are shorted together.\n"
         "  Wires 2 and 5 are crossed: A2 reaches B5, and A5 reaches B2.\n"
         "  Wires 3 and 7 are crossed: A3 reaches B7, and A7 reaches B3.\n"
         "  Wires 0, 1 and 2 are crossed: A0 reaches B1, A1 reaches B2, A2 reaches B0.\n"
         "  Wires 1, 4, 6 and 7 are crossed: A1 reaches B7, A4 reaches B1, A6 reaches B4, A7 "
         "reaches B6.\n"
         "result: FAULT in 123.5 ms\n"},
        {"unexplained", unexplained,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: FAULT, 40 calls in 40.5 ms\n"
         "  Wires 1 and 4 read what no set of faults the diagnosis tries explains. One pass "
         "read this: --repeat or watch shows whether it changes.\n"
         "    Wire 1: line B1 reads low when port A drives pattern 2 (0x4B); line A1 reads high "
         "when port B drives patterns 3 (0x95), 5 (0x38) or 6 (0xC0), and low when it drives "
         "pattern 4 (0x26).\n"
         "    Wire 4: line B4 reads high when port A drives pattern 4 (0x26), and low when it "
         "drives pattern 3 (0x95); line A4 reads high when port B drives patterns 1 (0x00), 2 "
         "(0x4B) or 6 (0xC0), and low when it drives patterns 5 (0x38) "
         "or 7 (0xFF).\n"
         "result: FAULT in 123.5 ms\n"},
        {"ambiguous", ambiguous,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: FAULT, 40 calls in 40.5 ms\n"
         "  The readings of wires 1 and 2 fit any of 2 explanations, and cannot tell which is "
         "on the board; wires 1 and 2 read alike.\n"
         "    1. Line A1 or B1 is stuck low.\n"
         "       Wires 1 and 2 are shorted together.\n"
         "    2. Line A1 or B1 is stuck low, or wire 1 is open (on inputs that read low when "
         "undriven).\n"
         "       Wire 2 is open between A2 and B2.\n"
         "result: FAULT in 123.5 ms\n"},
        {"nothing driven, low", [] { return nothingDriven(0x00); },
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: FAULT, 40 calls in 40.5 ms\n"
         "  Every wire reads low whatever is driven, in both directions: no cable is plugged "
         "in, or the board does not drive its lines.\n"
         "result: FAULT in 123.5 ms\n"},
        {"nothing driven, high", [] { return nothingDriven(0xFF); },
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: FAULT, 40 calls in 40.5 ms\n"
         "  Every wire reads high whatever is driven, in both directions: no cable is plugged "
         "in, or the board does not drive its lines.\n"
         "result: FAULT in 123.5 ms\n"},
        {"counter faults", counterFaults,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "counter: FAULT, 21 calls in 21.5 ms\n"
         "  The counter counted 4294967295 of 5 rising edges on A0.\n"
         "  Clearing the counter left it at 7.\n"
         "  The counter's input is wire 0, which the digital check found faulty: this result "
         "depends on that wire.\n"
         "result: FAULT in 123.5 ms\n"},
        {"analog faults", analogFaults,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "analog: FAULT, 22 calls in 22.5 ms; worst error: channel 0 +25.50 mV, channel 1 -1234.57 "
         "mV "
         "(tolerance 0.5 mV)\n"
         "  Analog channels 0 and 1 are crossed: each input follows the other channel's "
         "output.\n"
         "  Analog input 1 does not follow output 1: it is open, or not wired to it.\n"
         "  Analog input 0 reads +25.50 mV off output 0, beyond the 0.5 mV tolerance.\n"
         "  Analog input 1 reads -1234.57 mV off output 1, beyond the 0.5 mV tolerance.\n"
         "  Analog input 0 reads the top of its range (+10 V) at steps 3, 4 and 5: it is out "
         "of range there, +10000.00 mV off output 0 at worst, beyond the 0.5 mV tolerance.\n"
         "  Analog input 1 reads the top of its range (+10 V) at step 2 and the bottom (-10 V) "
         "at steps 1 and 5: it is out of range there, -10000.00 mV off output 1 at worst, "
         "beyond the 0.5 mV tolerance.\n"
         "result: FAULT in 123.5 ms\n"},
        {"checks in error", inError,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: ERROR after 3 calls in 3.5 ms: a library call failed with status 1002\n"
         "analog: ERROR after 1 call in 22.5 ms: a library call failed with status -7\n"
         "result: ERROR in 123.5 ms\n"},
        {"intermittent faults over 5 passes", intermittent,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board), 5 "
         "passes\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: FAULT, 180 calls in 180.5 ms\n"
         "  Wire 1 reads high when port A drives it, and right when port B drives: line A1 "
         "does not drive, or line B1 does not read (its input stays high).\n"
         "  Wires 2 and 5 read differently from pass to pass, an intermittent fault: wire 2 "
         "read wrong in 2 of 5 passes, wire 5 in 3 of 5.\n"
         "  Wire 6 reads differently from pass to pass, an intermittent fault: it read wrong "
         "in 1 of 5 passes.\n"
         "counter: FAULT, 105 calls in 105.5 ms\n"
         "  The counter counted 4 of 5 rising edges on A0. Intermittent: seen in 1 of 5 "
         "passes.\n"
         "analog: FAULT, 110 calls in 22.5 ms; worst error: channel 0 +21.00 mV, channel 1 +0.00 "
         "mV "
         "(tolerance 20 mV)\n"
         "  Analog input 0 reads +21.00 mV off output 0, beyond the 20 mV tolerance. "
         "Intermittent: seen in 4 of 5 passes.\n"
         "result: FAULT in 123.5 ms\n"},
        {"a later check faults", laterCheckFaults,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: PASS, 40 calls in 40.5 ms\n"
         "counter: FAULT, 21 calls in 21.5 ms\n"
         "  Clearing the counter left it at 7.\n"
         "result: FAULT in 123.5 ms\n"},
        {"a later check in error", laterCheckInError,
         "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: FAULT, 40 calls in 40.5 ms\n"
         "  Wires 2 and 5 are shorted together.\n"
         "counter: ERROR after 4 calls in 4.5 ms: a library call failed with status 5\n"
         "result: ERROR in 123.5 ms\n"},
        {"a real board", realBoard,
         "board-check: board 12, driver library C:\\Program Files\\board\\cbw32.dll\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "counter: PASS, 1 call in 1.5 ms\n"
         "result: PASS in 123.5 ms\n"},
        {"library not known", noLibrary,
         "board-check: board 0, driver library unknown\n"
         "board-check 1.0.0, started 2026-09-10T12:34:56Z, station bench-1\n"
         "digital: PASS, 40 calls in 40.5 ms\n"
         "result: PASS in 123.5 ms\n"},
    };
    return cases;
}

TEST(ReportText, WritesEachCaseAsAPersonReadsIt) {
    for (const Case &c : textCases()) {
        SCOPED_TRACE(c.name);
        // The whole text is compared, so a change to the header, a space or the order of the lines
        // fails in these literals too.
        EXPECT_EQ(textOf(c.make()), c.text);
    }
}

// --- The cable's drawing ----------------------------------------------------

// A digital check that read `aToB` and `bToA` in its one pass.
report::CheckResult &addDigitalRead(report::Report &r, Verdict verdict,
                                    const digital::Readings &aToB, const digital::Readings &bToA) {
    // The calls grow with the passes, while one set of readings stands for the run, as when the
    // passes all read the same.
    report::CheckResult &d = addCheck(r, Check::Digital, verdict, 40L * r.repeat);
    d.readingSetCount = 1;
    // The set carries the report's repeat as its count, ahead of what B read when A drove and what
    // A read when B drove.
    d.readings[0] = {r.repeat, aToB, bToA};
    return d;
}

// Wires n and m shorted, low winning, in every byte.
digital::Readings shortedRead(int n, int m) {
    // Starts from what a good cable reads and changes two bits in each byte, so the other six rows
    // of a drawing stay right.
    digital::Readings read = digital::goodReadings();
    for (std::uint8_t &byte : read) {
        // Both bits must be high for the joined wires to be high. With wires 2 and 5, 0x95 has bit
        // 2 set and bit 5 clear, so it becomes 0x91, while 0x26 has both and stays. Hence the row
        // 0001001.
        const unsigned both = ((byte >> n) & (byte >> m) & 1U) != 0 ? 0xFFU : 0x00U;
        const unsigned mask = (1U << n) | (1U << m);
        byte = static_cast<std::uint8_t>((byte & ~mask) | (both & mask));
    }
    return read;
}

TEST(ReportText, DrawsTheCableUnderADigitalFault) {
    report::Report r = makeReport("/path/to/libcbw32.so", true, 3);
    const digital::Readings read = shortedRead(2, 5);
    report::CheckResult &d = addDigitalRead(r, Verdict::Fault, read, read);
    addWiring(d, WireKind::Short, Direction::Both, {2, 5}).passes = 3;
    addIntermittent(d, {1}, {2});
    // Bit 1 marks wire 1 as one whose readings changed, which puts "varies" in its columns. The
    // two wrong passes of three give the 67%.
    d.changingWires = 0x02;
    const std::string text = textOf(r);
    const std::string drawing =
        "  The cable, and what each line read at the 7 patterns (0 low, 1 high):\n"
        "                            A drives B drives\n"
        "    A0 ---------------- B0  right    right\n"
        "    A1 ---------------- B1  varies   varies   intermittent, 67% of passes\n"
        "    A2 ---+------------ B2  0001001  0001001  shorted to 5\n"
        "    A3 ---|------------ B3  right    right\n"
        "    A4 ---|------------ B4  right    right\n"
        "    A5 ---+------------ B5  0001001  0001001  shorted to 2\n"
        "    A6 ---------------- B6  right    right\n"
        "    A7 ---------------- B7  right    right\n"
        "result: FAULT";
    // The sentence's end is searched for together with the drawing, so the drawing must follow the
    // last sentence at once and the result must follow the last row.
    EXPECT_NE(text.find("passes.\n" + drawing), std::string::npos) << text;
}

TEST(ReportText, DrawsCrossingsJoinedAndEveryRowWithin80Columns) {
    // A reversed connector: four swaps, each with its column. Then a row
    // with more to say than fits, cut at 80 columns.
    report::Report r = makeReport();
    // Starts at zero because the loop below sets bits and clears none.
    digital::Readings reversed{};
    const digital::Readings good = digital::goodReadings();
    for (std::size_t p = 0; p < good.size(); ++p) {
        for (int n = 0; n < 8; ++n) {
            reversed[p] =
                static_cast<std::uint8_t>(reversed[p] | (((good[p] >> (7 - n)) & 1U) << n));
        }
    }
    report::CheckResult &d = addDigitalRead(r, Verdict::Fault, reversed, reversed);
    // The pairs 0 and 7, 1 and 6, 2 and 5, and 3 and 4. Each gets a column, and where a pair's
    // column passes another row it is drawn as a bar.
    for (int n = 0; n < 4; ++n) {
        addWiring(d, WireKind::Swap, Direction::Both, {n, 7 - n}, {7 - n, n});
    }
    const std::string text = textOf(r);
    EXPECT_NE(text.find("    A0 ---x------------ B0  0010011  0010011  A0 reaches B7\n"
                        "    A1 ---|-x---------- B1  0100011  0100011  A1 reaches B6\n"
                        "    A2 ---|-|-x-------- B2  0001101  0001101  A2 reaches B5\n"
                        "    A3 ---|-|-|-x------ B3  0010101  0010101  A3 reaches B4\n"
                        "    A4 ---|-|-|-x------ B4  0100101  0100101  A4 reaches B3\n"
                        "    A5 ---|-|-x-------- B5  0011001  0011001  A5 reaches B2\n"
                        "    A6 ---|-x---------- B6  0101001  0101001  A6 reaches B1\n"
                        "    A7 ---x------------ B7  0110001  0110001  A7 reaches B0\n"),
              std::string::npos)
        << text;

    // Named as one fault, the reversed connector has one column and one label.
    report::Report one = makeReport();
    report::CheckResult &o = addDigitalRead(one, Verdict::Fault, reversed, reversed);
    // The far ends count down from 7. As one fault the eight wires need one column, and the label
    // stands on the first row while the others are left without.
    addWiring(o, WireKind::Reversed, Direction::Both, {0, 1, 2, 3, 4, 5, 6, 7},
              {7, 6, 5, 4, 3, 2, 1, 0});
    const std::string oneText = textOf(one);
    EXPECT_NE(oneText.find("  The connector is reversed: A0 reaches B7, A1 reaches B6, ..., A7 "
                           "reaches B0.\n"),
              std::string::npos)
        << oneText;
    EXPECT_NE(oneText.find("    A0 ---x------------ B0  0010011  0010011  connector reversed\n"
                           "    A1 ---x------------ B1  0100011  0100011\n"),
              std::string::npos)
        << oneText;
    EXPECT_NE(oneText.find("    A7 ---x------------ B7  0110001  0110001\n"), std::string::npos)
        << oneText;

    report::Report crowded = makeReport();
    // The readings are good ones, as the labels come from the faults and not from what was read.
    // That keeps "right" in the columns.
    report::CheckResult &c = addDigitalRead(crowded, Verdict::Fault, good, good);
    for (const int other : {1, 2, 3, 4, 5, 6, 7}) {
        // Seven shorts on one wire, each ending in "when A drives". The row shows five columns and
        // one whole label, and "..." stands for what did not fit.
        addWiring(c, WireKind::Short, Direction::AToB, {0, other});
    }
    const std::string crowdedText = textOf(crowded);
    EXPECT_NE(crowdedText.find("    A0 ---+-+-+-+-+---- B0  right    right    shorted to 1 when A "
                               "drives; ...\n"),
              std::string::npos)
        << crowdedText;
    // Goes over the lines from the drawing's title to the end of the text, for the plain drawing
    // and the crowded one.
    for (const std::string &shown : {text, crowdedText}) {
        const std::size_t from = shown.find("  The cable");
        ASSERT_NE(from, std::string::npos);
        std::size_t start = from;
        for (std::size_t end = shown.find('\n', start); end != std::string::npos;
             start = end + 1, end = shown.find('\n', start)) {
            // The result line comes after the drawing and is not part of it, so the width does not
            // apply to it.
            if (shown.compare(start, 7, "result:") != 0) {
                EXPECT_LE(end - start, 80U) << shown.substr(start, end - start);
            }
            for (std::size_t i = start; i < end; ++i) {
                // One byte is one column in ASCII. With other characters the length in bytes would
                // no longer tell the width.
                EXPECT_TRUE(shown[i] >= 0x20 && shown[i] < 0x7F) << "plain ASCII";
            }
        }
    }
}

TEST(ReportText, DrawsNoCableForAPassOrAnError) {
    for (const Verdict verdict : {Verdict::Pass, Verdict::Error}) {
        report::Report r = makeReport();
        // The readings are there in both cases, so it is the verdict that keeps the drawing out.
        addDigitalRead(r, verdict, digital::goodReadings(), digital::goodReadings());
        EXPECT_EQ(textOf(r).find("The cable"), std::string::npos);
    }
}

// The drawing's row of wire n, from its "    An " to its line's end.
std::string drawnRow(const std::string &text, int n) {
    const std::string start = "\n    A" + std::to_string(n) + " ";
    // The search starts at the drawing's title, and the line end in the mark ties it to the start
    // of a row. A text without a drawing gives an empty string, and a comparison with a row then
    // fails plainly.
    const std::size_t from = text.find(start, text.find("  The cable"));
    if (from == std::string::npos) {
        return "";
    }
    // Leaves out the line end on both sides: from + 1 is the first space of the row, and the
    // length stops before the next line end.
    return text.substr(from + 1, text.find('\n', from + 1) - from - 1);
}

// `read` with line n read low at every pattern.
digital::Readings lowOn(digital::Readings read, int n) {
    for (std::uint8_t &byte : read) {
        // The argument is a copy, so the caller's readings stay good. Clearing bit 3 turns 0x38
        // into 0x30.
        byte = static_cast<std::uint8_t>(byte & ~(1U << static_cast<unsigned>(n)));
    }
    return read;
}

// Each row reads its own direction's readings, and says of its wire what
// the sentence says: the lines by their own ports, a one-way fault as what
// is read when which port drives, a line stuck or the wire open when both
// fit.
TEST(ReportText, EachRowSaysWhatItsSentenceSays) {
    const digital::Readings good = digital::goodReadings();
    // The two flags choose which direction's readings go wrong. What B reads when A drives is the
    // first column, so a fault from A to B leaves the second one "right".
    const struct {
        const char *name;
        WireKind kind;
        Direction direction;
        unsigned causes;
        bool lowWhenADrives;  // B's line n read low when A drove
        bool lowWhenBDrives;  // A's line n read low when B drove
        const char *row;
    } cases[] = {
        {"one way, B driving", WireKind::StuckLow, Direction::BToA,
         digital::kOutputDead | digital::kInputDead, false, true,
         "    A3 ---------------- B3  right    0000000  reads low when B drives"},
        {"one way, A driving", WireKind::StuckLow, Direction::AToB,
         digital::kOutputDead | digital::kInputDead, true, false,
         "    A3 ---------------- B3  0000000  right    reads low when A drives"},
        {"a line stuck, or the wire open", WireKind::StuckLow, Direction::Both,
         digital::kLineAStuck | digital::kLineBStuck | digital::kWireOpen, true, true,
         "    A3 ---------------- B3  0000000  0000000  stuck low or open"},
        {"a line stuck and no more", WireKind::StuckLow, Direction::Both,
         digital::kLineAStuck | digital::kLineBStuck, true, true,
         "    A3 ---------------- B3  0000000  0000000  stuck low"},
        {"A's input", WireKind::ReadsLow, Direction::BToA, digital::kInputDead, false, true,
         "    A3 ---------------- B3  right    0000000  A3 reads low"},
        {"B's input", WireKind::ReadsLow, Direction::AToB, digital::kInputDead, true, false,
         "    A3 ---------------- B3  0000000  right    B3 reads low"},
        {"A's output", WireKind::NoDrive, Direction::AToB, digital::kOutputDead, true, false,
         "    A3 ---------------- B3  0000000  right    A3 does not drive"},
        {"B's output", WireKind::NoDrive, Direction::BToA, digital::kOutputDead, false, true,
         "    A3 ---------------- B3  right    0000000  B3 does not drive"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r = makeReport();
        report::CheckResult &d =
            addDigitalRead(r, Verdict::Fault, c.lowWhenADrives ? lowOn(good, 3) : good,
                           c.lowWhenBDrives ? lowOn(good, 3) : good);
        // Replaces the causes given by the builder. For the same readings, the open wire among the
        // causes makes the label "stuck low or open", and without it the label is "stuck low".
        addWiring(d, c.kind, c.direction, {3}).wiring.causes = c.causes;
        const std::string text = textOf(r);
        EXPECT_EQ(drawnRow(text, 3), c.row) << text;
        // The next wire has no fault. Its row ends after the second column, without trailing
        // spaces.
        EXPECT_EQ(drawnRow(text, 4), "    A4 ---------------- B4  right    right") << text;
    }
}

// A crossed wire with a second fault on it, as the simulator gives
// wire1-6:swap,wire1:open: each label on the row of A's line it names.
TEST(ReportText, ACrossedWireWithASecondFaultSaysBoth) {
    report::Report r = makeReport();
    digital::Readings aToB = digital::goodReadings();
    report::CheckResult &d = addDigitalRead(r, Verdict::Fault, aToB, aToB);
    // The wire runs from A1 to B6. Its fault is labelled on the row of line A1, where the
    // crossing's own label also goes.
    addWiring(d, WireKind::StuckLow, Direction::Both, {1}, {6}).wiring.shared = true;
    addWiring(d, WireKind::Swap, Direction::Both, {1, 6}, {6, 1});
    const std::string text = textOf(r);
    // The stuck fault was added first and comes first on the row. The two labels are joined by a
    // semicolon.
    EXPECT_NE(drawnRow(text, 1).find("  stuck low or open; A1 reaches B6"), std::string::npos)
        << text;
    EXPECT_NE(drawnRow(text, 6).find("  A6 reaches B1"), std::string::npos) << text;
    // Row 6 holds B6, which the stuck wire reaches, but the row belongs to the wire that starts at
    // A6.
    EXPECT_EQ(drawnRow(text, 6).find("stuck"), std::string::npos) << text;
}

// An intermittent wire's share of the passes stays whole, first on its row,
// however long the run and however much else the row says; a wire left out
// of an ambiguous diagnosis is told by that alone.
TEST(ReportText, AnIntermittentRowKeepsItsShareOfThePasses) {
    // A run long enough that the plain counts would take most of the row. As a share, 2000000 of
    // 3000000 passes is a short 67%.
    report::Report crowded = makeReport("/path/to/libcbw32.so", true, 3000000);
    const digital::Readings good = digital::goodReadings();
    report::CheckResult &c = addDigitalRead(crowded, Verdict::Fault, good, good);
    for (const int other : {1, 2, 3, 4, 5, 6, 7}) {
        addWiring(c, WireKind::Short, Direction::AToB, {0, other});
    }
    // Added last and still shown first on its row, before the seven shorts that share wire 0.
    addIntermittent(c, {0}, {2000000});
    c.changingWires = 0x01;
    const std::string crowdedText = textOf(crowded);
    EXPECT_EQ(drawnRow(crowdedText, 0),
              "    A0 ---+-+-+-+-+---- B0  varies   varies   intermittent, 67% of passes; ...")
        << crowdedText;

    // A watch counts cycles; one wrong in many is not 0%.
    report::Report watched = makeReport("/path/to/libcbw32.so", true, 1000);
    report::CheckResult &w = addDigitalRead(watched, Verdict::Fault, good, good);
    // Makes the share one of cycles instead of passes. One in 1000 would round to 0%, and the row
    // has to say 1%.
    w.cycles = true;
    addIntermittent(w, {5}, {1});
    EXPECT_EQ(drawnRow(textOf(watched), 5),
              "    A5 ---------------- B5  right    right    intermittent, 1% of cycles")
        << textOf(watched);

    // An ambiguous result on wires 1 and 2 together with an intermittent wire 4. The readings are
    // replaced by ones in which wires 1 and 4 go wrong.
    report::Report left = ambiguous();
    report::CheckResult &d = left.checks[0];
    d.readingSetCount = 1;
    d.readings[0] = {1, kReadAToB, kReadBToA};
    d.diagnosis.aToB = kReadAToB;
    d.diagnosis.bToA = kReadBToA;
    d.passes = 4;
    // Bit 4 takes wire 4 out of the diagnosis. Its row must then show its share of passes, one in
    // four, and not point to the explanations.
    d.diagnosis.ignoredWires = 1U << 4U;
    addIntermittent(d, {4}, {1});
    const std::string text = textOf(left);
    // The label starts at column 46: four spaces, "A4 ", sixteen characters of cable, " B4", and
    // two columns of seven with two spaces before each and before the label.
    EXPECT_EQ(drawnRow(text, 4).substr(46), "intermittent, 25% of passes") << text;
    EXPECT_EQ(drawnRow(text, 1).substr(46), "see the explanations") << text;
}

// A soak run stopped after passes that found a fault draws what they read.
TEST(ReportText, AStoppedRunDrawsTheCableItsPassesRead) {
    report::Report r = makeReport();
    r.soak = true;
    r.stopped = true;
    r.passes = 40;
    const digital::Readings read = shortedRead(2, 5);
    // The verdict is Stopped and not Fault. The drawing has to come from the fault and readings
    // that the 40 finished passes left.
    report::CheckResult &d = addDigitalRead(r, Verdict::Stopped, read, read);
    d.passes = 40;
    d.stopped = true;
    addWiring(d, WireKind::Short, Direction::Both, {2, 5}).passes = 40;
    const std::string text = textOf(r);
    EXPECT_EQ(drawnRow(text, 2), "    A2 ---+------------ B2  0001001  0001001  shorted to 5")
        << text;
    // The drawing belongs below the sentence that explains it. A drawing that is missing would be
    // found at npos, so the row is checked first.
    EXPECT_LT(text.find("shorted together."), text.find("  The cable")) << text;
}

struct PathCase {
    const char *name;
    // The same bytes have two forms. In the text a byte that cannot be shown becomes \xNN with
    // capital digits. In the JSON a control character gets its escape and a byte that is no UTF-8
    // the replacement character.
    std::string library;
    const char *text;  // as the header shows it
    const char *json;  // as the JSON string, quotes included
};

std::string fullPath() {
    // One less than the field, which leaves room for the terminator that makeReport() copies.
    std::string path(report::kMaxPath - 1, 'p');
    path.back() = '\xc3';  // the first byte of a character cut off at the end
    return path;
}

const std::vector<PathCase> &pathCases() {
    // Some literals are split after a hex escape because such an escape takes in as many hex
    // digits as follow: in "\xbcf" the f would become part of the number. The cases walk the edges
    // of UTF-8, and a bad sequence is replaced byte by byte: three bytes give three replacement
    // characters.
    static const std::vector<PathCase> cases = {
        {"quotes and backslashes", "C:\\a \"b\"\\c.dll", "C:\\a \"b\"\\c.dll",
         "\"C:\\\\a \\\"b\\\"\\\\c.dll\""},
        {"newline, tab, carriage return", "/a\nb\tc\rd", "/a\\x0Ab\\x09c\\x0Dd",
         "\"/a\\nb\\tc\\rd\""},
        {"other control bytes", "/\x01\x1f\x7f/", "/\\x01\\x1F\\x7F/",
         "\"/\\u0001\\u001f\\u007f/\""},
        {"valid multi-byte characters",
         "/pr\xc3\xbc"
         "f/\xe2\x82\xac/\xf0\x9f\x94\x8c",
         "/pr\xc3\xbc"
         "f/\xe2\x82\xac/\xf0\x9f\x94\x8c",
         "\"/pr\xc3\xbc"
         "f/\xe2\x82\xac/\xf0\x9f\x94\x8c\""},
        {"a stray byte",
         "/a\xff"
         "b",
         "/a\\xFFb", "\"/a\\ufffdb\""},
        {"a lone continuation byte", "/\x80", "/\\x80", "\"/\\ufffd\""},
        {"a cut sequence", "/\xe2\x82/", "/\\xE2\\x82/", "\"/\\ufffd\\ufffd/\""},
        {"an overlong slash", "/\xc0\xaf", "/\\xC0\\xAF", "\"/\\ufffd\\ufffd\""},
        {"an overlong three-byte form", "/\xe0\x80\xaf", "/\\xE0\\x80\\xAF",
         "\"/\\ufffd\\ufffd\\ufffd\""},
        {"a surrogate", "/\xed\xa0\x80", "/\\xED\\xA0\\x80", "\"/\\ufffd\\ufffd\\ufffd\""},
        {"beyond U+10FFFF", "/\xf4\x90\x80\x80", "/\\xF4\\x90\\x80\\x80",
         "\"/\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"a C1 control character",
         "/a\xc2\x9b"
         "b",
         "/a\\xC2\\x9Bb",
         "\"/a\xc2\x9b"
         "b\""},
        {"the last character there is", "/\xf4\x8f\xbf\xbf", "/\xf4\x8f\xbf\xbf",
         "\"/\xf4\x8f\xbf\xbf\""},
    };
    return cases;
}

TEST(ReportText, ShowsTheLibraryPathWithControlBytesEscaped) {
    for (const PathCase &c : pathCases()) {
        SCOPED_TRACE(c.name);
        // No check and no simulated board, so the path stands alone between the fixed words and
        // the line end.
        const report::Report r = makeReport(c.library.c_str(), false);
        EXPECT_EQ(textOf(r), std::string("board-check: board 0, driver library ") + c.text +
                                 "\nboard-check 1.0.0, started 2026-09-10T12:34:56Z, station "
                                 "bench-1\nresult: PASS in 123.5 ms\n");
    }
}

TEST(ReportJson, WritesTheLibraryPathAsValidUtf8) {
    for (const PathCase &c : pathCases()) {
        SCOPED_TRACE(c.name);
        const std::string document = jsonOf(makeReport(c.library.c_str(), false));
        // Run before the comparison, since a hand-written expectation could hold the same mistake
        // as the writer. The reader and the UTF-8 check judge the document independently.
        expectOneJsonDocument(document);
        EXPECT_EQ(document,
                  std::string("{\"format\": 3, \"version\": \"1.0.0\", \"started\": "
                              "\"2026-09-10T12:34:56Z\", \"serial\": null, \"station\": "
                              "\"bench-1\", \"operator\": null, \"board\": 0, \"library\": ") +
                      c.json +
                      ", \"simulated\": false, \"repeat\": 1, \"passes\": 1, \"result\": \"pass\", "
                      "\"duration_s\": 0.123456, \"checks\": []}\n");
    }
}

// A path that fills the whole field, with no terminating zero.
TEST(ReportJson, APathFillingItsFieldEndsAtTheField) {
    report::Report r = makeReport(fullPath().c_str());
    // Overwrites the terminator in the last place, so the field holds no zero at all. A writer
    // that looked for one would run on into the next member.
    r.library.back() = 'q';
    const std::string path = std::string(report::kMaxPath - 2, 'p');
    const std::string document = jsonOf(r);
    expectOneJsonDocument(document);
    // The p's come first, then the cut lead byte as a replacement character, then the q from the
    // last place.
    EXPECT_NE(document.find("\"library\": \"" + path + "\\ufffdq\", \"simulated\""),
              std::string::npos);
    // The text keeps the cut byte as \xC3. The bracket after the q opens the note on the simulated
    // board.
    EXPECT_EQ(textOf(r).rfind("board-check: board 0, driver library " + path + "\\xC3q (", 0), 0U);
}

// Whole documents, for the shape and the order of the keys.
TEST(ReportJson, WritesWholeDocuments) {
    // Numbers have fixed decimals here: six for seconds and three for millivolts. What does not
    // apply is either null, like the serial, or left out, like status on a check that was not in
    // error.
    const Case cases[] = {
        {"every check passes", allPass,
         "{\"format\": 3, \"version\": \"1.0.0\", \"started\": \"2026-09-10T12:34:56Z\", "
         "\"serial\": null, \"station\": \"bench-1\", \"operator\": null, \"board\": 0, "
         "\"library\": \"/path/to/libcbw32.so\", \"simulated\": "
         "true, \"repeat\": 1, \"passes\": 1, \"result\": \"pass\", \"duration_s\": 0.123456, "
         "\"checks\": "
         "[{\"name\": \"digital\", "
         "\"result\": \"pass\", \"calls\": 40, \"duration_s\": 0.040500, \"faults\": [], "
         "\"readings\": [], \"undriven\": \"unknown\"}, "
         "{\"name\": \"counter\", "
         "\"result\": \"pass\", \"calls\": 21, \"duration_s\": 0.021500, \"faults\": []}, "
         "{\"name\": \"analog\", "
         "\"result\": \"pass\", \"calls\": 22, \"duration_s\": 0.022500, \"tolerance_mv\": 20.000, "
         "\"channels\": "
         "[{\"channel\": 0, \"worst_error_mv\": 0.150}, {\"channel\": 1, \"worst_error_mv\": "
         "-0.290}], \"faults\": []}]}\n"},
        {"the counter on a faulty wire 0", counterOnBadWire0,
         "{\"format\": 3, \"version\": \"1.0.0\", \"started\": \"2026-09-10T12:34:56Z\", "
         "\"serial\": null, \"station\": \"bench-1\", \"operator\": null, \"board\": 0, "
         "\"library\": \"/path/to/libcbw32.so\", \"simulated\": "
         "true, \"repeat\": 1, \"passes\": 1, \"result\": \"fault\", \"duration_s\": 0.123456, "
         "\"checks\": "
         "[{\"name\": \"digital\", "
         "\"result\": \"fault\", \"calls\": 40, \"duration_s\": 0.040500, \"faults\": [{\"kind\": "
         "\"stuck-low\", "
         "\"wires\": [0], \"direction\": \"both\", \"causes\": [\"line-a-stuck\", "
         "\"line-b-stuck\", \"wire-open\"], \"passes\": 1, \"text\": \"Wire 0 reads low "
         "whatever is driven, in both directions: line A0 or B0 is stuck low, or wire 0 is open "
         "(on inputs that read low when undriven).\"}], \"readings\": [], \"undriven\": "
         "\"unknown\"}, {\"name\": "
         "\"counter\", \"result\": "
         "\"fault\", \"calls\": 21, \"duration_s\": 0.021500, \"faults\": [{\"kind\": "
         "\"counter-miscount\", \"expected\": "
         "5, \"counted\": 0, \"passes\": 1, \"text\": \"The counter counted 0 of 5 rising edges on "
         "A0.\"}], \"depends_on_wires\": [0]}, {\"name\": \"analog\", \"result\": "
         "\"pass\", \"calls\": 22, \"duration_s\": 0.022500, \"tolerance_mv\": 20.000, "
         "\"channels\": [{\"channel\": 0, "
         "\"worst_error_mv\": 0.150}, {\"channel\": 1, \"worst_error_mv\": -0.290}], "
         "\"faults\": []}]}\n"},
        {"checks in error", inError,
         "{\"format\": 3, \"version\": \"1.0.0\", \"started\": \"2026-09-10T12:34:56Z\", "
         "\"serial\": null, \"station\": \"bench-1\", \"operator\": null, \"board\": 0, "
         "\"library\": \"/path/to/libcbw32.so\", \"simulated\": "
         "true, \"repeat\": 1, \"passes\": 1, \"result\": \"error\", \"duration_s\": 0.123456, "
         "\"checks\": "
         "[{\"name\": \"digital\", "
         "\"result\": \"error\", \"calls\": 3, \"duration_s\": 0.003500, \"status\": 1002, "
         "\"status_name\": \"SIM_NO_BOARD\", "
         "\"faults\": [], \"readings\": [], \"undriven\": \"unknown\"}, {\"name\": "
         "\"analog\", \"result\": \"error\", \"calls\": 1, \"duration_s\": 0.022500, \"status\": "
         "-7, \"tolerance_mv\": "
         "20.000, \"channels\": [{\"channel\": 0, \"worst_error_mv\": null}, {\"channel\": 1, "
         "\"worst_error_mv\": null}], \"faults\": []}]}\n"},
        {"a real board", realBoard,
         "{\"format\": 3, \"version\": \"1.0.0\", \"started\": \"2026-09-10T12:34:56Z\", "
         "\"serial\": null, \"station\": \"bench-1\", \"operator\": null, \"board\": 12, "
         "\"library\": \"C:\\\\Program "
         "Files\\\\board\\\\cbw32.dll\", \"simulated\": false, \"repeat\": 1, \"passes\": 1, "
         "\"result\": "
         "\"pass\", \"duration_s\": 0.123456, \"checks\": [{\"name\": \"counter\", \"result\": "
         "\"pass\", \"calls\": 1, \"duration_s\": 0.001500, "
         "\"faults\": []}]}\n"},
        {"library not known", noLibrary,
         "{\"format\": 3, \"version\": \"1.0.0\", \"started\": \"2026-09-10T12:34:56Z\", "
         "\"serial\": null, \"station\": \"bench-1\", \"operator\": null, \"board\": 0, "
         "\"library\": null, \"simulated\": false, \"repeat\": 1, \"passes\": 1, "
         "\"result\": \"pass\", \"duration_s\": 0.123456, \"checks\": [{\"name\": \"digital\", "
         "\"result\": \"pass\", "
         "\"calls\": 40, \"duration_s\": 0.040500, \"faults\": [], \"readings\": [], \"undriven\": "
         "\"unknown\"}]}\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document = jsonOf(c.make());
        expectOneJsonDocument(document);
        EXPECT_EQ(document, c.text);
    }
}

// A run that never reached the board: why, and no check.
TEST(ReportJson, SaysWhyNoCheckRan) {
    report::Report r = makeReport("", false);
    r.result = Verdict::Error;
    // No pass was made, and the JSON says 0 although one was asked for.
    r.passes = 0;
    // Nineteen characters and the terminator.
    std::memcpy(r.error.data(), "cbw32.dll not found", 20);
    const std::string document = jsonOf(r);
    expectOneJsonDocument(document);
    for (const char *part :
         {"\"library\": null, \"simulated\": false, \"repeat\": 1, "
          "\"passes\": 0, \"result\": \"error\", \"error\": \"cbw32.dll not found\", ",
          "\"checks\": []}\n"}) {
        EXPECT_NE(document.find(part), std::string::npos) << part << " in " << document;
    }
    // The key is left out when there is no error, and not written as null.
    EXPECT_EQ(jsonOf(makeReport()).find("\"error\""), std::string::npos);
}

struct PartCase {
    const char *name;
    report::Report (*make)();
    std::vector<const char *> parts;  // each in the document, in this order
};

// Each fault's fields, then "passes" and "text" (whose words the next test
// holds to the text report's).
TEST(ReportJson, WritesEachFault) {
    // The parts leave out what other tests hold whole. The readings are decimal, as JSON has no
    // hex: 0x49 is 73 and 0x85 is 133. The last part of several cases runs to the end of the
    // document, so nothing can follow it unnoticed.
    const PartCase cases[] = {
        {"stuck wires, each direction",
         stuckWires,
         {"\"faults\": [{\"kind\": \"stuck-low\", \"wires\": [3], \"direction\": \"both\", ",
          "\"causes\": [\"line-a-stuck\", \"line-b-stuck\", \"wire-open\"], \"passes\": 1, ",
          "\"text\": \"", "{\"kind\": \"stuck-low\", \"wires\": [4], \"direction\": \"a-to-b\", ",
          "\"causes\": [\"output-dead\", \"input-dead\"], \"passes\": 1, ",
          "{\"kind\": \"stuck-low\", \"wires\": [5], \"direction\": \"b-to-a\", ",
          "\"causes\": [\"output-dead\", \"input-dead\"], \"passes\": 1, ",
          "{\"kind\": \"stuck-high\", \"wires\": [6], \"direction\": \"both\", ",
          "\"causes\": [\"line-a-stuck\", \"line-b-stuck\", \"wire-open\"], \"passes\": 1, ",
          "{\"kind\": \"stuck-high\", \"wires\": [7], \"direction\": \"a-to-b\", ",
          "\"causes\": [\"output-dead\", \"input-dead\"], \"passes\": 1, ",
          "{\"kind\": \"stuck-high\", \"wires\": [0], \"direction\": \"b-to-a\", ",
          "\"causes\": [\"output-dead\", \"input-dead\"], \"passes\": 1, ",
          "\"}], \"readings\": [], \"undriven\": \"unknown\"}]}\n"}},
        {"shorts, swaps and crossings",
         shortsAndCrossings,
         {"\"faults\": [{\"kind\": \"short\", \"wires\": [2, 5], \"direction\": \"both\", ",
          "{\"kind\": \"short\", \"wires\": [1, 2, 6], \"direction\": \"both\", ",
          "{\"kind\": \"swap\", \"wires\": [2, 5], \"direction\": \"both\", ",
          "{\"kind\": \"swap\", \"wires\": [3, 7], \"direction\": \"both\", ",
          "{\"kind\": \"crossed\", \"wires\": [0, 1, 2], \"to\": [1, 2, 0], \"direction\": "
          "\"both\", ",
          "{\"kind\": \"crossed\", \"wires\": [1, 4, 6, 7], \"to\": [7, 1, 4, 6], "
          "\"direction\": \"both\", \"passes\": 1, \"text\": \"Wires 1, 4, 6 and 7 are crossed: "
          "A1 reaches B7, A4 reaches B1, A6 reaches B4, A7 reaches B6.\"}"
          "], \"readings\": [], \"undriven\": \"unknown\"}]}\n"}},
        {"unexplained",
         unexplained,
         {"\"faults\": [{\"kind\": \"unexplained\", \"wires\": [1, 4], "
          "\"driven\": [0, 75, 149, 38, 56, 192, 255], "
          "\"read_a_to_b\": [0, 73, 133, 54, 56, 192, 255], "
          "\"read_b_to_a\": [16, 91, 151, 36, 42, 210, 239], \"passes\": 1, \"text\": \"Wires 1 "
          "and 4 read what no set of faults the diagnosis tries explains. One pass read this: "
          "--repeat or watch shows whether it changes.\"}"}},
        {"ambiguous",
         ambiguous,
         {"\"faults\": [{\"kind\": \"ambiguous\", \"wires\": [1, 2], \"alternatives\": "
          "[[{\"kind\": "
          "\"stuck-low\", \"wires\": [1], \"direction\": \"both\", \"causes\": "
          "[\"line-a-stuck\", \"line-b-stuck\"], \"text\": \"Line A1 or B1 "
          "is stuck low.\"}, {\"kind\": \"short\", \"wires\": [1, 2], \"direction\": \"both\", "
          "\"settle\": [\"low\"], \"text\": \"Wires 1 and 2 are shorted together.\"}], [{\"kind\": "
          "\"stuck-low\", "
          "\"wires\": [1], \"direction\": \"both\", ",
          "{\"kind\": \"open\", \"wires\": [2], \"direction\": \"both\", \"text\": \"Wire 2 "
          "is open between A2 and B2.\"}]], \"passes\": 1, \"text\": \"The readings of wires 1 "
          "and 2 fit any of 2 explanations, and cannot tell which is on the board; wires 1 and 2 "
          "read alike.\"}"}},
        {"nothing driven",
         [] { return nothingDriven(0xFF); },
         {"{\"kind\": \"nothing-driven\", \"wires\": [0, 1, 2, 3, 4, 5, 6, 7], \"direction\": "
          "\"both\", \"causes\": [\"output-dead\", \"no-cable\"], \"pattern\": 255, \"passes\": 1, "
          "\"text\": \"Every wire reads high whatever is driven, in "
          "both directions: no cable is plugged in, or the board does not drive its lines.\"}], "
          "\"readings\": [], \"undriven\": \"unknown\", \"nothing_driven\": true}]}\n"}},
        {"counter faults",
         counterFaults,
         {"{\"name\": \"counter\", \"result\": \"fault\", \"calls\": 21, \"duration_s\": 0.021500, "
          "\"faults\": [{\"kind\": \"counter-miscount\", \"expected\": 5, \"counted\": 4294967295, "
          "\"passes\": 1, \"text\": \"",
          "{\"kind\": \"counter-no-clear\", \"counted\": 7, \"passes\": 1, \"text\": \"Clearing "
          "the "
          "counter left it at 7.\"}], \"depends_on_wires\": [0]}]}\n"}},
        {"analog faults",
         analogFaults,
         {"{\"name\": \"analog\", \"result\": \"fault\", \"calls\": 22, \"duration_s\": 0.022500, "
          "\"tolerance_mv\": 0.500, "
          "\"channels\": [{\"channel\": 0, \"worst_error_mv\": 25.500}, {\"channel\": 1, "
          "\"worst_error_mv\": -1234.567}], \"faults\": [{\"kind\": \"analog-crossed\", "
          "\"channels\": [0, 1], \"passes\": 1, ",
          "{\"kind\": \"analog-open\", \"channel\": 1, \"passes\": 1, ",
          "{\"kind\": \"analog-error\", \"channel\": 0, \"error_mv\": 25.500, \"passes\": 1, ",
          "{\"kind\": \"analog-error\", \"channel\": 1, \"error_mv\": -1234.567, \"passes\": 1, ",
          "{\"kind\": \"analog-out-of-range\", \"channel\": 0, \"steps_at_top\": [3, 4, 5], "
          "\"steps_at_bottom\": [], \"error_mv\": 10000.000, \"passes\": 1, ",
          "{\"kind\": \"analog-out-of-range\", \"channel\": 1, \"steps_at_top\": [2], "
          "\"steps_at_bottom\": [1, 5], \"error_mv\": -10000.000, \"passes\": 1, ",
          "\"}]}]}\n"}},
        {"intermittent faults over 5 passes",
         intermittent,
         {"\"repeat\": 5, \"passes\": 5, \"result\": \"fault\"",
          "{\"kind\": \"stuck-high\", \"wires\": [1], \"direction\": \"a-to-b\", ",
          "\"causes\": [\"output-dead\", \"input-dead\"], \"passes\": 5, ",
          "{\"kind\": \"intermittent\", \"wires\": [2, 5], \"passes_wrong\": [2, 3], \"text\": "
          "\"Wires 2 and 5 read differently from pass to pass, an intermittent fault: wire 2 read "
          "wrong in 2 of 5 passes, wire 5 in 3 of 5.\"}, ",
          "{\"kind\": \"intermittent\", \"wires\": [6], \"passes_wrong\": [1], \"text\": ",
          "{\"kind\": \"counter-miscount\", \"expected\": 5, \"counted\": 4, \"passes\": 1, "
          "\"intermittent\": true, \"text\": \"The counter counted 4 of 5 rising edges on A0. "
          "Intermittent: seen in 1 of 5 passes.\"}]",
          "{\"kind\": \"analog-error\", \"channel\": 0, \"error_mv\": 21.000, \"passes\": 4, "
          "\"intermittent\": true, \"text\": \""}},
    };
    for (const PartCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document = jsonOf(c.make());
        expectOneJsonDocument(document);
        // Each search starts after the part found before it, which is what holds the order.
        // Without that, a repeated piece such as the causes could match an earlier fault.
        std::size_t from = 0;
        for (const char *part : c.parts) {
            const std::size_t at = document.find(part, from);
            EXPECT_NE(at, std::string::npos) << part << "\nin\n" << document;
            // After a miss the position stays, so the parts that follow are still tried and one
            // failure does not bring on the rest.
            from = at == std::string::npos ? from : at + std::strlen(part);
        }
    }
}

// The JSON strings' values, unescaped: the sentences hold no other escapes.
std::vector<std::string> textsOf(const std::string &document) {
    std::vector<std::string> texts;
    const std::string key = "\"text\": \"";
    // Goes from one "text" key to the next. The faults within an ambiguous result's alternatives
    // are found the same way, and before the result's own sentence, as the document has them in
    // that order.
    for (std::size_t at = document.find(key); at != std::string::npos;
         at = document.find(key, at + 1)) {
        std::string text;
        for (std::size_t i = at + key.size(); i < document.size() && document[i] != '"'; ++i) {
            // Drops the backslash and keeps what follows. That is right for a quote or a
            // backslash, but would turn \n into the letter n.
            if (document[i] == '\\' && i + 1 < document.size()) {
                ++i;
            }
            text += document[i];
        }
        texts.push_back(text);
    }
    return texts;
}

// Every fault in the JSON carries the sentence the person saw, whole.
TEST(ReportJson, EachFaultsTextIsTheTextReportsSentence) {
    for (const Case &c : textCases()) {
        SCOPED_TRACE(c.name);
        const report::Report r = c.make();
        // Each fault, and each fault of each explanation when several fit.
        int faults = 0;
        for (int i = 0; i < r.checkCount; ++i) {
            const report::CheckResult &check = r.checks[static_cast<std::size_t>(i)];
            // The ambiguous case gives five: the result itself, and two faults in each of its two
            // explanations. The texts in the JSON must be as many.
            faults += check.faultCount;
            for (int a = 0; a < check.diagnosis.alternativeCount; ++a) {
                faults += check.diagnosis.alternatives[static_cast<std::size_t>(a)].faultCount;
            }
        }
        const std::vector<std::string> texts = textsOf(jsonOf(r));
        EXPECT_EQ(static_cast<int>(texts.size()), faults);
        for (const std::string &text : texts) {
            // A space before it and a line end after it mean that the sentence ends its line in
            // the text. It may start behind an indent or behind a number such as "1. ".
            EXPECT_NE(std::string(c.text).find(" " + text + "\n"), std::string::npos) << text;
        }
    }
}

// mV as JSON numbers: a '.', three decimals, no exponent, null when there is
// no number to write.
TEST(ReportJson, WritesMillivoltsAsPlainNumbersOrNull) {
    struct NumberCase {
        const char *name;
        double value;
        const char *json;
    };
    // Values too small to show lose their sign, so -1e-9 is not "-0.000". Two to the seventieth is
    // beyond a 64-bit integer, which a writer that went through whole thousandths would overflow.
    const NumberCase cases[] = {
        {"zero", 0.0, "0.000"},
        {"negative zero", -0.0, "0.000"},
        {"rounds to three decimals", 12.3456, "12.346"},
        {"rounds down", 12.3454, "12.345"},
        {"small", 0.05, "0.050"},
        {"negative", -7.0, "-7.000"},
        {"too small to show, negative", -1e-9, "0.000"},
        {"two to the seventieth", 1180591620717411303424.0, "1180591620717411303424.000"},
        {"its negative", -1180591620717411303424.0, "-1180591620717411303424.000"},
        {"NaN", kNan, "null"},
        {"infinity", kInf, "null"},
        {"minus infinity", -kInf, "null"},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r = makeReport();
        // One value goes to three places, the tolerance, the channel's worst error and the fault's
        // own error, and each must be written by the same rules.
        report::CheckResult &a = addAnalogCheck(r, Verdict::Fault, c.value, 0.0);
        addAnalog(a, Kind::AnalogError, 0, c.value);
        r.toleranceMv = c.value;
        const std::string document = jsonOf(r);
        expectOneJsonDocument(document);
        const std::string number = c.json;
        std::string analog = "\"tolerance_mv\": ";
        analog += number;
        analog += ", \"channels\": [{\"channel\": 0, \"worst_error_mv\": ";
        analog += number;
        analog += "}";
        EXPECT_NE(document.find(analog), std::string::npos) << document;
        // The comma and the next key mark where the number ends, so extra decimals or an exponent
        // would fail.
        EXPECT_NE(document.find("\"error_mv\": " + number + ", \"passes\""), std::string::npos)
            << document;
    }
}

// A channel is measured by a finished pass: a check that ended before one,
// in error, stopped or not run, has no worst error, which 0 would claim;
// one in error after a finished pass keeps what that pass measured.
TEST(ReportJson, AChannelNeverMeasuredHasNoWorstError) {
    const struct {
        const char *name;
        Verdict verdict;
        int passes;
        const char *channels;
    } cases[] = {
        {"in error in its first pass", Verdict::Error, 0,
         "[{\"channel\": 0, \"worst_error_mv\": null}, {\"channel\": 1, \"worst_error_mv\": "
         "null}]"},
        {"stopped in its first pass", Verdict::Stopped, 0,
         "[{\"channel\": 0, \"worst_error_mv\": null}, {\"channel\": 1, \"worst_error_mv\": "
         "null}]"},
        {"not run", Verdict::NotRun, 0,
         "[{\"channel\": 0, \"worst_error_mv\": null}, {\"channel\": 1, \"worst_error_mv\": "
         "null}]"},
        {"in error in its second pass", Verdict::Error, 1,
         "[{\"channel\": 0, \"worst_error_mv\": 0.000}, {\"channel\": 1, \"worst_error_mv\": "
         "-2.500}]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r = makeReport();
        // The errors are stored in all four cases, so the nulls must come from the number of
        // passes. In the last case 0.000 is a true measurement.
        report::CheckResult &a = addAnalogCheck(r, c.verdict, 0.0, -2.5);
        // addCheck() gives a stopped or skipped check the run's passes, so the number is set for
        // each case here.
        a.passes = c.passes;
        a.analogReadErrorMv = c.passes > 0 ? 2.5 : -1.0;  // as the judge keeps it
        const std::string document = jsonOf(r);
        expectOneJsonDocument(document);
        EXPECT_NE(document.find(std::string("\"channels\": ") + c.channels), std::string::npos)
            << document;
        // The HTML shows no readings where none were taken.
        const std::string html = written(report::writeHtml, r);
        // Two truths are compared: the table is missing exactly when no pass was made. The next
        // line does the same for the points of the plot.
        EXPECT_EQ(html.find("id=\"analog-readings\"") == std::string::npos, c.passes == 0);
        EXPECT_EQ(html.find("class=\"point channel-0\" data-channel") == std::string::npos,
                  c.passes == 0);
    }
}

// The largest doubles: every digit written out, still a plain number. The
// first is scaled to mV thousandths on the way; the others are too large for
// that.
TEST(ReportJson, WritesTheLargestDoublesInFull) {
    struct LargeCase {
        const char *name;
        double value;
        const char *lead;
        std::size_t integerDigits;
        const char *decimals;  // nullptr: any three
    };
    // The largest double is about 1.8e308, which takes 309 digits before the point. A 4000th of it
    // is about 4.5e304 and takes 305. The first 16 digits or so are compared, the rest by their
    // number.
    const LargeCase cases[] = {
        {"a 4000th of the largest", DBL_MAX / 4000.0, "4494232837155788", 305, nullptr},
        {"the largest", DBL_MAX, "1797693134862315", 309, "000"},
        {"the most negative", -DBL_MAX, "-1797693134862315", 309, "000"},
    };
    for (const LargeCase &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r = makeReport();
        r.toleranceMv = c.value;
        addAnalogCheck(r, Verdict::Pass, 0.0, 0.0);
        const std::string document = jsonOf(r);
        expectOneJsonDocument(document);
        const std::string key = "\"tolerance_mv\": ";
        const std::size_t start = document.find(key);
        ASSERT_NE(start, std::string::npos);
        // The tolerance is followed by another key, so the next comma ends the number.
        const std::size_t end = document.find(',', start);
        ASSERT_NE(end, std::string::npos);
        const std::string number = document.substr(start + key.size(), end - start - key.size());
        EXPECT_EQ(number.rfind(c.lead, 0), 0U) << number;
        const std::size_t sign = c.value < 0 ? 1 : 0;
        // The extra four are the point and three decimals. Being asserted, it also keeps the
        // loop's places meaningful.
        ASSERT_EQ(number.size(), sign + c.integerDigits + 4) << number;
        for (std::size_t i = sign; i < number.size(); ++i) {
            // The point is at its place and nowhere else, and the remaining characters are digits.
            // That rules out an exponent.
            EXPECT_EQ(number[i] == '.', i == sign + c.integerDigits) << number;
            EXPECT_TRUE(number[i] == '.' || (number[i] >= '0' && number[i] <= '9')) << number;
        }
        // A 4000th of the largest is left open here, since its decimals are not held to zeros.
        if (c.decimals != nullptr) {
            EXPECT_EQ(number.substr(number.size() - 3), c.decimals);
        }
    }
}

TEST(ReportText, WritesMillivoltsWithTheirSign) {
    struct NumberCase {
        const char *name;
        double worst;
        double tolerance;
        const char *text;
    };
    // The error has two decimals and a sign, the tolerance up to six decimals without trailing
    // zeros. An error that rounds to nothing gets a plus: -0.001 is +0.00. Values that are no
    // number are shown as words, as text has no null.
    const NumberCase cases[] = {
        {"zero", 0.0, 20.0, "channel 0 +0.00 mV, channel 1 +0.00 mV (tolerance 20 mV)"},
        {"tiny negative", -0.001, 0.25,
         "channel 0 +0.00 mV, channel 1 +0.00 mV (tolerance 0.25 mV)"},
        {"rounds", -2.345678, 7.125, "channel 0 -2.35 mV, channel 1 +0.00 mV (tolerance 7.125 mV)"},
        {"large", 19999.994, 1000000.0,
         "channel 0 +19999.99 mV, channel 1 +0.00 mV (tolerance 1000000 mV)"},
        {"six decimals of tolerance", 1.0, 0.000001,
         "channel 0 +1.00 mV, channel 1 +0.00 mV (tolerance 0.000001 mV)"},
        {"NaN", kNan, 20.0, "channel 0 nan mV, channel 1 +0.00 mV (tolerance 20 mV)"},
        {"infinities", -kInf, kInf, "channel 0 -inf mV, channel 1 +0.00 mV (tolerance inf mV)"},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r = makeReport();
        r.toleranceMv = c.tolerance;
        // The verdict is Pass even for infinities. The writer is tested here, and it takes the
        // verdict as given.
        addAnalogCheck(r, Verdict::Pass, c.worst, 0.0);
        const std::string text = textOf(r);
        EXPECT_NE(text.find(std::string("analog: PASS, 22 calls in 22.5 ms; worst error: ") +
                            c.text + "\n"),
                  std::string::npos)
            << text;
    }
}

// Every case of the text report also makes one valid JSON document.
TEST(ReportJson, EveryCaseIsOneValidDocument) {
    for (const Case &c : textCases()) {
        SCOPED_TRACE(c.name);
        // The content is held by other tests. This one catches a missing comma or bracket in
        // combinations that they do not spell out.
        expectOneJsonDocument(jsonOf(c.make()));
    }
}

}  // namespace
namespace {

// Dates worked out by hand from the calendar, at the edges the arithmetic
// has: the epoch, before it, leap days of the 4, 100 and 400 year rules.
TEST(ReportTime, WritesUtcInIso8601) {
    struct TimeCase {
        std::int64_t ms;
        const char *utc;
    };
    // Parts of a second are cut towards the past: 999 ms is still second 0, and -1 ms is the last
    // second of 1969. The year 2000 has its leap day by the rule of 400. The last case is the end
    // of the four-digit years.
    const TimeCase cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {999, "1970-01-01T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {951782400000, "2000-02-29T00:00:00Z"},
        {951868799999, "2000-02-29T23:59:59Z"},
        {1709251199000, "2024-02-29T23:59:59Z"},
        {1709251200000, "2024-03-01T00:00:00Z"},
        {4107542400000, "2100-03-01T00:00:00Z"},  // 2100 has no 29 February
        {1789043696678, "2026-09-10T12:34:56Z"},
        {253402300799000, "9999-12-31T23:59:59Z"},
    };
    for (const TimeCase &c : cases) {
        SCOPED_TRACE(c.utc);
        EXPECT_EQ(std::string(report_format::formatUtc(c.ms, true).data()), c.utc);
        // The flag chooses whether the zone's Z is written, and the rest must be the same.
        EXPECT_EQ(std::string(report_format::formatUtc(c.ms, false).data()) + "Z", c.utc);
    }
}

TEST(ReportText, NamesTheUnitStationAndOperatorInTheHeader) {
    report::Report r = makeReport();
    constexpr char kSerial[] = "SN-\xc3\xbc<&\"'>";
    // An array and not a pointer, so its size counts the terminator and the copy ends the string.
    std::memcpy(r.serial.data(), kSerial, sizeof kSerial);
    std::memcpy(r.operatorName.data(), "Ann", 4);
    // The header then leaves the station out, and the JSON has null for it.
    r.station[0] = '\0';  // no host name
    EXPECT_EQ(textOf(r),
              "board-check: board 0, driver library /path/to/libcbw32.so (simulated board)\n"
              "board-check 1.0.0, started 2026-09-10T12:34:56Z, serial SN-\xc3\xbc<&\"'>, "
              "operator Ann\n"
              "result: PASS in 123.5 ms\n");
    // Of the serial's special characters, the JSON has to escape the double quote alone. The
    // two-byte letter stays as it is.
    const std::string document = jsonOf(r);
    expectOneJsonDocument(document);
    EXPECT_NE(document.find("\"serial\": \"SN-\xc3\xbc<&\\\"'>\", \"station\": null, "
                            "\"operator\": \"Ann\", "),
              std::string::npos)
        << document;
}

}  // namespace

namespace {

std::string junitOf(const report::Report &r) { return written(report::writeJunit, r); }

// A run that could not start is an error in every record, never an empty
// pass: CI takes a suite without tests for a success.
TEST(ReportJunit, NamesTheUnitStationAndOperator) {
    report::Report r = makeReport();
    std::memcpy(r.serial.data(), "SN-7", 5);
    std::memcpy(r.operatorName.data(), "Ann", 4);
    const std::string xml = junitOf(r);
    // Each name is a property of its own with the plain value. The class name, which changes some
    // characters, is tested below.
    for (const char *property : {"<property name=\"serial\" value=\"SN-7\"/>",
                                 "<property name=\"station\" value=\"bench-1\"/>",
                                 "<property name=\"operator\" value=\"Ann\"/>"}) {
        EXPECT_NE(xml.find(property), std::string::npos) << property << "\n" << xml;
    }
}

// A line of units in one CI view: each testcase's class carries the
// serial, a '.' in it as '_' so that it does not split the class into
// packages; the property keeps the serial as given.
TEST(ReportJunit, TheClassNameCarriesTheSerial) {
    // The class name is what CI groups by, so its dots are replaced, and both forms get the
    // entities XML needs.
    const struct {
        const char *serial;
        const char *classname;
        const char *property;
    } cases[] = {
        {"", "board-check", nullptr},
        {"SN-0042", "board-check.SN-0042", "SN-0042"},
        {"v1.2.3", "board-check.v1_2_3", "v1.2.3"},
        {"A<&>", "board-check.A&lt;&amp;&gt;", "A&lt;&amp;&gt;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial);
        report::Report r = makeReport();
        std::memcpy(r.serial.data(), c.serial, std::strlen(c.serial) + 1);
        r.stopped = true;                                        // the run's testcase too
        std::memcpy(r.error.data(), "cbw32.dll not found", 20);  // and the library's
        addCheck(r, Check::Digital, Verdict::Pass, 40);
        addCheck(r, Check::Counter, Verdict::Pass, 21);
        const std::string xml = junitOf(r);
        const std::string classname = std::string("classname=\"") + c.classname + "\"";
        std::size_t count = 0;
        // Counts the testcases that carry the class. Two checks, the stopped run and the library's
        // error make four, so no kind of testcase can lose the serial.
        for (std::size_t at = xml.find(classname); at != std::string::npos;
             at = xml.find(classname, at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, 4U) << "digital, counter, run and library: " << xml;
        // In the first case both searches find the same place. In the others the plain class must
        // be missing altogether.
        EXPECT_EQ(xml.find("classname=\"board-check\""),
                  c.serial[0] == '\0' ? xml.find(classname) : std::string::npos)
            << xml;
        if (c.property != nullptr) {
            EXPECT_NE(
                xml.find(std::string("<property name=\"serial\" value=\"") + c.property + "\"/>"),
                std::string::npos)
                << xml;
        }
    }
}

// A soak run's properties: the passes made, and a repeat only as a limit.
TEST(ReportJunit, ASoakRunNamesItsPassesAndItsLimitOnlyWhenGiven) {
    // 0 stands for no limit and 50 for a limit that the 37 passes have not reached.
    for (const int limit : {0, 50}) {
        SCOPED_TRACE(limit);
        report::Report r = makeReport();
        r.soak = true;
        r.repeat = limit;
        r.passes = 37;
        addCheck(r, Check::Digital, Verdict::Pass, 36L * 37);
        const std::string xml = junitOf(r);
        EXPECT_NE(xml.find("<property name=\"passes\" value=\"37\"/>"), std::string::npos) << xml;
        // The property must be there exactly when the limit is 50, so one line tests both rounds
        // of the loop.
        EXPECT_EQ(xml.find("<property name=\"repeat\" value=\"50\"/>") != std::string::npos,
                  limit == 50)
            << xml;
        EXPECT_EQ(xml.find("name=\"repeat\" value=\"0\""), std::string::npos)
            << "no limit is no repeat of 0";
    }
}

TEST(ReportHtml, TheHeaderShowsThePassesMadeOfThoseAskedFor) {
    // The number made goes into the cycles of a watch and into the passes of other runs. The row
    // names the limit when there is one and it was not reached: "2 of 5", but a plain "5".
    const struct {
        const char *name;
        bool soak;
        bool watch;
        int repeat;
        long made;
        const char *row;
    } cases[] = {
        {"as many as asked", false, false, 5, 5, "<th>Passes</th><td id=\"passes\">5</td>"},
        {"stopped in its third pass", false, false, 5, 2,
         "<th>Passes</th><td id=\"passes\">2 of 5</td>"},
        {"a soak run without a limit", true, false, 0, 37,
         "<th>Passes</th><td id=\"passes\">37</td>"},
        {"a soak run with a limit", true, false, 50, 37,
         "<th>Passes</th><td id=\"passes\">37 of 50</td>"},
        {"a watch", false, true, 0, 12, "<th>Cycles</th><td id=\"passes\">12</td>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r = makeReport();
        r.soak = c.soak;
        r.watch = c.watch;
        r.repeat = c.repeat;
        (c.watch ? r.cycles : r.passes) = c.made;
        addCheck(r, Check::Digital, Verdict::Pass, 40);
        const std::string html = written(report::writeHtml, r);
        EXPECT_NE(html.find(c.row), std::string::npos) << html.substr(0, 2000);
    }
}

// A soak stopped by SIGINT during the digital check, which had seen the
// short in its earlier passes: a fault in every form, and stopped.
report::Report stoppedAfterAFault() {
    report::Report r = makeReport();
    r.soak = true;
    r.repeat = 0;
    r.forSeconds = 3600;
    r.passes = 1500;
    r.stopped = true;
    r.stoppedBy = "SIGINT";
    // 36 calls for each of 1500 whole passes and one more that the stop cut, which is the 54036
    // the text shows.
    report::CheckResult &d = addCheck(r, Check::Digital, Verdict::Fault, 36L * 1501);
    // addCheck() took the repeat, which is 0 for a soak without a limit. With 1500 finished, the
    // stop fell in pass 1501.
    d.passes = 1500;
    d.stopped = true;
    addWiring(d, WireKind::Short, Direction::Both, {2, 5}).passes = 1500;
    r.result = Verdict::Fault;
    return r;
}

TEST(ReportRecords, AFaultSeenBeforeAStopIsAFaultInEveryForm) {
    const report::Report r = stoppedAfterAFault();
    const std::string json = jsonOf(r);
    expectOneJsonDocument(json);
    // The result stays "fault", and a separate member tells of the stop, on the run and on the
    // check.
    EXPECT_NE(json.find("\"passes\": 1500, \"result\": \"fault\", \"stopped\": true, "),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"name\": \"digital\", \"result\": \"fault\", \"stopped\": true, "),
              std::string::npos)
        << json;

    const std::string xml = junitOf(r);
    // The digital check is the failure. The stop is an error on a testcase named "run", so neither
    // hides the other.
    EXPECT_NE(xml.find("tests=\"2\" failures=\"1\" errors=\"1\" skipped=\"0\""), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<failure type=\"fault\" message=\"Wires 2 and 5 are shorted together. "
                       "(stopped after 1500 passes)\">Wires 2 and 5 are shorted together. "
                       "(stopped after 1500 passes)</failure>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<testcase name=\"run\" classname=\"board-check\" time=\"0.123456\">\n"
                       "      <error type=\"stopped\" message=\"stopped by SIGINT after 1500 "
                       "passes\">stopped by SIGINT after 1500 passes</error>\n    </testcase>\n"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("<skipped"), std::string::npos) << xml;

    const std::string text = textOf(r);
    // A check that was cut says in which pass, and the run says after how many. The first is one
    // more than the second.
    EXPECT_NE(text.find("\ndigital: FAULT (stopped in its pass 1501), 54036 calls in "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nstopped by SIGINT after 1500 passes\nresult: FAULT in "),
              std::string::npos)
        << text;

    const std::string html = written(report::writeHtml, r);
    EXPECT_NE(html.find("<span id=\"result\" class=\"fault\">FAULT</span>"), std::string::npos);
    EXPECT_NE(html.find("<th>Stopped</th><td id=\"stopped\">stopped by SIGINT after 1500 "
                        "passes</td>"),
              std::string::npos)
        << html.substr(0, 3000);
    EXPECT_NE(html.find("<span class=\"fault\">FAULT</span> (stopped in its pass 1501), "),
              std::string::npos);
}

// Stopped between two checks of a run of 1000 passes: its checks passed
// what they finished, and still the run is never green.
TEST(ReportRecords, ARunStoppedBetweenChecksSaysSoInEveryForm) {
    report::Report r = makeReport("/path/to/libcbw32.so", true, 1000);
    r.passes = 843;
    r.stopped = true;
    r.stoppedBy = "SIGINT";
    for (const Check check : {Check::Digital, Check::Counter, Check::Analog}) {
        // The stop came after the counter and before the analog check of pass 844. The run counts
        // whole passes, so it says 843.
        addCheck(r, check, Verdict::Pass, 10).passes = check == Check::Analog ? 843 : 844;
    }
    // The three checks passed, so nothing in addCheck() raised the result. It has to be set here.
    r.result = Verdict::Stopped;
    const std::string xml = junitOf(r);
    // Three checks and the testcase for the stopped run. Its error keeps the suite from looking
    // green.
    EXPECT_NE(xml.find("tests=\"4\" failures=\"0\" errors=\"1\" skipped=\"0\""), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<error type=\"stopped\" message=\"stopped by SIGINT after 843 of 1000 "
                       "passes\">"),
              std::string::npos)
        << xml;
    const std::string json = jsonOf(r);
    EXPECT_NE(json.find("\"repeat\": 1000, \"passes\": 843, \"result\": \"stopped\", "
                        "\"stopped\": true, "),
              std::string::npos)
        << json;
    EXPECT_NE(textOf(r).find("\nstopped by SIGINT after 843 of 1000 passes\nresult: STOPPED in "),
              std::string::npos)
        << textOf(r);
    const std::string html = written(report::writeHtml, r);
    EXPECT_NE(html.find("<td id=\"stopped\">stopped by SIGINT after 843 of 1000 passes</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<td id=\"passes\">843 of 1000</td>"), std::string::npos);

    // Not stopped: no such test, no such line.
    r.stopped = false;
    r.result = Verdict::Pass;
    EXPECT_EQ(junitOf(r).find("name=\"run\""), std::string::npos);
    EXPECT_EQ(jsonOf(r).find("\"stopped\""), std::string::npos);
    EXPECT_EQ(textOf(r).find("stopped by"), std::string::npos);
}

TEST(ReportText, ASoakRunOfOnePassSaysSo) {
    report::Report r = makeReport();
    r.soak = true;
    r.untilFault = true;
    r.passes = 1;
    addCheck(r, Check::Digital, Verdict::Pass, 40);
    // "1 pass made" and not "passes", on the line before the result.
    EXPECT_NE(textOf(r).find("\n1 pass made\nresult: "), std::string::npos) << textOf(r);
}

// --- The HTML record's pictures ---------------------------------------------

std::string htmlOf(const report::Report &r) { return written(report::writeHtml, r); }

// The element that carries `mark` (such as `id="wire-1"`), whole: from its
// start tag to the end tag of the same name, or to the "/>" of an empty one.
std::string elementWith(const std::string &html, const std::string &mark) {
    // Works on the text without parsing it. The mark may be an attribute or the start of the tag
    // itself, such as "<line".
    const std::size_t at = html.find(mark);
    if (at == std::string::npos) {
        return "";
    }
    // The last "<" at or before the mark opens the tag that holds it. The tag's name runs from
    // there to the first space or ">".
    const std::size_t start = html.rfind('<', at);
    const std::string tag = html.substr(start + 1, html.find_first_of(" >", start) - start - 1);
    const std::size_t close = html.find('>', at);
    // An element without content, such as a circle, ends with its own tag, so there is no end tag
    // to look for.
    if (html[close - 1] == '/') {
        return html.substr(start, close + 1 - start);
    }
    const std::string end = "</" + tag + ">";
    // The first end tag of that name closes the element. An element with another of its own kind
    // inside would be cut short, so marks have to be chosen accordingly.
    return html.substr(start, html.find(end, start) + end.size() - start);
}

// The value of attribute `name` in the first tag of `element` that has it.
std::string attributeOf(const std::string &element, const std::string &name) {
    // The space before the name keeps "wire" from matching within "data-wire". The three added
    // below are that space, the equals sign and the quote.
    const std::size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos) {
        // Tells a missing attribute from an empty one. A wire without a cable has an empty
        // data-to, and that is tested as such.
        return "<none>";
    }
    const std::size_t from = at + name.size() + 3;
    return element.substr(from, element.find('"', from) - from);
}

// The text a person sees in an element: its content without the tags.
std::string shownText(const std::string &element) {
    // Copies what stands outside the tags. Entities are left as they are, so an apostrophe is
    // expected as &apos;, and texts of neighbouring elements join without a space.
    std::string text;
    bool inTag = false;
    for (const char c : element) {
        if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
        } else if (!inTag) {
            text += c;
        }
    }
    return text;
}

std::string wireOf(const std::string &html, int n) {
    return elementWith(html, "id=\"wire-" + std::to_string(n) + "\"");
}

// The wire's label beside B, its lines joined by "; ".
std::string wireLabel(const std::string &wire) {
    // Each line of the label is a tspan. Cutting the label at the one just found makes
    // elementWith() take that one and not the first again.
    const std::string label = elementWith(wire, "class=\"label\"");
    std::string text;
    for (std::size_t at = label.find("<tspan"); at != std::string::npos;
         at = label.find("<tspan", at + 1)) {
        text += (text.empty() ? "" : "; ") + shownText(elementWith(label.substr(at), "<tspan"));
    }
    return text;
}

// Where pin `name` ("A1", "B6") is drawn.
std::pair<std::string, std::string> pinOf(const std::string &html, const std::string &name) {
    // The coordinates stay strings. Comparing them as text with a line's ends demands the very
    // same number, not one close to it.
    const std::string pin = elementWith(html, "data-pin=\"" + name + "\"");
    return {attributeOf(pin, "cx"), attributeOf(pin, "cy")};
}

// A wire's line, from where to where.
std::pair<std::string, std::string> lineStart(const std::string &wire) {
    const std::string line = elementWith(wire, "<line");
    return {attributeOf(line, "x1"), attributeOf(line, "y1")};
}
std::pair<std::string, std::string> lineEnd(const std::string &wire) {
    const std::string line = elementWith(wire, "<line");
    return {attributeOf(line, "x2"), attributeOf(line, "y2")};
}

bool hasClass(const std::string &element, const std::string &name) {
    // Spaces on both sides make it a search for a whole word, so "bad" is not found in a longer
    // class name.
    return (" " + attributeOf(element, "class") + " ").find(" " + name + " ") != std::string::npos;
}

// Each wire is drawn from A's line it starts at to B's line it reaches,
// and labelled in words as its sentences say, whatever else is on it.
TEST(ReportHtml, EachWireIsDrawnBetweenTheLinesItJoins) {
    report::Report r = makeReport();
    const digital::Readings good = digital::goodReadings();
    // The readings are good, so what is drawn comes from the faults. Those on wires 1 and 6
    // overlap on purpose.
    report::CheckResult &d = addDigitalRead(r, Verdict::Fault, good, good);
    // As wire1-6:swap,wire1:open reads on the simulated board.
    addWiring(d, WireKind::StuckLow, Direction::Both, {1}, {6}).wiring.shared = true;
    addWiring(d, WireKind::Swap, Direction::Both, {1, 6}, {6, 1});
    addWiring(d, WireKind::Swap, Direction::Both, {0, 7}, {7, 0});
    addWiring(d, WireKind::Short, Direction::Both, {2, 5});
    const std::string html = htmlOf(r);
    // Wires 4 and 5 are left out. Where a wire has two faults its verdict is the first one's kind,
    // so wire 1 is "stuck-low" and dashed although it is also part of a swap.
    const struct {
        int wire;
        const char *to;
        const char *label;
        const char *verdict;
        bool dashed;
    } cases[] = {
        {0, "B7", "A0 reaches B7", "swap", false},
        {1, "B6", "stuck low or open; A1 reaches B6", "stuck-low", true},
        {2, "B2", "shorted to 5", "short", false},
        {3, "B3", "good", "good", false},
        {6, "B1", "A6 reaches B1", "swap", false},
        {7, "B0", "A7 reaches B0", "swap", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wire);
        const std::string wire = wireOf(html, c.wire);
        const std::string from = "A" + std::to_string(c.wire);
        EXPECT_EQ(attributeOf(wire, "data-from"), from) << wire;
        EXPECT_EQ(attributeOf(wire, "data-to"), c.to) << wire;
        EXPECT_EQ(attributeOf(wire, "data-verdict"), c.verdict) << wire;
        EXPECT_EQ(lineStart(wire), pinOf(html, from)) << wire;
        // The line ends at the pin the wire reaches. For a straight wire that is the pin with its
        // own number, and for wire 1 it is B6.
        EXPECT_EQ(lineEnd(wire), pinOf(html, c.to)) << wire;
        EXPECT_EQ(wireLabel(wire), c.label) << wire;
        EXPECT_EQ(hasClass(wire, "bad"), std::string(c.verdict) != "good") << wire;
        EXPECT_EQ(hasClass(wire, "dashed"), c.dashed) << wire;
        // Beside B's line it reaches: nearer it than any other.
        const double labelY = std::stod(attributeOf(elementWith(wire, "class=\"label\""), "y"));
        std::string nearest;
        // Larger than any distance in the drawing, so the first pin replaces it.
        double distance = 1e9;
        for (int b = 0; b < 8; ++b) {
            const std::string pin = "B" + std::to_string(b);
            const double away = std::fabs(std::stod(pinOf(html, pin).second) - labelY);
            if (away < distance) {
                distance = away;
                nearest = pin;
            }
        }
        // With crossed wires a label placed by the wire's own number would stand beside another
        // wire's end.
        EXPECT_EQ(nearest, c.to) << wire;
    }
    // The short's bar joins its two wires where they pass.
    const std::string join = elementWith(html, "class=\"join\"");
    EXPECT_EQ(attributeOf(join, "data-wires"), "2 5");
    EXPECT_EQ(attributeOf(elementWith(join, "<line"), "y1"), pinOf(html, "A2").second) << join;
    EXPECT_EQ(attributeOf(elementWith(join, "<line"), "y2"), pinOf(html, "A5").second) << join;
}

// One-way faults name the port that drives when they show; an intermittent
// wire is drawn bad; whole-port faults: no wires where no cable joins the
// ports, and wires that read nothing where nothing was driven.
TEST(ReportHtml, EachWireSaysWhatItsSentenceSays) {
    const digital::Readings good = digital::goodReadings();
    // Wire 3 is the subject of each case. A StuckLow or StuckHigh seen one way names the port that
    // drives, while a dead input or output names the line itself: A3 for what A reads, B3 for what
    // B drives.
    const struct {
        const char *name;
        WireKind kind;
        Direction direction;
        const char *label;  // of wire 3
        const char *drawn;  // a class of its wire, beside "bad"
    } cases[] = {
        {"one way, A driving", WireKind::StuckLow, Direction::AToB, "reads low when A drives",
         "dashed"},
        {"one way, B driving", WireKind::StuckHigh, Direction::BToA, "reads high when B drives",
         "dashed"},
        {"A's input", WireKind::ReadsLow, Direction::BToA, "A3 reads low", "dashed"},
        {"B's output", WireKind::NoDrive, Direction::BToA, "B3 does not drive", "dashed"},
        {"a short one way", WireKind::Short, Direction::AToB, "shorted to 4 when A drives",
         "short"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r = makeReport();
        report::CheckResult &d = addDigitalRead(r, Verdict::Fault, good, good);
        // A short needs a second wire, and the label of wire 3 then names that one.
        if (c.kind == WireKind::Short) {
            addWiring(d, c.kind, c.direction, {3, 4});
        } else {
            addWiring(d, c.kind, c.direction, {3});
        }
        const std::string wire = wireOf(htmlOf(r), 3);
        EXPECT_EQ(wireLabel(wire), c.label) << wire;
        EXPECT_TRUE(hasClass(wire, "bad") && hasClass(wire, c.drawn)) << wire;
    }

    report::Report flaky = makeReport("/path/to/libcbw32.so", true, 3);
    // Two of three passes read wrong, hence the 67%. The wire keeps its straight ends, as an
    // intermittent fault says nothing of where it goes.
    addIntermittent(addDigitalRead(flaky, Verdict::Fault, good, good), {3}, {2});
    const std::string wire = wireOf(htmlOf(flaky), 3);
    EXPECT_EQ(wireLabel(wire), "intermittent, 67% of passes") << wire;
    EXPECT_EQ(attributeOf(wire, "data-verdict"), "intermittent") << wire;
    EXPECT_TRUE(hasClass(wire, "bad") && hasClass(wire, "dashed")) << wire;
    EXPECT_EQ(lineEnd(wire), pinOf(htmlOf(flaky), "B3")) << wire;

    report::Report held = makeReport();
    report::Fault &port = addWiring(addDigitalRead(held, Verdict::Fault, good, good),
                                    WireKind::PortHeld, Direction::Both, {0, 1, 2, 3, 4, 5, 6, 7});
    // 0x55 has its even bits set, so wires 0, 2, 4 and 6 are held high and the odd ones low.
    port.wiring.pattern = 0x55;
    // The one cause left is that no cable joins the ports. There is then nothing to draw between
    // the pins, and the wires have no far end.
    port.wiring.causes = digital::kNoCable;
    const std::string heldHtml = htmlOf(held);
    for (int n = 0; n < 8; ++n) {
        const std::string w = wireOf(heldHtml, n);
        EXPECT_EQ(w.find("<line"), std::string::npos) << "no cable: " << w;
        EXPECT_EQ(attributeOf(w, "data-to"), "") << w;
        EXPECT_EQ(wireLabel(w), n % 2 == 0 ? "held high, no cable" : "held low, no cable") << w;
    }

    // Here a dead output is a cause as well, so a cable may be there and its lines are drawn,
    // marked as reading nothing.
    const report::Report nothing = nothingDriven(0x00);
    const std::string nothingHtml = htmlOf(nothing);
    for (int n = 0; n < 8; ++n) {
        const std::string w = wireOf(nothingHtml, n);
        EXPECT_NE(w.find("<line"), std::string::npos) << "its cable is drawn: " << w;
        EXPECT_TRUE(hasClass(w, "reads-nothing")) << w;
        EXPECT_EQ(wireLabel(w), "reads low whatever is driven") << w;
    }
    // The kind's name may be in attributes for programs to read, but not as text for a person.
    EXPECT_EQ(nothingHtml.find("nothing-driven</"), std::string::npos) << "no kind names shown";
}

// The counter's bars: the edges its reads added, from the read after the
// first clear to the read after the edges, and any count but 5 marked bad;
// no picture for a counter that made no pass.
TEST(ReportHtml, TheCounterPictureShowsTheEdgesItsReadsAdded) {
    // The second read less the first, in 32-bit arithmetic: 12 - 7 is 5, and 3 - 4294967294 wraps
    // to 5. So a counter that does not clear, or that passes its end, still shows the edges it
    // added.
    const struct {
        std::array<std::uint32_t, 3> read;
        const char *counted;
        bool bad;
    } cases[] = {
        {{0, 5, 0}, "5", false},
        {{7, 12, 7}, "5", false},  // not cleared, and the 5 edges added all the same
        {{0, 0, 0}, "0", true},
        {{2, 3, 0}, "1", true},
        {{4294967294U, 3, 0}, "5", false},  // wrapped
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.counted);
        report::Report r = makeReport();
        report::CheckResult &counter = addCheck(r, Check::Counter, Verdict::Pass, 21);
        // The verdict stays Pass for each case, so the bad mark has to come from the reads.
        counter.counterRead = c.read;
        const std::string html = htmlOf(r);
        const std::string picture = elementWith(html, "id=\"counter-picture\"");
        EXPECT_EQ(attributeOf(picture, "data-counted"), c.counted) << picture;
        const std::string driven = elementWith(picture, "class=\"bar driven\"");
        const std::string counted = elementWith(picture, "class=\"bar counted");
        EXPECT_EQ(hasClass(counted, "bad"), c.bad) << counted;
        // The two bars share a scale: counting 1 of 5 edges gives a fifth of the driven bar's
        // width, and 0 gives none.
        EXPECT_DOUBLE_EQ(std::stod(attributeOf(counted, "width")),
                         std::stod(attributeOf(driven, "width")) * std::stod(c.counted) / 5.0)
            << picture;
    }
    for (const Verdict verdict : {Verdict::Error, Verdict::Stopped}) {
        report::Report r = makeReport();
        report::CheckResult &counter = addCheck(r, Check::Counter, verdict, 3);
        // A stopped check would otherwise have the run's one pass from addCheck(). Without a
        // finished pass there are no reads to draw.
        counter.passes = 0;
        EXPECT_EQ(htmlOf(r).find("counter-picture"), std::string::npos) << htmlOf(r);
    }
}

// The plot, written here as the guide gives its scales: outputs -5 V to
// +5 V across x 60 to 460, inputs +10 V to -10 V down y 20 to 300.
double modelX(double volts) { return 60.0 + (volts + 5.0) * 40.0; }
// The page counts downwards, so the volts are taken from +10. Over 280 units, 20 V make 14 a volt,
// and 0 V lies at 160. Across, 400 units for 10 V make 40 a volt.
double modelY(double volts) { return 20.0 + (10.0 - volts) * 14.0; }

std::vector<std::pair<double, double>> pointsOf(const std::string &polygon) {
    std::vector<std::pair<double, double>> points;
    std::string list = attributeOf(polygon, "points");
    // With the commas turned into spaces the list is plain numbers, and strtod() skips the space
    // before each.
    for (char &c : list) {
        c = c == ',' ? ' ' : c;
    }
    // strtod, unlike sscanf, says where a number failed to read.
    const char *at = list.c_str();
    for (;;) {
        char *end = nullptr;
        const double x = std::strtod(at, &end);
        // No progress means no number was there: the end of the list, or something that is not
        // one. A last x without its y is dropped.
        if (end == at) {
            break;
        }
        at = end;
        const double y = std::strtod(at, &end);
        if (end == at) {
            break;
        }
        at = end;
        points.emplace_back(x, y);
    }
    return points;
}

// Each point where its volts put it, channel 1's shape around channel 0's
// so that both show where they meet; the band the tolerance on either side
// of read = driven from -5 V to +5 V; each reading's row passing or not as
// the verdict judges it.
TEST(ReportHtml, TheAnalogPlotAndTableShowTheReadingsAgainstTheTolerance) {
    report::Report r = makeReport();
    // Between the errors of the two channels, so that channel 0 passes and channel 1 does not.
    r.toleranceMv = 500.0;
    report::CheckResult &a = addAnalogCheck(r, Verdict::Fault, 312.5, 625.0);
    a.analogReadErrorMv = 625.0;
    // The sweep's output counts; channel 0 reads 312.5 mV high, channel 1
    // 625 mV.
    const std::array<std::array<int, 2>, 5> sweep = {
        {{1024, 32768}, {16384, 49152}, {32768, 64512}, {49152, 1024}, {64512, 16384}}};
    for (std::size_t step = 0; step < 5; ++step) {
        for (std::size_t channel = 0; channel < 2; ++channel) {
            // Counts run from -5 V in steps of 10 V / 65536. A count of 1024 is -4.84375 V, which
            // the table rounds to -4.8438, and 32768 is 0 V.
            const double driven = -5.0 + sweep[step][channel] * 10.0 / 65536.0;
            // Both offsets are exact in binary, so the errors are 312.5 and 625 mV with nothing
            // lost on the way.
            a.analogRead[step][channel] = {.drivenV = driven,
                                           .readV = driven + (channel == 0 ? 0.3125 : 0.625)};
        }
    }
    const std::string html = htmlOf(r);

    const std::vector<std::pair<double, double>> band =
        pointsOf(elementWith(html, "id=\"tolerance-band\""));
    // The band's corners in drawing order: along the lower edge, where the reading is 0.5 V below
    // the output, and back along the upper one. At an output of -5 V it runs from -5.5 to -4.5 V.
    const std::vector<std::pair<double, double>> corners = {{modelX(-5.0), modelY(-5.5)},
                                                            {modelX(5.0), modelY(4.5)},
                                                            {modelX(5.0), modelY(5.5)},
                                                            {modelX(-5.0), modelY(-4.5)}};
    ASSERT_EQ(band.size(), corners.size()) << elementWith(html, "id=\"tolerance-band\"");
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // Leaves room for coordinates that were rounded when written.
        EXPECT_NEAR(band[i].first, corners[i].first, 0.01) << i;
        EXPECT_NEAR(band[i].second, corners[i].second, 0.01) << i;
    }

    for (int step = 1; step <= 5; ++step) {
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(std::to_string(step) + "/" + std::to_string(channel));
            const double driven =
                -5.0 +
                sweep[static_cast<std::size_t>(step - 1)][static_cast<std::size_t>(channel)] *
                    10.0 / 65536.0;
            // Worked out again from the counts and not taken from the report, so the plot is held
            // to the sweep itself.
            const double read = driven + (channel == 0 ? 0.3125 : 0.625);
            const std::string point =
                elementWith(html, "data-channel=\"" + std::to_string(channel) + "\" data-step=\"" +
                                      std::to_string(step) + "\"");
            double x = 0.0;
            double y = 0.0;
            // Channel 0 is a circle, placed by its centre. Channel 1 is a four-cornered shape, and
            // the mean of its corners is the centre to compare.
            if (channel == 0) {
                EXPECT_EQ(point.rfind("<circle", 0), 0U) << point;
                x = std::stod(attributeOf(point, "cx"));
                y = std::stod(attributeOf(point, "cy"));
            } else {
                EXPECT_EQ(point.rfind("<polygon", 0), 0U) << point;
                for (const auto &[px, py] : pointsOf(point)) {
                    x += px / 4.0;
                    y += py / 4.0;
                }
            }
            EXPECT_NEAR(x, modelX(driven), 0.01) << point;
            EXPECT_NEAR(y, modelY(read), 0.01) << point;
        }
    }

    const std::string table = elementWith(html, "id=\"analog-readings\"");
    // The heading of the last column carries the tolerance, so the table can be read without the
    // page's header.
    EXPECT_NE(table.find("<th>within \u00b1500 mV</th>"), std::string::npos) << table;
    EXPECT_NE(html.find("every reading within \u00b1500 mV of the output driven"),
              std::string::npos);
    // Step 1 on channel 0: -4.84375 V was driven and 0.3125 V more was read. The volts have four
    // decimals, the error two and a sign.
    EXPECT_NE(table.find("<td>1</td><td>0</td><td>-4.8438</td><td>-4.5312</td><td>+312.50</td>"
                         "<td class=\"pass\">pass</td>"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("<td>1</td><td>1</td><td>0.0000</td><td>0.6250</td><td>+625.00</td>"
                         "<td class=\"fault\">FAULT</td>"),
              std::string::npos)
        << table;
}

// For a quality engineer: the unit in the page's title and heading, the
// readings at the seven patterns, an ambiguous result's explanations each
// whole under its number, and a line to sign.
TEST(ReportHtml, TheRecordServesAQualityEngineer) {
    report::Report r = ambiguous();
    std::memcpy(r.serial.data(), "SN-0042", 8);
    report::CheckResult &d = r.checks[0];
    d.readingSetCount = 1;
    d.readings[0] = {1, digital::goodReadings(), lowOn(digital::goodReadings(), 1)};
    const std::string html = htmlOf(r);
    EXPECT_NE(html.find("<title>board-check FAULT: SN-0042</title>"), std::string::npos);
    EXPECT_NE(shownText(elementWith(html, "<h1>")).find("SN-0042"), std::string::npos);

    const std::string readings = elementWith(html, "id=\"digital-readings\"");
    EXPECT_NE(readings.find("<tr data-wire=\"1\"><td>1</td><td class=\"bits\">right</td>"
                            "<td class=\"bits\">0000000</td></tr>"),
              std::string::npos)
        << readings;
    EXPECT_NE(readings.find("<tr data-wire=\"0\"><td>0</td><td class=\"bits\">right</td>"
                            "<td class=\"bits\">right</td></tr>"),
              std::string::npos)
        << readings;

    const std::string explanations = elementWith(html, "class=\"explanations\"");
    EXPECT_EQ(explanations.rfind("<ol", 0), 0U) << html;
    std::vector<std::string> items;
    // Collects the items of the numbered list. The numbers are the browser's own, so they are not
    // in the text.
    for (std::size_t at = explanations.find("<li>"); at != std::string::npos;
         at = explanations.find("<li>", at + 1)) {
        items.push_back(shownText(elementWith(explanations.substr(at), "<li>")));
    }
    // The sentences of one explanation join without a space because the tags between them are
    // taken out.
    EXPECT_EQ(items, (std::vector<std::string>{
                         "Line A1 or B1 is stuck low.Wires 1 and 2 are shorted together.",
                         "Line A1 or B1 is stuck low, or wire 1 is open (on inputs that read low "
                         "when undriven).Wire 2 is open between A2 and B2."}))
        << explanations;
    // The list stands inside the item of the sentence it belongs to, so the explanations cannot
    // drift away from their result.
    EXPECT_NE(html.find("<li>The readings of wires 1 and 2 fit any of 2 explanations, and cannot "
                        "tell which is on the board; wires 1 and 2 read alike.\n<ol "
                        "class=\"explanations\">"),
              std::string::npos)
        << html;
    EXPECT_NE(shownText(elementWith(html, "id=\"signature\"")).find("Tested by"),
              std::string::npos);
    EXPECT_NE(shownText(elementWith(html, "id=\"signature\"")).find("Date"), std::string::npos);
}

// The undriven level is the digital check's last sentence in the HTML as
// in the text, on a pass too; a check with no pass finished says none.
TEST(ReportHtml, TheUndrivenLevelIsTheCheckLastSentenceAsInTheText) {
    struct Said {
        const char *name;
        bool fault;
        digital::Undriven undriven;
        bool floating;
        bool passFinished;
        const char *said;  // nullptr: no such sentence
    };
    // An unknown level and no finished pass both leave the sentence out. In the last case the
    // level is set all the same, so it must be the passes that decide.
    const Said cases[] = {
        {"pass", false, digital::Undriven::Low, false, true, "Undriven inputs read low."},
        {"fault", true, digital::Undriven::High, false, true, "Undriven inputs read high."},
        {"floating", false, digital::Undriven::Unknown, true, true,
         "The inputs float when undriven (no pull resistors): what they read undriven is left "
         "out."},
        {"unknown", true, digital::Undriven::Unknown, false, true, nullptr},
        {"no pass", false, digital::Undriven::Low, false, false, nullptr},
    };
    for (const Said &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r = c.fault ? ambiguous() : makeReport();
        if (!c.fault) {
            addCheck(r, Check::Digital, Verdict::Pass, 40);
        }
        // Both builders leave the digital check in the first place, and the case's values are then
        // laid over it.
        report::CheckResult &d = r.checks[0];
        d.diagnosis.undriven = c.undriven;
        d.diagnosis.floating = c.floating;
        d.passes = c.passFinished ? 1 : 0;
        const std::string text = textOf(r);
        const std::string html = htmlOf(r);
        // The two ways the sentence can begin. The one this case does not use must be missing, and
        // for a case without a sentence that goes for both.
        for (const char *other : {"Undriven inputs read", "The inputs float when undriven"}) {
            if (c.said == nullptr || std::string(c.said).rfind(other, 0) != 0) {
                EXPECT_EQ(html.find(other), std::string::npos) << other;
            }
        }
        if (c.said == nullptr) {
            continue;
        }
        EXPECT_NE(text.find(std::string("  ") + c.said + "\n"), std::string::npos) << text;
        const std::string sentences = elementWith(html, "class=\"sentences\"");
        const std::string last = "<li>" + std::string(c.said) + "</li>\n</ul>";
        // The closing tag of the list is part of the comparison, so no item can follow this one,
        // not even those of the faults.
        EXPECT_TRUE(sentences.ends_with(last)) << sentences;
    }
}

TEST(ReportRecords, ARunThatCouldNotStartIsAnError) {
    report::Report r = makeReport("", false);
    // There is no check here to raise the result, so it is set by hand.
    r.result = Verdict::Error;
    std::memcpy(r.error.data(), "cbw32.dll not found", 20);
    const std::string xml = junitOf(r);
    // The error counts as a test of its own. With none, the suite would have no tests at all.
    EXPECT_NE(xml.find("<testsuite name=\"board-check\" tests=\"1\" failures=\"0\" errors=\"1\""),
              std::string::npos)
        << xml;
    // Its time is zero, as nothing ran, while the run itself has a duration.
    EXPECT_NE(xml.find("<testcase name=\"library\" classname=\"board-check\" time=\"0.000000\">\n"
                       "      <error type=\"library-error\" message=\"cbw32.dll not found\">"
                       "cbw32.dll not found</error>\n    </testcase>\n  </testsuite>"),
              std::string::npos)
        << xml;
    const std::string html = written(report::writeHtml, r);
    EXPECT_NE(html.find("cbw32.dll not found</td></tr>"), std::string::npos) << html;
    EXPECT_NE(html.find(">ERROR</span>"), std::string::npos) << html;

    // Without an error, neither says one.
    EXPECT_EQ(junitOf(makeReport()).find("<testcase name=\"library\""), std::string::npos);
    EXPECT_EQ(written(report::writeHtml, makeReport()).find("No check ran"), std::string::npos);
}

TEST(ReportText, TellsOfTheWiresLeftOutAndOfExplanationsNotShown) {
    report::Report left = unexplained();
    // The readings still have wire 4 going wrong. The bit alone keeps its line out of the details,
    // and wire 1's must stay.
    left.checks[0].diagnosis.ignoredWires = 1U << 4U;
    const std::string text = textOf(left);
    EXPECT_NE(text.find("\n    Wire 1: "), std::string::npos) << text;
    EXPECT_EQ(text.find("Wire 4:"), std::string::npos) << "wire 4 is left out: " << text;

    report::Report more = ambiguous();
    // The mark is in two places, on the result and on the diagnosis. The sentence then says "at
    // least 2", as more may fit than those listed.
    more.checks[0].faults[0].moreAlternatives = true;
    more.checks[0].diagnosis.moreAlternatives = true;
    EXPECT_NE(textOf(more).find("\n  The readings of wires 1 and 2 fit at least 2 explanations, "
                                "and cannot tell which is on the board (2 of them are listed); "
                                "wires 1 and 2 read alike.\n"),
              std::string::npos)
        << textOf(more);
}

// The JSON marks a list the search cut, after the alternatives, and only then.
TEST(ReportJson, AnAmbiguousListTheSearchCutIsMarked) {
    // Left out when the list is whole, and not written as false.
    EXPECT_EQ(jsonOf(ambiguous()).find("more_alternatives"), std::string::npos);
    report::Report more = ambiguous();
    more.checks[0].faults[0].moreAlternatives = true;
    more.checks[0].diagnosis.moreAlternatives = true;
    const std::string document = jsonOf(more);
    const std::size_t alternatives = document.find("\"alternatives\": [");
    const std::size_t marked = document.find("\"more_alternatives\": true");
    ASSERT_NE(marked, std::string::npos) << document;
    // A missing list would be at npos, the largest position there is, so this also fails when
    // there is no list.
    EXPECT_LT(alternatives, marked) << document;
}

// An ambiguous or unexplained result names its wires and those that read
// alike, never ending on a colon; one pass that fits nothing points to
// more passes. Good readings with wires 1 and 2 low, and 4 and 6 high.
TEST(ReportText, ADiagnosisThatNamesNoFaultNamesItsWires) {
    // The good bytes with bits 1 and 2 cleared and bits 4 and 6 set: 0x26 becomes 0x70 and 0xFF
    // becomes 0xF9. So two wires read low and two read high, and each pair reads alike.
    constexpr digital::Readings kTwoPairs = {0x50, 0x59, 0xD1, 0x70, 0x78, 0xD0, 0xF9};
    const struct {
        const char *name;
        report::Report (*make)();
        digital::Readings read;
        unsigned ignored;
        int passes;
        bool cycles;
        const char *sentence;
    } cases[] = {
        {"unexplained, one pass", unexplained, kReadAToB, 0, 1, false,
         "Wires 1 and 4 read what no set of faults the diagnosis tries explains. One pass read "
         "this: --repeat or watch shows whether it changes."},
        {"unexplained, three passes", unexplained, kReadAToB, 0, 3, false,
         "Wires 1 and 4 read what no set of faults the diagnosis tries explains."},
        {"unexplained, one watch cycle", unexplained, kReadAToB, 0, 1, true,
         "Wires 1 and 4 read what no set of faults the diagnosis tries explains."},
        {"unexplained, wire 4 left out as changing", unexplained, kReadAToB, 1U << 4U, 2, false,
         "Wire 1 reads what no set of faults the diagnosis tries explains."},
        {"unexplained, two pairs alike", unexplained, kTwoPairs, 0, 2, false,
         "Wires 1, 2, 4 and 6 read what no set of faults the diagnosis tries explains; wires 1 "
         "and 2 read alike, and wires 4 and 6."},
        {"ambiguous, two pairs alike", ambiguous, kTwoPairs, 0, 1, false,
         "The readings of wires 1, 2, 4 and 6 fit any of 2 explanations, and cannot tell which "
         "is on the board; wires 1 and 2 read alike, and wires 4 and 6."},
        {"ambiguous, a pair left out", ambiguous, kTwoPairs, 0x50, 1, false,
         "The readings of wires 1 and 2 fit any of 2 explanations, and cannot tell which is on "
         "the board; wires 1 and 2 read alike."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        report::Report r = c.make();
        report::CheckResult &d = r.checks[0];
        // Both directions get the same bytes, so a wire goes wrong both ways. The builder's own
        // readings are replaced.
        d.diagnosis.aToB = c.read;
        d.diagnosis.bToA = c.read;
        d.diagnosis.ignoredWires = c.ignored;
        d.passes = c.passes;
        // The fault and its check both keep a number of passes, and the two have to agree as they
        // would after a real run.
        d.faults[0].passes = c.passes;
        d.cycles = c.cycles;
        report::Fault &f = d.faults[0];
        // The sentence is written alone here, to compare it without the report around it. The
        // length ends it, as the buffer is compared by its bytes.
        report_format::Text sentence;
        sentences::faultSentence(sentence, f, d, r.toleranceMv);
        EXPECT_EQ(std::string(sentence.bytes.data(), sentence.length), c.sentence);
        // CI's one line says the same.
        r.repeat = c.passes;
        r.passes = c.passes;
        const std::string xml = junitOf(r);
        EXPECT_NE(xml.find(std::string("<failure type=\"fault\" message=\"") + c.sentence + "\">"),
                  std::string::npos)
            << xml;
    }
}

// What the readings leave of a fault, in the JSON: the wires whose driver
// may win a short, and what port A read beside a port B held.
TEST(ReportJson, WritesAShortsWinnersAndAHeldPortsOtherPattern) {
    report::Report r = makeReport();
    report::CheckResult &d = addCheck(r, Check::Digital, Verdict::Fault, 36);
    report::Fault &shortFault = addWiring(d, WireKind::Short, Direction::Both, {2, 5});
    // The joined wires follow one of them. The mask of winners has bit 5 set, so the driver of
    // wire 5 decides and the JSON lists [5].
    shortFault.wiring.settle = digital::kSettleWire;
    shortFault.wiring.winners = 1U << 5U;
    // Names no wires, as the fault is one of the whole port. The JSON must then have an empty list
    // and not leave the member out.
    report::Fault &held = addWiring(d, WireKind::PortHeld, Direction::Both, {});
    held.wiring.pattern = 0x55;
    // The two patterns are written in decimal: 0x55 is 85 and 0x0F is 15.
    held.wiring.otherPattern = 0x0F;
    // Without causes the list is written empty. Other kinds of fault leave it out, as the short
    // above does.
    held.wiring.causes = 0;
    const std::string json = jsonOf(r);
    expectOneJsonDocument(json);
    EXPECT_NE(json.find("\"kind\": \"short\", \"wires\": [2, 5], \"direction\": \"both\", "
                        "\"settle\": [\"wire\"], \"winners\": [5], "),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"kind\": \"port-held\", \"wires\": [], \"direction\": \"both\", "
                        "\"causes\": [], \"pattern\": 85, \"other_pattern\": 15, "),
              std::string::npos)
        << json;
}

// An unexplained result's wires are those that read wrong, without a wire
// left out as intermittent.
TEST(ReportJson, AnUnexplainedResultsWiresLeaveOutTheChangingOnes) {
    report::Report r = unexplained();
    const std::string all = jsonOf(r);
    EXPECT_NE(all.find("\"kind\": \"unexplained\", \"wires\": [1, 4], "), std::string::npos) << all;
    // The readings do not change between the two halves, so the list of wires gets shorter through
    // this bit alone.
    r.checks[0].diagnosis.ignoredWires = 1U << 4U;
    const std::string left = jsonOf(r);
    EXPECT_NE(left.find("\"kind\": \"unexplained\", \"wires\": [1], "), std::string::npos) << left;
}

// A wire read wrong one way only is told too, its other way said right.
TEST(ReportText, TellsAWireReadWrongOneWayOnly) {
    // The wrong byte goes into one direction at a time. Place 5 holds pattern 6, as the sentences
    // count from 1, and 0xC8 differs from 0xC0 in bit 3.
    for (const bool aDrives : {true, false}) {
        SCOPED_TRACE(aDrives ? "wrong when A drives" : "wrong when B drives");
        digital::Diagnosis d;
        d.outcome = digital::Outcome::Unexplained;
        d.aToB = digital::goodReadings();
        d.bToA = digital::goodReadings();
        (aDrives ? d.aToB : d.bToA)[5] = 0xC8;  // 0xC0 with wire 3 high
        report_format::Text line;
        // The return tells whether the wire read anything wrong, and the text is worth comparing
        // only then.
        ASSERT_TRUE(sentences::misreadSentence(line, d, 3));
        EXPECT_EQ(std::string(line.bytes.data(), line.length),
                  aDrives ? "Wire 3: line B3 reads high when port A drives pattern 6 (0xC0); line "
                            "A3 reads right when port B drives."
                          : "Wire 3: line B3 reads right when port A drives; line A3 reads high "
                            "when port B drives pattern 6 (0xC0).");
        report_format::Text none;
        // A wire that read right both ways yields no sentence, so a caller can go over the eight
        // wires and keep those that answer true.
        EXPECT_FALSE(sentences::misreadSentence(none, d, 2)) << "wire 2 read right";
    }
}

// A port that reads one pattern whatever the other drives: both causes,
// joined.
TEST(ReportText, APortReadingOnePatternNamesBothCausesJoined) {
    // Filled in without a report, since the sentence needs the wiring alone. Its wires are listed
    // straight, one for each line of the port.
    digital::Fault f;
    f.kind = digital::Kind::PortConstant;
    f.direction = Direction::AToB;
    f.pattern = 0x00;
    // Either cause explains it: A drives nothing, or B does not read. The sentence adds that their
    // inputs stay low because the pattern is 0x00.
    f.causes = digital::kOutputDead | digital::kInputDead;
    f.wireCount = 8;
    for (int n = 0; n < 8; ++n) {
        f.wires[static_cast<std::size_t>(n)] = n;
        f.to[static_cast<std::size_t>(n)] = n;
    }
    report_format::Text text;
    sentences::wiringSentence(text, f);
    EXPECT_EQ(std::string(text.bytes.data(), text.length),
              "Port B reads 0x00 whatever port A drives, and port A reads port B right: port A "
              "drives none of its lines, or port B's lines do not read (their inputs stay low).");
}

// A check in error after passes that found faults: JUnit's error keeps
// what those passes found, beneath the failed call.
TEST(ReportJunit, AnErrorKeepsTheEarlierPassesSentences) {
    report::Report r = makeReport("/path/to/libcbw32.so", true, 3);
    report::CheckResult &d = addCheck(r, Check::Digital, Verdict::Error, 80);
    // addCheck() takes an error to have struck in the first pass. Here two passes were finished,
    // and they found the short.
    d.passes = 2;
    d.status = 1002;
    // Names the call that failed, a digital read of port B on board 0. The message then tells the
    // call along with its status.
    d.failedCall = {report::Operation::DIn, 0, 'B', 0};
    addWiring(d, WireKind::Short, Direction::Both, {2, 5}).passes = 2;
    r.result = Verdict::Error;
    const std::string xml = junitOf(r);
    // The attribute holds the failed call alone, as CI shows it on one line. The element's text
    // repeats it and adds the earlier sentence below.
    EXPECT_NE(xml.find("<error type=\"library-error\" message=\"cbDIn(board 0, port B) returned "
                       "1002 (SIM_NO_BOARD)\">cbDIn(board 0, port B) returned 1002 "
                       "(SIM_NO_BOARD).\nWires 2 and 5 are shorted together.</error>"),
              std::string::npos)
        << xml;
}

// A one-way fault sharing its wire, and a port that reads nothing but one
// pattern, each with one cause: the sentence starts with a capital.
TEST(ReportText, ASentenceOfOneCauseStartsAsASentence) {
    digital::Fault oneWay;
    oneWay.kind = digital::Kind::StuckLow;
    oneWay.direction = digital::Direction::AToB;
    oneWay.wireCount = 1;
    oneWay.wires[0] = 4;
    oneWay.to[0] = 4;
    // Two causes joined by "or". As the wire is shared, the sentence leaves out what it reads and
    // begins with the first cause, which must get the capital.
    oneWay.causes = digital::kOutputDead | digital::kInputDead;
    oneWay.shared = true;
    digital::Fault port;
    port.kind = digital::Kind::PortConstant;
    port.direction = digital::Direction::AToB;
    port.wireCount = 8;
    port.pattern = 0xA5;
    // One cause, after a colon, so here it begins in small letters. The inputs stay at neither low
    // nor high, and the sentence gives the pattern.
    port.causes = digital::kInputDead;
    const struct {
        digital::Fault fault;
        const char *sentence;
    } cases[] = {
        {oneWay, "Line A4 does not drive, or line B4 does not read (its input stays low)."},
        {port,
         "Port B reads 0xA5 whatever port A drives, and port A reads port B right: port B's "
         "lines do not read (their inputs stay at 0xA5)."},
    };
    for (const auto &c : cases) {
        report_format::Text text;
        sentences::wiringSentence(text, c.fault);
        EXPECT_EQ(std::string(text.bytes.data(), text.length), c.sentence);
    }
}

// On a crossed cable a one-way fault's two lines are on different wires'
// numbers: wire 1 runs from A1 to B6. The sentence and the JSON name each
// port's own line.
TEST(ReportText, AOneWayFaultOnACrossedWireNamesTheLineAtEachEnd) {
    // The direction tells which end drives. From A to B, A1 drives and B6 reads, and from B to A
    // it is the other way round. A dead output is named by the end that drives, a dead input by
    // the end that reads.
    const struct {
        WireKind kind;
        Direction direction;
        const char *sentence;
        const char *json;  // the fault's fields after its direction
    } cases[] = {
        {WireKind::StuckLow, Direction::AToB,
         "Wire 1 reads low when port A drives it, and right when port B drives: line A1 does not "
         "drive, or line B6 does not read (its input stays low).",
         "\"causes\": [\"output-dead\", \"input-dead\"], "},
        {WireKind::StuckHigh, Direction::BToA,
         "Wire 1 reads high when port B drives it, and right when port A drives: line B6 does not "
         "drive, or line A1 does not read (its input stays high).",
         "\"causes\": [\"output-dead\", \"input-dead\"], "},
        {WireKind::NoDrive, Direction::AToB,
         "Line A1 does not drive (its output stage is dead): when port A drives, B6 reads what an "
         "undriven input reads.",
         "\"line\": \"A1\", "},
        {WireKind::NoDrive, Direction::BToA,
         "Line B6 does not drive (its output stage is dead): when port B drives, A1 reads what an "
         "undriven input reads.",
         "\"line\": \"B6\", "},
        {WireKind::ReadsLow, Direction::AToB, "Line B6 does not read: its input stays low.",
         "\"line\": \"B6\", "},
        {WireKind::ReadsHigh, Direction::BToA, "Line A1 does not read: its input stays high.",
         "\"line\": \"A1\", "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sentence);
        report::Report r = makeReport();
        // Wire 1 with far end 6, given without the second half of the swap, as the sentence of
        // this fault does not need it.
        report::Fault &f = addWiring(addCheck(r, Check::Digital, Verdict::Fault, 40), c.kind,
                                     c.direction, {1}, {6});
        report_format::Text text;
        sentences::wiringSentence(text, f.wiring);
        EXPECT_EQ(std::string(text.bytes.data(), text.length), c.sentence);
        const std::string json = jsonOf(r);
        // A fault with one certain line has "line" and no list of causes. One that leaves two
        // lines open has the causes.
        EXPECT_NE(
            json.find(std::string("\"direction\": \"") +
                      (c.direction == Direction::AToB ? "a-to-b" : "b-to-a") + "\", " + c.json),
            std::string::npos)
            << json;
    }
}

// A real driver library's codes are its own: no simulated board's name.
TEST(ReportJson, ARealBoardsStatusIsANumberAlone) {
    report::Report r = makeReport("/usr/lib/libcbw32.so", false);
    // The same number has a name on the simulated board. Here the flag is off, so the name must
    // not be borrowed.
    addCheck(r, Check::Digital, Verdict::Error, 3).status = 1002;
    r.result = Verdict::Error;
    const std::string json = jsonOf(r);
    EXPECT_NE(json.find("\"status\": 1002, "), std::string::npos) << json;
    EXPECT_EQ(json.find("status_name"), std::string::npos) << json;
    EXPECT_EQ(textOf(r).find("SIM_"), std::string::npos) << textOf(r);
}

TEST(ReportJson, CountsEveryPassWhoseReadingsWereNotKept) {
    report::Report r = makeReport();
    // A check can pass while the readings of one pass were not kept. The JSON tells how many, so
    // that the list of readings is not taken for complete.
    addCheck(r, Check::Digital, Verdict::Pass, 40).passesNotKept = 1;
    const std::string json = jsonOf(r);
    EXPECT_NE(json.find(", \"readings_not_kept\": 1, \"undriven\": \"unknown\"}"),
              std::string::npos)
        << json;
}

// XML has no way to carry most control characters, nor U+FFFE and U+FFFF,
// nor bytes that are no UTF-8: they become the text \xNN; the specials
// become entities, tab and line ends references that an attribute keeps.
TEST(ReportJunit, EscapesWhatXmlCannotCarry) {
    // The last three bytes are U+FFFD, which XML allows and which must stay, next to U+FFFE, which
    // it does not. DEL is allowed as well and goes through raw.
    const report::Report r = makeReport("/a<&\"'>\t\n\r\x01\x1f\x7f\xff\xef\xbf\xbe\xef\xbf\xbd");
    const std::string xml = junitOf(r);
    EXPECT_NE(xml.find("<property name=\"library\" value=\"/a&lt;&amp;&quot;&apos;&gt;&#9;&#10;"
                       "&#13;\\x01\\x1F\x7f\\xFF\\xEF\\xBF\\xBE\xef\xbf\xbd\"/>"),
              std::string::npos)
        << xml;
}

// --- A guide's records -----------------------------------------------------

// The steps of guideReport(false), as the JSON has them.
constexpr const char *kGuideSteps =
    "\"guide\": [{\"step\": \"cable_off\", \"port\": null, \"driven\": null, \"line\": null, "
    "\"answer\": null, \"read_a\": 0, \"read_b\": 8, \"left\": 2}, "
    "{\"step\": \"meter\", \"port\": \"A\", \"driven\": 8, \"line\": \"A3\", "
    "\"answer\": \"skipped\", \"read_a\": null, \"read_b\": null, \"left\": 2}, "
    "{\"step\": \"meter\", \"port\": \"B\", \"driven\": 247, \"line\": \"B3\", "
    "\"answer\": \"low\", \"read_a\": null, \"read_b\": null, \"left\": 1}, "
    "{\"step\": \"cable_back\", \"port\": null, \"driven\": null, \"line\": null, "
    "\"answer\": null, \"read_a\": null, \"read_b\": null, \"left\": 1}], ";

// The mode where watch and station write theirs, the check's final
// diagnosis, then every step with each member, null where it does not apply.
TEST(ReportJson, AGuidesRecordHasItsModeAndEveryStep) {
    // The report comes from the guide's fixture, which the steps above spell out. Comparing it
    // whole also holds the steps to their place after the checks.
    const std::string document = jsonOf(guideReport(false));
    expectOneJsonDocument(document);
    EXPECT_EQ(document,
              std::string("{\"format\": 3, \"version\": \"1.0.0\", \"started\": "
                          "\"2026-09-10T12:34:56Z\", \"serial\": \"SN-7\", \"station\": "
                          "\"bench-1\", \"operator\": null, \"board\": 0, \"library\": "
                          "\"/path/to/libcbw32.so\", \"simulated\": true, \"repeat\": 1, "
                          "\"mode\": \"guide\", \"passes\": 1, \"result\": \"fault\", "
                          "\"duration_s\": 0.123456, \"checks\": [{\"name\": \"digital\", "
                          "\"result\": \"fault\", \"calls\": 40, \"duration_s\": 0.040500, "
                          "\"faults\": [{\"kind\": \"stuck-low\", \"wires\": [3], \"direction\": "
                          "\"both\", \"causes\": [\"line-a-stuck\"], \"passes\": 1, \"text\": "
                          "\"Wire 3 reads low whatever is driven, in both directions: line A3 is "
                          "stuck low.\"}], \"readings\": [], \"undriven\": \"unknown\"}], ") +
                  kGuideSteps + "\"guide_contradicted\": false}\n");
}

TEST(ReportJson, AGuideAnAnswerContradictedSaysSo) {
    const std::string document = jsonOf(guideReport(true));
    expectOneJsonDocument(document);
    // The last step is the one whose answer fitted nothing. The number of explanations left stays
    // at 2, as such an answer rules none out.
    const std::string end =
        "\"guide\": [{\"step\": \"cable_off\", \"port\": null, \"driven\": null, \"line\": null, "
        "\"answer\": null, \"read_a\": 0, \"read_b\": 8, \"left\": 2}, {\"step\": \"meter\", "
        "\"port\": \"A\", \"driven\": 8, \"line\": \"A3\", \"answer\": \"high\", \"read_a\": "
        "null, \"read_b\": null, \"left\": 2}], \"guide_contradicted\": true}\n";
    // Guards the subtraction below, which would wrap on a document shorter than its expected end.
    ASSERT_GE(document.size(), end.size());
    EXPECT_EQ(document.substr(document.size() - end.size()), end) << document;
}

// Whatever a step holds, each member is its value or null, and the list
// ends at the steps' room.
TEST(ReportJson, AGuidesStepOutOfRangeIsNullAndTheStepsEndAtTheirRoom) {
    report::Report r = guideReport(false);
    r.guideCount = 1;
    // Each value is just outside its range: there are ports 0 and 1, a byte ends at 255, and the
    // two ports have 16 lines, numbered from 0. The number of explanations left has no null.
    r.guideSteps[0] = {.step = report::GuideStepKind::Meter,
                       .port = 2,
                       .driven = 256,
                       .terminal = 16,
                       .answer = report::GuideAnswer::None,
                       .readA = -1,
                       .readB = 0x100,
                       .left = 3};
    std::string document = jsonOf(r);
    expectOneJsonDocument(document);
    EXPECT_NE(document.find("\"guide\": [{\"step\": \"meter\", \"port\": null, \"driven\": null, "
                            "\"line\": null, \"answer\": null, \"read_a\": null, \"read_b\": "
                            "null, \"left\": 3}], \"guide_contradicted\": false}\n"),
              std::string::npos)
        << document;
    const std::string step = "{\"step\": \"cable_back\", ";
    // The slots are filled to the last, so a writer that went by a wrong count would still show
    // real steps and could be counted.
    for (auto &entry : r.guideSteps) {
        entry = {.step = report::GuideStepKind::CableBack,
                 .port = -1,
                 .driven = -1,
                 .terminal = -1,
                 .answer = report::GuideAnswer::None,
                 .readA = -1,
                 .readB = -1,
                 .left = 1};
    }
    // A negative count and zero write no step, and one beyond the room stops at the 64 slots there
    // are.
    for (const int count : {-1, 0, 1000}) {
        SCOPED_TRACE(count);
        r.guideCount = count;
        document = jsonOf(r);
        expectOneJsonDocument(document);
        std::size_t steps = 0;
        for (std::size_t at = document.find(step); at != std::string::npos;
             at = document.find(step, at + 1)) {
            ++steps;
        }
        EXPECT_EQ(steps, count > 0 ? 64U : 0U);
    }
}

// Nothing of a guide in any other record.
TEST(ReportRecords, OnlyAGuidesRecordsTellOfAGuide) {
    report::Report watched = makeReport();
    watched.watch = true;
    watched.cycles = 3;
    addCheck(watched, Check::Digital, Verdict::Pass, 40);
    report::Report station = makeReport();
    station.attempt = 2;
    addCheck(station, Check::Digital, Verdict::Pass, 40);
    // A passed and a faulty run, a watch and a station's attempt. The loops put each through the
    // four writers.
    for (const report::Report &r : {allPass(), stuckWires(), watched, station}) {
        for (const std::string &form : {jsonOf(r), textOf(r), written(report::writeJunit, r),
                                        written(report::writeHtml, r)}) {
            // Both spellings, since the text and the HTML start the word with a capital where the
            // JSON has a key.
            EXPECT_EQ(form.find("guide"), std::string::npos) << form;
            EXPECT_EQ(form.find("Guide"), std::string::npos) << form;
        }
    }
}

TEST(ReportText, AGuidesStepsFollowItsCheckInSentences) {
    const struct {
        const char *name;
        bool contradicted;
        const char *end;
    } cases[] = {
        {"to one cause", false,
         "digital: FAULT, 40 calls in 40.5 ms\n"
         "  Wire 3 reads low whatever is driven, in both directions: line A3 is stuck low.\n"
         "Guide:\n"
         "  1. cable off: A read 0x00, B read 0x08; 2 explanations left\n"
         "  2. A drove 0x08, A3 not measured (skipped); 2 explanations left\n"
         "  3. B drove 0xF7, B3 measured: low; 1 explanation left\n"
         "  4. cable back; 1 explanation left\n"
         "result: FAULT in 123.5 ms\n"},
        {"an answer that fits nothing", true,
         "digital: FAULT, 40 calls in 40.5 ms\n"
         "  Wire 3 reads low whatever is driven, in both directions: line A3 is stuck low, or "
         "wire 3 is open (on inputs that read low when undriven).\n"
         "Guide:\n"
         "  1. cable off: A read 0x00, B read 0x08; 2 explanations left\n"
         "  2. A drove 0x08, A3 measured: high; 2 explanations left\n"
         "  that reading fits none of the explanations left: check the meter's ground and the "
         "line\n"
         "result: FAULT in 123.5 ms\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = textOf(guideReport(c.contradicted));
        const std::string end = c.end;
        ASSERT_GE(text.size(), end.size()) << text;
        // The end of the text is compared, from the digital check on. So the steps must stand
        // between the check and the result, with nothing else there.
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
    }
}

// A good board: the check, and no step needed.
report::Report guideWithoutSteps() {
    report::Report r = makeReport();
    // The flag alone makes it a guide. The count of steps stays at zero, which the records have to
    // tell from a run that was no guide.
    r.guide = true;
    addCheck(r, Check::Digital, Verdict::Pass, 40);
    return r;
}

TEST(ReportRecords, AGuideWithoutStepsSaysSo) {
    const report::Report r = guideWithoutSteps();
    EXPECT_NE(textOf(r).find("digital: PASS, 40 calls in 40.5 ms\nGuide: no step taken\nresult: "
                             "PASS in 123.5 ms\n"),
              std::string::npos)
        << textOf(r);
    // The list of steps is there and empty. Leaving it out would make the record look like one of
    // another mode.
    EXPECT_NE(jsonOf(r).find("\"checks\": [{\"name\": \"digital\", \"result\": \"pass\", "
                             "\"calls\": 40, \"duration_s\": 0.040500, \"faults\": [], "
                             "\"readings\": [], \"undriven\": \"unknown\"}], \"guide\": [], "
                             "\"guide_contradicted\": false}\n"),
              std::string::npos)
        << jsonOf(r);
    const std::string xml = junitOf(r);
    EXPECT_NE(xml.find("<testcase name=\"digital\" classname=\"board-check\" time=\"0.040500\"/>"),
              std::string::npos)
        << xml;
    // Without steps there is no output to show, and the testcase closes itself as in an ordinary
    // run.
    EXPECT_EQ(xml.find("system-out"), std::string::npos) << xml;
    const std::string html = htmlOf(r);
    EXPECT_EQ(shownText(elementWith(html, "id=\"guide\"")), "\nguide: 0 steps\nNo step taken.\n")
        << html;
}

// The steps in the digital testcase's output, as CI shows a testcase's,
// after its failure; a contradicted guide's last line says so.
TEST(ReportJunit, AGuidesStepsAreTheDigitalTestcasesOutput) {
    const std::string xml = junitOf(guideReport(false));
    // The line ends are written as &#10;. The output comes after the failure, within the same
    // testcase.
    EXPECT_NE(xml.find("line A3 is stuck low.</failure>\n"
                       "      <system-out>Guide:&#10;"
                       "1. cable off: A read 0x00, B read 0x08; 2 explanations left&#10;"
                       "2. A drove 0x08, A3 not measured (skipped); 2 explanations left&#10;"
                       "3. B drove 0xF7, B3 measured: low; 1 explanation left&#10;"
                       "4. cable back; 1 explanation left&#10;</system-out>\n    </testcase>\n"),
              std::string::npos)
        << xml;
    const std::string contradicted = junitOf(guideReport(true));
    EXPECT_NE(contradicted.find("2. A drove 0x08, A3 measured: high; 2 explanations left&#10;"
                                "that reading fits none of the explanations left: check the "
                                "meter&apos;s ground and the line&#10;</system-out>"),
              std::string::npos)
        << contradicted;
    // A guide on a good board that a step still took: the output alone.
    report::Report passed = guideReport(false);
    // The steps are kept and the fault is taken away. The failure element goes with it, and the
    // output must stay.
    passed.checks[0].verdict = Verdict::Pass;
    passed.checks[0].faultCount = 0;
    passed.result = Verdict::Pass;
    const std::string good = junitOf(passed);
    EXPECT_NE(good.find("time=\"0.040500\">\n      <system-out>Guide:&#10;1. cable off"),
              std::string::npos)
        << good;
    EXPECT_NE(good.find("failures=\"0\" errors=\"0\" skipped=\"0\""), std::string::npos) << good;
}

// A table of the steps after the check, a row a step, and a contradicted
// guide's sentence.
TEST(ReportHtml, AGuidesStepsAreATableAfterTheCheck) {
    const std::string html = htmlOf(guideReport(false));
    const std::size_t check = html.find("<section class=\"check\" id=\"check-digital\"");
    const std::size_t steps = html.find("<section class=\"guide\" id=\"guide\"");
    // Asserted, because the order is compared below and a missing section would be at npos.
    ASSERT_NE(steps, std::string::npos) << html;
    EXPECT_LT(check, steps);
    // The line to sign comes last, so that the signature covers the steps as well.
    EXPECT_LT(steps, html.find("id=\"signature\""));
    const std::string section = elementWith(html, "id=\"guide\"");
    EXPECT_EQ(attributeOf(section, "data-contradicted"), "false");
    // The sentence's element is missing when nothing contradicted, and not merely empty.
    EXPECT_EQ(elementWith(section, "guide-contradicted"), "");
    const std::string table = elementWith(section, "id=\"guide-steps\"");
    const char *rows[] = {
        ("<tr data-step=\"cable_off\"><td>1</td><td>cable off</td><td class=\"bits\"></td>"
         "<td></td><td></td><td class=\"bits\">0x00</td><td class=\"bits\">0x08</td>"
         "<td>2</td></tr>"),
        ("<tr data-step=\"meter\"><td>2</td><td>meter reading</td><td class=\"bits\">A 0x08</td>"
         "<td>A3</td><td class=\"skipped\">skipped</td><td class=\"bits\"></td>"
         "<td class=\"bits\"></td><td>2</td></tr>"),
        ("<tr data-step=\"meter\"><td>3</td><td>meter reading</td><td class=\"bits\">B 0xF7</td>"
         "<td>B3</td><td>low</td><td class=\"bits\"></td><td class=\"bits\"></td>"
         "<td>1</td></tr>"),
        ("<tr data-step=\"cable_back\"><td>4</td><td>cable back</td><td class=\"bits\"></td>"
         "<td></td><td></td><td class=\"bits\"></td><td class=\"bits\"></td><td>1</td></tr>"),
    };
    std::size_t at = 0;
    // Each search starts where the row before was found, so the rows must come in the order of the
    // steps.
    for (const char *row : rows) {
        const std::size_t found = table.find(row, at);
        EXPECT_NE(found, std::string::npos) << row << " in " << table;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 6) << table;  // heading, 4 steps
    EXPECT_NE(section.find("<h2>guide: 4 steps</h2>"), std::string::npos) << section;

    const std::string contradicted = elementWith(htmlOf(guideReport(true)), "id=\"guide\"");
    EXPECT_EQ(attributeOf(contradicted, "data-contradicted"), "true");
    // shownText() leaves entities alone, hence the &apos; in the expected words.
    EXPECT_EQ(shownText(elementWith(contradicted, "id=\"guide-contradicted\"")),
              "that reading fits none of the explanations left: check the meter&apos;s ground "
              "and the line");
}

// A guide stopped by Ctrl-C at a question: the stop counts its steps, as
// the guide's single pass says nothing.
TEST(ReportRecords, AGuideStoppedSaysAfterHowManyOfItsSteps) {
    report::Report r = guideReport(false);
    r.stopped = true;
    r.stoppedBy = "SIGINT";
    // One step, for the singular. The three further down test the plural, in the JUnit form.
    r.guideCount = 1;
    EXPECT_NE(textOf(r).find("\nstopped by SIGINT after the digital check and 1 step of the "
                             "guide\nresult: FAULT in "),
              std::string::npos)
        << textOf(r);
    r.guideCount = 3;
    EXPECT_NE(junitOf(r).find(">stopped by SIGINT after the digital check and 3 steps of the "
                              "guide</error>"),
              std::string::npos)
        << junitOf(r);
    // Without a finished check there is no "after the digital check" to say, so the message falls
    // back to counting passes.
    r.passes = 0;  // stopped during the check itself
    EXPECT_NE(textOf(r).find("\nstopped by SIGINT after 0 of 1 passes\n"), std::string::npos)
        << textOf(r);
}

// Wires 1 and 2 read low and 5 and 6 high, both ways, B3 high when A
// drives, inputs low undriven: two groups of three explanations each, and a
// fault every explanation has between them, judged from the readings.
report::Report twoGroups() {
    report::Report r = makeReport();
    report::CheckResult &check = addCheck(r, Check::Digital, Verdict::Fault, 40);
    // Replaces the check just added by one in the judge's starting state, so the values from
    // addCheck() are gone and the calls are set again.
    check = judge::start(Check::Digital);
    check.calls = 40;
    digital::Readings bToA = digital::goodReadings();
    for (std::uint8_t &byte : bToA) {
        // Clears bits 1 and 2 and sets bits 5 and 6: 0x4B becomes 0x69. This is what port A reads
        // in both the shared faults' terms, and B's readings start from it.
        byte = static_cast<std::uint8_t>((byte & ~0x06U) | 0x60U);
    }
    digital::Readings aToB = bToA;
    for (std::uint8_t &byte : aToB) {
        // Bit 3 is raised in what B reads and left alone in what A reads, so wire 3 goes wrong in
        // one direction only.
        byte = static_cast<std::uint8_t>(byte | 0x08U);
    }
    // Undriven, the faulty lines keep their levels and the others read low: 0x60 on A, and 0x68 on
    // B with B3 added. The reads after a low drive are the same, so the inputs do not look as if
    // they float.
    judge::addDigitalPass(check, aToB, bToA, {.a = 0x60, .b = 0x68, .lowA = 0x60, .lowB = 0x68});
    // Turns what the pass recorded into faults and a verdict. The other builders write these by
    // hand.
    judge::conclude(r);
    return r;
}

TEST(ReportForms, EachAmbiguousGroupIsItsOwnResultOnItsOwnWires) {
    const report::Report r = twoGroups();
    // Two ambiguous groups and the certain fault on wire 3. Asserted, as the rest of the test
    // looks for each in its place.
    ASSERT_EQ(r.checks[0].faultCount, 3);
    const std::string json = jsonOf(r);
    expectOneJsonDocument(json);
    std::size_t from = 0;
    // In the order of the wires, so the certain fault comes between the groups. The last sentence
    // of a choice closes the first list before the group's own sentence.
    for (const char *part : {
             R"({"kind": "ambiguous", "wires": [1, 2], "alternatives": [[)",
             R"("text": "Line A2 or B2 is stuck low."}]], "passes": 1, )"
             R"("text": "The readings of wires 1 and 2 fit any of 3 explanations, and cannot tell )"
             R"(which is on the board; wires 1 and 2 read alike."})",
             R"({"kind": "reads-high", "wires": [3], "direction": "a-to-b", )",
             R"({"kind": "ambiguous", "wires": [5, 6], "alternatives": [[)",
             R"("text": "The readings of wires 5 and 6 fit any of 3 explanations, and cannot tell )"
             R"(which is on the board; wires 5 and 6 read alike."}])",
         }) {
        const std::size_t at = json.find(part, from);
        EXPECT_NE(at, std::string::npos) << part << "\nin\n" << json;
        from = at == std::string::npos ? from : at + std::strlen(part);
    }
    EXPECT_EQ(json.find("more_alternatives"), std::string::npos) << json;
    // A group's choices name its own wires only.
    const std::size_t second = json.find(R"("wires": [5, 6], "alternatives")");
    ASSERT_NE(second, std::string::npos);
    const std::string firstGroup = json.substr(0, second);
    EXPECT_EQ(firstGroup.find("Wire 5"), std::string::npos) << firstGroup;
    EXPECT_EQ(json.find("Wire 2", second), std::string::npos) << json;

    // Each wire is labelled by its own result.
    const std::string text = textOf(r);
    // Wires 1 and 6 point to their explanations, while wire 3 has a certain fault and says so,
    // with its second column right.
    for (const char *row : {"A1 ---------------- B1  0000000  0000000  see the explanations\n",
                            "A3 ---------------- B3  1111111  right    B3 reads high\n",
                            "A6 ---------------- B6  1111111  1111111  see the explanations\n"}) {
        EXPECT_NE(text.find(row), std::string::npos) << row << "in\n" << text;
    }
    // Under each group's sentence its own three choices, in the text and
    // in the HTML, none on the other group's wires.
    const auto between = [](const std::string &s, const std::string &start, const std::string &end,
                            std::size_t after) {
        const std::size_t first = s.find(start, after);
        const std::size_t last = first == std::string::npos ? first : s.find(end, first);
        // A missing start or end gives an empty string. The search for choice 3 below fails on
        // that, so the tests for absence cannot pass on nothing.
        return last == std::string::npos ? std::string() : s.substr(first, last - first);
    };
    for (const auto &[list, other] :
         {std::pair{between(text, "The readings of wires 1 and 2", "Line B3 does not read", 0),
                    "A5"},
          std::pair{between(text, "The readings of wires 5 and 6", "Undriven inputs", 0), "A1"}}) {
        // Exactly three choices: the third is there and no fourth follows.
        EXPECT_NE(list.find("    3. "), std::string::npos) << list;
        EXPECT_EQ(list.find("    4. "), std::string::npos) << list;
        EXPECT_EQ(list.find(other), std::string::npos) << list;
    }
    const std::string html = htmlOf(r);
    const std::string start = R"(<ol class="explanations">)";
    const std::size_t firstList = html.find(start);
    const std::size_t secondList = html.find(start, firstList + 1);
    // Two lists are needed for the loop, which starts a search at each of them.
    ASSERT_NE(secondList, std::string::npos) << html;
    for (const auto &[at, other] : {std::pair{firstList, "A5"}, std::pair{secondList, "A1"}}) {
        const std::string list = between(html, start, "</ol>", at);
        std::size_t items = 0;
        for (std::size_t i = list.find("<li>"); i != std::string::npos;
             i = list.find("<li>", i + 1)) {
            ++items;
        }
        EXPECT_EQ(items, 3U) << list;
        EXPECT_EQ(list.find(other), std::string::npos) << list;
    }
    // The ambiguous class of one group must not spread to the certain fault between the groups,
    // which is tested on wire 3.
    EXPECT_NE(elementWith(html, R"(id="wire-2")").find("ambiguous"), std::string::npos) << html;
    EXPECT_EQ(elementWith(html, R"(id="wire-3")").find("ambiguous"), std::string::npos) << html;
    EXPECT_NE(elementWith(html, R"(id="wire-5")").find("ambiguous"), std::string::npos) << html;
}

}  // namespace
