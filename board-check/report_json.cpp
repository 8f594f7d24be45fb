// The report for a program: one JSON document on one line, keys in a fixed
// order. Whatever the report holds, the document is valid JSON and valid
// UTF-8: strings are escaped, stray bytes replaced, and numbers written
// with a '.' and no exponent, or null when they are not finite.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "report_format.h"
#include "report_writers.h"
#include "sentences.h"

namespace report {

namespace {

using report_format::checkName;
using report_format::put;
using report_format::putChar;
using report_format::putLong;
using report_format::verdictName;
using report_format::wiringKindName;

const char *directionName(digital::Direction direction) {
    switch (direction) {
        case digital::Direction::Both:
            return "both";
        case digital::Direction::AToB:
            return "a-to-b";
        case digital::Direction::BToA:
            return "b-to-a";
    }
    // Reached only by a value outside the enum, which then still gives a valid string. The switch
    // has no default, so a compiler that checks switches over enums can point out a direction
    // added later.
    return "both";
}

void putString(std::FILE *out, const char *text, std::size_t length) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    putChar(out, '"');
    std::size_t i = 0;
    while (i < length) {
        const unsigned char byte = bytes[i];
        // Told how many bytes are left, so a sequence cut off at the end is refused, not read
        // past. E2 82 at the very end needs three bytes and has two: E2 gives 0, then 82 gives 0
        // as well, and two replacement marks come out.
        const std::size_t sequence = report_format::utf8SequenceLength(&bytes[i], length - i);
        if (sequence == 0) {
            put(out, "\\ufffd");
            ++i;
            continue;
        }
        if (sequence > 1) {
            static_cast<void>(std::fwrite(&bytes[i], 1, sequence, out));
        } else if (byte == '"' || byte == '\\') {
            putChar(out, '\\');
            putChar(out, static_cast<char>(byte));
        } else if (byte == '\n') {
            put(out, "\\n");
        } else if (byte == '\r') {
            put(out, "\\r");
        } else if (byte == '\t') {
            put(out, "\\t");
        } else if (byte < 0x20 || byte == 0x7F) {
            static_cast<void>(std::fprintf(out, "\\u%04x", static_cast<unsigned int>(byte)));
        } else {
            putChar(out, static_cast<char>(byte));
        }
        i += sequence;
    }
    putChar(out, '"');
}

// A string that may be empty, for null.
template <std::size_t Size>
void putOptional(std::FILE *out, const std::array<char, Size> &text) {
    // A full array need not hold a NUL: the search then ends at text.end() and the length is Size,
    // where strlen would run on.
    const auto *end = std::find(text.begin(), text.end(), '\0');
    const auto length = static_cast<std::size_t>(end - text.begin());
    if (length == 0) {
        put(out, "null");
    } else {
        putString(out, text.data(), length);
    }
}

// Writes no comma before the key. An object's first key must have none, so the separator is left
// to the caller; helpers that add to an object already begun, such as putNames and putText, write
// their own.
void putKey(std::FILE *out, const char *key) {
    putChar(out, '"');
    put(out, key);
    put(out, "\": ");
}

// The value goes out as it stands, so it must hold no quote, backslash or control character; text
// that might needs putString.
void putName(std::FILE *out, const char *key, const char *value) {
    putKey(out, key);
    putChar(out, '"');
    put(out, value);
    putChar(out, '"');
}

// With three decimals -0.29 is -0.290, and -0.0004 rounds to 0.000 with no minus. formatFixed
// refuses an infinity or NaN, for which JSON has no number, so null takes the place.
void putMv(std::FILE *out, double value) {
    report_format::Fixed text{};
    put(out, report_format::formatFixed(text, value, 3, false) ? text.data() : "null");
}

// Does not check count, which must not be above the array's size: callers clamp a count stored in
// a fault before they pass it. A count of 0 gives []. The cast to long lets one template serve
// arrays of different integer types.
template <typename Array>
void putInts(std::FILE *out, const Array &values, int count) {
    putChar(out, '[');
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            put(out, ", ");
        }
        putLong(out, static_cast<long>(values[static_cast<std::size_t>(i)]));
    }
    putChar(out, ']');
}

// Bit s as step s + 1: [3, 4, 5].
void putSteps(std::FILE *out, unsigned steps) {
    // Bits 2, 3 and 4, 0x1C, give the list above; no bit set gives []. Stopping at 32 keeps each
    // shift below the width of a 32-bit unsigned.
    putChar(out, '[');
    bool first = true;
    for (int step = 0; step < 32; ++step) {
        if (((steps >> static_cast<unsigned>(step)) & 1U) != 0) {
            put(out, first ? "" : ", ");
            putLong(out, step + 1);
            first = false;
        }
    }
    putChar(out, ']');
}

// Names for bits, in the order of their bits.
void putNames(std::FILE *out, const char *key, unsigned bits,
              std::initializer_list<const char *> names) {
    // The names must follow the bits exactly: the first is for bit 0, and a bit past the last name
    // is dropped without a sign. Bits 0x05 with low, high and wire give ["low", "wire"].
    put(out, ", ");
    putKey(out, key);
    putChar(out, '[');
    unsigned bit = 1;
    bool first = true;
    for (const char *name : names) {
        if ((bits & bit) != 0) {
            put(out, first ? "\"" : ", \"");
            put(out, name);
            putChar(out, '"');
            first = false;
        }
        bit <<= 1U;
    }
    putChar(out, ']');
}

// The line a one-way fault of one line is on: "A5", "B6".
void putLine(std::FILE *out, const digital::Fault &fault) {
    // Only for a one-way fault: any direction but AToB counts as B driving.
    const bool aDrives = fault.direction == digital::Direction::AToB;
    // A dead output is the driving port's line; a stuck input the reading port's.
    const bool onA = fault.kind == digital::Kind::NoDrive ? aDrives : !aDrives;
    put(out, ", ");
    putKey(out, "line");
    putChar(out, '"');
    putChar(out, onA ? 'A' : 'B');
    // wires holds the numbers on port A and to those on port B, so the array goes with the letter.
    // With A driving, NoDrive and wires[0] = 5 give "A5"; ReadsLow and to[0] = 6 give "B6".
    putLong(out, onA ? fault.wires[0] : fault.to[0]);
    putChar(out, '"');
}

// What the readings left of a fault's causes, and a whole port's pattern.
void putWiringEvidence(std::FILE *out, const digital::Fault &fault) {
    // Follows the direction that putWiring has just written, so each branch that adds keys begins
    // with a comma. The last three kinds add nothing.
    switch (fault.kind) {
        case digital::Kind::StuckLow:
        case digital::Kind::StuckHigh:
            putNames(out, "causes", fault.causes,
                     {"line-a-stuck", "line-b-stuck", "wire-open", "output-dead", "input-dead",
                      "no-cable"});
            break;
        case digital::Kind::Short:
            putNames(out, "settle", fault.settle, {"low", "high", "wire"});
            // The winners key is there only when settle names "wire", so a reader must take it as
            // optional. 0x06 gives [1, 2]: wires count from 0, unlike the steps in putSteps.
            if ((fault.settle & digital::kSettleWire) != 0) {
                put(out, ", ");
                putKey(out, "winners");
                putChar(out, '[');
                bool first = true;
                for (int n = 0; n < digital::kWires; ++n) {
                    if (((fault.winners >> static_cast<unsigned>(n)) & 1U) != 0) {
                        put(out, first ? "" : ", ");
                        putLong(out, n);
                        first = false;
                    }
                }
                putChar(out, ']');
            }
            break;
        case digital::Kind::NoDrive:
        case digital::Kind::ReadsLow:
        case digital::Kind::ReadsHigh:
            putLine(out, fault);
            break;
        case digital::Kind::NothingDriven:
        case digital::Kind::PortConstant:
        case digital::Kind::PortHeld:
            putNames(out, "causes", fault.causes,
                     {"line-a-stuck", "line-b-stuck", "wire-open", "output-dead", "input-dead",
                      "no-cable"});
            put(out, ", ");
            putKey(out, "pattern");
            putLong(out, fault.pattern);
            if (fault.kind == digital::Kind::PortHeld) {
                put(out, ", ");
                putKey(out, "other_pattern");
                putLong(out, fault.otherPattern);
            }
            break;
        case digital::Kind::Swap:
        case digital::Kind::Crossed:
        case digital::Kind::Open:
            break;
    }
}

void putWiring(std::FILE *out, const digital::Fault &fault) {
    // Held to 0..kWires before it becomes a loop limit, so that a wrong count does not lead past
    // the arrays. The other stored counts are clamped to their own limits in the same way.
    const int count = std::clamp(fault.wireCount, 0, digital::kWires);
    putName(out, "kind", wiringKindName(fault.kind));
    put(out, ", ");
    putKey(out, "wires");
    putInts(out, fault.wires, count);
    // Matched by position: to[i] belongs to wires[i]. The whole list is written for this kind
    // alone; putLine takes just its first entry.
    if (fault.kind == digital::Kind::Crossed) {
        put(out, ", ");
        putKey(out, "to");
        putInts(out, fault.to, count);
    }
    put(out, ", ");
    putName(out, "direction", directionName(fault.direction));
    putWiringEvidence(out, fault);
}

// A soak run's times of a fault.
void putSeen(std::FILE *out, const Fault &fault) {
    // Called for a soak run alone, and last, so these two keys close the fault's object.
    put(out, ", ");
    putName(out, "first_seen", report_format::formatUtc(fault.firstSeenMs, true).data());
    put(out, ", ");
    putName(out, "last_seen", report_format::formatUtc(fault.lastSeenMs, true).data());
}

// The sentence the text report shows for the fault.
void putText(std::FILE *out, const Fault &fault, const CheckResult &check, const Report &report) {
    report_format::Text text;
    // The sentence goes through putString, so a quote in it is escaped. putExplanation calls
    // wiringSentence instead, as it holds a digital::Fault and not the report's Fault.
    writeFaultSentence(text, fault, check, report);
    put(out, ", ");
    putKey(out, "text");
    putString(out, text.bytes.data(), text.length);
}

void putExplanation(std::FILE *out, const digital::Explanation &e) {
    // One array for each explanation, one object for each of its faults. These objects have no
    // passes key: that count belongs to the Fault around them, and putFault writes it once.
    putChar(out, '[');
    const int count = std::clamp(e.faultCount, 0, digital::kMaxExplanationFaults);
    for (int i = 0; i < count; ++i) {
        put(out, i == 0 ? "{" : ", {");
        const digital::Fault &fault = e.faults[static_cast<std::size_t>(i)];
        putWiring(out, fault);
        report_format::Text text;
        sentences::wiringSentence(text, fault);
        put(out, ", ");
        putKey(out, "text");
        putString(out, text.bytes.data(), text.length);
        putChar(out, '}');
    }
    putChar(out, ']');
}

// Several explanations, each whole; or none, with what was read.
void putDiagnosis(std::FILE *out, const Fault &fault, const digital::Diagnosis &diagnosis) {
    // Gives an array of arrays: an explanation of two faults and one of a single fault are
    // [[{...}, {...}], [{...}]]. The return keeps the unexplained form below from adding a second
    // kind to the same object.
    if (fault.kind == Kind::WiringAmbiguous) {
        putName(out, "kind", "ambiguous");
        put(out, ", ");
        putKey(out, "alternatives");
        putChar(out, '[');
        const int count = std::clamp(diagnosis.alternativeCount, 0, digital::kMaxAlternatives);
        for (int a = 0; a < count; ++a) {
            put(out, a == 0 ? "" : ", ");
            putExplanation(out, diagnosis.alternatives[static_cast<std::size_t>(a)]);
        }
        putChar(out, ']');
        return;
    }
    putName(out, "kind", "unexplained");
    put(out, ", ");
    putKey(out, "wires");
    std::array<int, digital::kWires> wires{};
    int count = 0;
    for (int n = 0; n < digital::kWires; ++n) {
        const bool left = ((diagnosis.ignoredWires >> static_cast<unsigned>(n)) & 1U) != 0;
        // A wire is listed once if either direction misread it, and not at all if its bit is set
        // in ignoredWires. At most one entry for each n keeps count within the array.
        if (!left && (digital::misread(diagnosis.aToB, n) != 0 ||
                      digital::misread(diagnosis.bToA, n) != 0)) {
            wires[static_cast<std::size_t>(count++)] = n;
        }
    }
    putInts(out, wires, count);
    put(out, ", ");
    // The three lists that follow have the same length and are matched by position: entry i of
    // each read list goes with entry i of driven.
    putKey(out, "driven");
    putInts(out, digital::kDriven, digital::kPatterns);
    put(out, ", ");
    putKey(out, "read_a_to_b");
    putInts(out, diagnosis.aToB, digital::kPatterns);
    put(out, ", ");
    putKey(out, "read_b_to_a");
    putInts(out, diagnosis.bToA, digital::kPatterns);
}

// Each case writes kind first and then its own keys, with no comma at the end; the shared tail
// adds passes, the sentence and the soak times. A new kind needs a case here, or its object would
// begin with the tail's comma and not be valid JSON.
void putFault(std::FILE *out, const Fault &fault, const CheckResult &check, const Report &report) {
    putChar(out, '{');
    switch (fault.kind) {
        case Kind::Wiring:
            putWiring(out, fault.wiring);
            break;
        case Kind::WiringAmbiguous:
        case Kind::WiringUnexplained:
            putDiagnosis(out, fault, check.diagnosis);
            break;
        case Kind::Intermittent:
            putName(out, "kind", "intermittent");
            put(out, ", ");
            putKey(out, "wires");
            putInts(out, fault.wiring.wires,
                    std::clamp(fault.wiring.wireCount, 0, digital::kWires));
            put(out, ", ");
            putKey(out, "passes_wrong");
            // The same clamp as for wires, so the lists are equally long and entry i of one goes
            // with entry i of the other.
            putInts(out, fault.passesWrong, std::clamp(fault.wiring.wireCount, 0, digital::kWires));
            // This kind closes its own object and returns, so it has a count for each wire in
            // place of the tail's single passes key. A key added to the tail must be added here
            // too if it is to show for every kind.
            putText(out, fault, check, report);
            if (report.soak) {
                putSeen(out, fault);
            }
            putChar(out, '}');
            return;
        case Kind::CounterMiscount:
            putName(out, "kind", "counter-miscount");
            put(out, ", ");
            putKey(out, "expected");
            putLong(out, kExpectedEdges);
            put(out, ", ");
            putKey(out, "counted");
            // Written as unsigned: through putLong a count above the range of long would come out
            // negative.
            report_format::putUnsigned(out, fault.counted);
            break;
        case Kind::CounterNoClear:
            putName(out, "kind", "counter-no-clear");
            put(out, ", ");
            putKey(out, "counted");
            report_format::putUnsigned(out, fault.counted);
            break;
        case Kind::AnalogCrossed:
            putName(out, "kind", "analog-crossed");
            put(out, ", ");
            putKey(out, "channels");
            put(out, "[0, 1]");
            break;
        case Kind::AnalogOpen:
            putName(out, "kind", "analog-open");
            put(out, ", ");
            putKey(out, "channel");
            putLong(out, fault.channel);
            break;
        case Kind::AnalogError:
            putName(out, "kind", "analog-error");
            put(out, ", ");
            putKey(out, "channel");
            putLong(out, fault.channel);
            put(out, ", ");
            putKey(out, "error_mv");
            putMv(out, fault.errorMv);
            break;
        case Kind::AnalogOutOfRange:
            putName(out, "kind", "analog-out-of-range");
            put(out, ", ");
            putKey(out, "channel");
            putLong(out, fault.channel);
            put(out, ", ");
            // Both lists are written even when empty: stepsAtTop 0x10 and stepsAtBottom 0 give [5]
            // and [].
            putKey(out, "steps_at_top");
            putSteps(out, fault.stepsAtTop);
            put(out, ", ");
            putKey(out, "steps_at_bottom");
            putSteps(out, fault.stepsAtBottom);
            put(out, ", ");
            putKey(out, "error_mv");
            putMv(out, fault.errorMv);
            break;
    }
    put(out, ", ");
    putKey(out, "passes");
    putLong(out, fault.passes);
    // Written only when true, so a missing key means false. The kind named "intermittent" has
    // returned by now; the flag here marks a fault of another kind.
    if (fault.intermittent) {
        put(out, ", ");
        putKey(out, "intermittent");
        put(out, "true");
    }
    putText(out, fault, check, report);
    if (report.soak) {
        putSeen(out, fault);
    }
    putChar(out, '}');
}

// Each distinct set of the digital check's readings, with its passes.
void putReadings(std::FILE *out, const CheckResult &check) {
    put(out, ", ");
    putKey(out, "readings");
    putChar(out, '[');
    for (int i = 0; i < std::clamp(check.readingSetCount, 0, kMaxReadingSets); ++i) {
        const DigitalReadings &set = check.readings[static_cast<std::size_t>(i)];
        put(out, i == 0 ? "{" : ", {");
        putKey(out, "passes");
        putLong(out, set.passes);
        put(out, ", ");
        putKey(out, "driven");
        putInts(out, digital::kDriven, digital::kPatterns);
        put(out, ", ");
        putKey(out, "a_to_b");
        putInts(out, set.aToB, digital::kPatterns);
        put(out, ", ");
        putKey(out, "b_to_a");
        putInts(out, set.bToA, digital::kPatterns);
        putChar(out, '}');
    }
    putChar(out, ']');
    // Left out when there are none, so a reader must take a missing key as zero.
    if (check.passesNotKept > 0) {
        put(out, ", ");
        putKey(out, "readings_not_kept");
        putLong(out, check.passesNotKept);
    }
}

// name, result, calls, duration_s and faults are in every check's object; the rest depends on the
// verdict, the check or a flag. Each block after name begins with its own comma, so an optional
// one can be left out without breaking the list.
void putCheck(std::FILE *out, const CheckResult &check, const Report &report) {
    putChar(out, '{');
    putName(out, "name", checkName(check.check));
    put(out, ", ");
    putName(out, "result", verdictName(check.verdict));
    put(out, ", ");
    putKey(out, "calls");
    putLong(out, check.calls);
    put(out, ", ");
    putKey(out, "duration_s");
    report_format::putSeconds(out, check.durationUs);
    if (check.verdict == Verdict::Error) {
        put(out, ", ");
        putKey(out, "status");
        putLong(out, check.status);
        // With Operation::None there is no call to name, and the status stands without one.
        if (check.failedCall.operation != Operation::None) {
            report_format::Text call;
            writeCall(call, check.failedCall);
            put(out, ", ");
            putKey(out, "call");
            putString(out, call.bytes.data(), call.length);
        }
        // Names are looked up for a simulated run alone; on a real board the pointer stays null
        // and the number is all that is given.
        const char *name = report.simulated ? simulatedStatusName(check.status) : nullptr;
        if (name != nullptr) {
            put(out, ", ");
            putName(out, "status_name", name);
        }
    }
    if (check.check == Check::Analog) {
        put(out, ", ");
        putKey(out, "tolerance_mv");
        putMv(out, report.toleranceMv);
        put(out, ", ");
        putKey(out, "channels");
        putChar(out, '[');
        // An entry for each channel, whatever was measured; a worst error that is not finite comes
        // out as null.
        for (int channel = 0; channel < kAnalogChannels; ++channel) {
            put(out, channel == 0 ? "{" : ", {");
            putKey(out, "channel");
            putLong(out, channel);
            put(out, ", ");
            putKey(out, "worst_error_mv");
            putMv(out, check.worstErrorMv[static_cast<std::size_t>(channel)]);
            putChar(out, '}');
        }
        putChar(out, ']');
    }
    put(out, ", ");
    putKey(out, "faults");
    putChar(out, '[');
    const int faultCount = std::clamp(check.faultCount, 0, kMaxFaults);
    for (int i = 0; i < faultCount; ++i) {
        if (i > 0) {
            put(out, ", ");
        }
        // The check goes along for its diagnosis, kept once per check and not in the fault, and
        // the report for its soak flag; the fault's sentence takes both.
        putFault(out, check.faults[static_cast<std::size_t>(i)], check, report);
    }
    putChar(out, ']');
    if (check.check == Check::Digital) {
        putReadings(out, check);
    }
    if (check.nothingDriven) {
        put(out, ", ");
        putKey(out, "nothing_driven");
        put(out, "true");
    }
    if (report.watch && check.check == Check::Digital) {
        put(out, ", ");
        putKey(out, "cycles_wrong");
        // Entry n is for wire n, zeros included, so the array has kWires entries whatever went
        // wrong.
        putInts(out, check.wrongPasses, digital::kWires);
    }
    if (check.dependsOnFaultyWire0) {
        put(out, ", ");
        putKey(out, "depends_on_wires");
        put(out, "[0]");
    }
    putChar(out, '}');
}

}  // namespace

// Writes straight to out and returns nothing: a failed write shows only in the stream's error
// flag. The keys for watch and soak appear only in such runs, while an empty serial, station,
// operator or library keeps its key and gets null.
void writeJson(std::FILE *out, const Report &report) {
    putChar(out, '{');
    putKey(out, "format");
    putLong(out, kJsonFormat);
    put(out, ", ");
    putKey(out, "version");
    // Escaped like any other string. strlen needs version to be non-null and closed by a NUL.
    putString(out, report.version, std::strlen(report.version));
    put(out, ", ");
    putName(out, "started", report_format::formatUtc(report.startedMs, true).data());
    put(out, ", ");
    putKey(out, "serial");
    putOptional(out, report.serial);
    put(out, ", ");
    putKey(out, "station");
    putOptional(out, report.station);
    put(out, ", ");
    putKey(out, "operator");
    putOptional(out, report.operatorName);
    put(out, ", ");
    putKey(out, "board");
    putLong(out, report.board);
    put(out, ", ");
    putKey(out, "library");
    putOptional(out, report.library);
    put(out, ", ");
    putKey(out, "simulated");
    put(out, report.simulated ? "true" : "false");
    put(out, ", ");
    putKey(out, "repeat");
    // Zero or less goes out as null, not as a number of passes.
    if (report.repeat > 0) {
        putLong(out, report.repeat);
    } else {
        put(out, "null");
    }
    if (report.watch) {
        put(out, ", ");
        putName(out, "mode", "watch");
        put(out, ", ");
        putKey(out, "cycles");
        putLong(out, report.cycles);
    }
    if (report.soak) {
        put(out, ", ");
        putKey(out, "for_seconds");
        // null when no time was set, which keeps such a run apart from one of 0 seconds.
        if (report.forSeconds > 0) {
            putLong(out, report.forSeconds);
        } else {
            put(out, "null");
        }
        put(out, ", ");
        putKey(out, "until_fault");
        put(out, report.untilFault ? "true" : "false");
        put(out, ", ");
        putKey(out, "passes");
        putLong(out, report.passes);
    }
    put(out, ", ");
    putName(out, "result", verdictName(report.result));
    put(out, ", ");
    // The comma after result is already out, since duration_s follows in any case. So this block
    // has its comma at the end, where the other optional ones have it in front.
    if (report.error[0] != '\0') {
        putName(out, "error", report.error.data());
        put(out, ", ");
    }
    putKey(out, "duration_s");
    report_format::putSeconds(out, report.durationUs);
    put(out, ", ");
    putKey(out, "checks");
    putChar(out, '[');
    const int checkCount = std::clamp(report.checkCount, 0, kChecks);
    for (int i = 0; i < checkCount; ++i) {
        if (i > 0) {
            put(out, ", ");
        }
        putCheck(out, report.checks[static_cast<std::size_t>(i)], report);
    }
    // The newline ends the document, so reports written one after another to the same file stay
    // one to a line; putString writes a line feed as an escape to keep to that.
    put(out, "]}\n");
}

}  // namespace report
