// The report for a program: one JSON document on one line, keys in a fixed
// order. Whatever the report holds, the document is valid JSON and valid
// UTF-8: strings are escaped, stray bytes replaced, and numbers written
// with a '.' and no exponent, or null when they are not finite.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "guide_sentences.h"
#include "json_writer.h"
#include "report_format.h"
#include "report_writers.h"
#include "sentences.h"
#include "shared_sentences.h"

namespace report {

namespace {

using report_format::put;
using report_format::putChar;

using json::beginArray;
using json::beginObject;
using json::boolean;
using json::endArray;
using json::endObject;
using json::field;
using json::Json;
using json::key;
using json::literal;
using json::number;
using json::string;

// The parameter json does not hide the namespace here: a name before :: is looked up only among
// namespaces and types, so the call reaches the writer's string and not this overload again. The
// length is passed along with the bytes.
void string(Json &json, const report_format::Text &text) {
    json::string(json, text.bytes.data(), text.length);
}

// A string that may be empty, for null.
template <std::size_t Size>
void optionalString(Json &json, const std::array<char, Size> &text) {
    // When no zero is found, std::find returns the end of the array, so text that fills the array
    // completely is written whole and nothing past it is read.
    const auto *end = std::find(text.begin(), text.end(), '\0');
    const auto length = static_cast<std::size_t>(end - text.begin());
    if (length == 0) {
        // An empty field becomes null and not "", so the key is still there and a reader need not
        // treat two forms of "not given" alike.
        literal(json, "null");
    } else {
        string(json, text.data(), length);
    }
}

// Written with three decimals. formatFixed fills the buffer and tells whether it could; its result
// picks between the buffer and null, so a half-made number never reaches the document.
void millivolts(Json &json, double value) {
    report_format::Fixed text{};
    literal(json, report_format::formatFixed(text, value, 3, false) ? text.data() : "null");
}

// Takes microseconds and writes seconds with six decimals, so no microsecond is rounded away in
// ordinary durations: 1234567 becomes 1.234567. The fallback is 0 and not null, which keeps the
// member a number for readers.
void seconds(Json &json, std::int64_t us) {
    report_format::Fixed text{};
    literal(json, report_format::formatFixed(text, static_cast<double>(us) / 1e6, 6, false)
                      ? text.data()
                      : "0");
}

// The formatted time is used within the same expression that makes it, so a temporary result is
// still alive while its characters are written. Don't split this into a stored pointer and a later
// call.
void utc(Json &json, std::int64_t ms) { string(json, report_format::formatUtc(ms, true).data()); }

// Works for any indexable list of integers. The count is not checked against the list's size, so
// callers must pass one that fits; zero or less gives an empty array.
template <typename Array>
void numbers(Json &json, const Array &values, int count) {
    beginArray(json);
    for (int i = 0; i < count; ++i) {
        // The cast to long makes byte-sized elements print as numbers whatever their own type is.
        number(json, static_cast<long>(values[static_cast<std::size_t>(i)]));
    }
    endArray(json);
}

// The numbers of the set bits, each plus `first`: bits 2, 3, 4 as [3, 4, 5]
// with a first of 1.
void bitNumbers(Json &json, unsigned bits, int count, int first) {
    // The count must not exceed the bits in an unsigned, as a shift by the full width or more is
    // undefined. The largest passed in this document is 32. Bits at or above the count are left
    // out.
    beginArray(json);
    for (int n = 0; n < count; ++n) {
        if (((bits >> static_cast<unsigned>(n)) & 1U) != 0) {
            number(json, n + first);
        }
    }
    endArray(json);
}

// Names for bits, in the order of their bits.
void bitNames(Json &json, unsigned bits, std::initializer_list<const char *> names) {
    beginArray(json);
    // The first name belongs to bit 0 and the mask moves up by one for each name, set or not. With
    // bits 5 (binary 101) the first and third names are written. Set bits beyond the last name are
    // dropped silently.
    unsigned bit = 1;
    for (const char *name : names) {
        if ((bits & bit) != 0) {
            string(json, name);
        }
        bit <<= 1U;
    }
    endArray(json);
}

// --- The report's parts -------------------------------------------------------

const char *directionName(digital::Direction direction) {
    // There is no default case, so a compiler can warn when a direction is added and not handled.
    // The return after the switch serves only values outside the enumeration.
    switch (direction) {
        case digital::Direction::Both:
            return "both";
        case digital::Direction::AToB:
            return "a-to-b";
        case digital::Direction::BToA:
            return "b-to-a";
    }
    return "both";
}

// The position of each name is its bit, from "line-a-stuck" at bit 0 to "no-cable" at bit 5: bits
// 0x21 give ["line-a-stuck", "no-cable"]. Reordering the names, or adding one in the middle, would
// change what existing bits are called.
void causesMember(Json &json, unsigned bits) {
    key(json, "causes");
    bitNames(
        json, bits,
        {"line-a-stuck", "line-b-stuck", "wire-open", "output-dead", "input-dead", "no-cable"});
}

// The line a one-way fault of one line is on: "A5", "B6".
void lineMember(Json &json, const digital::Fault &fault) {
    // Anything but AToB counts as B driving, Both included, so this is meant for faults that have
    // one direction.
    const bool aDrives = fault.direction == digital::Direction::AToB;
    // A dead output is the driving port's line; a stuck input the reading port's.
    const bool onA = fault.kind == digital::Kind::NoDrive ? aDrives : !aDrives;
    std::array<char, 16> name{};
    // The A side takes its number from wires and the B side from to. A ReadsLow fault from A to B
    // with wires[0] 5 and to[0] 6 is on the reading port, so it gives "B6"; a NoDrive fault with
    // the same values gives "A5". A letter, a 32-bit int and the closing zero need at most 13 of
    // the 16 bytes.
    static_cast<void>(std::snprintf(name.data(), name.size(), "%c%d", onA ? 'A' : 'B',
                                    onA ? fault.wires[0] : fault.to[0]));
    field(json, "line", name.data());
}

// What the readings left of a fault's causes, and a whole port's pattern.
void wiringEvidence(Json &json, const digital::Fault &fault) {
    // Every kind is listed, even those that add nothing, so that a new kind shows up as a compiler
    // warning and not as a silently missing member.
    switch (fault.kind) {
        case digital::Kind::StuckLow:
        case digital::Kind::StuckHigh:
            causesMember(json, fault.causes);
            break;
        case digital::Kind::Short:
            key(json, "settle");
            bitNames(json, fault.settle, {"low", "high", "wire"});
            // The winners are written only when the wire bit is set. Otherwise the key is absent,
            // which differs from an empty list.
            if ((fault.settle & digital::kSettleWire) != 0) {
                key(json, "winners");
                bitNumbers(json, fault.winners, digital::kWires, 0);
            }
            break;
        case digital::Kind::NoDrive:
        case digital::Kind::ReadsLow:
        case digital::Kind::ReadsHigh:
            lineMember(json, fault);
            break;
        case digital::Kind::NothingDriven:
        case digital::Kind::PortConstant:
        case digital::Kind::PortHeld:
            causesMember(json, fault.causes);
            field(json, "pattern", fault.pattern);
            // Only this kind carries a second pattern; for the other two whole-port kinds the key
            // is left out.
            if (fault.kind == digital::Kind::PortHeld) {
                field(json, "other_pattern", fault.otherPattern);
            }
            break;
        case digital::Kind::Swap:
        case digital::Kind::Crossed:
        case digital::Kind::Reversed:
        case digital::Kind::Open:
            break;
    }
}

// A wiring fault's members, inside its object.
void wiringMembers(Json &json, const digital::Fault &fault) {
    // numbers() trusts its count, so it is limited here: a negative count gives empty lists and
    // one that is too large stops at kWires. The same count serves both lists below, which keeps
    // them the same length.
    const int count = std::clamp(fault.wireCount, 0, digital::kWires);
    field(json, "kind", wiringKindName(fault.kind));
    key(json, "wires");
    numbers(json, fault.wires, count);
    // In a Crossed fault, the entry at each place in "to" belongs to the wire at the same place in
    // "wires". The other kinds don't list "to", though lineMember reads its first entry for
    // one-line faults.
    if (fault.kind == digital::Kind::Crossed) {
        key(json, "to");
        numbers(json, fault.to, count);
    }
    field(json, "direction", directionName(fault.direction));
    wiringEvidence(json, fault);
}

// The sentence the text report shows for the fault, and a soak run's times
// of it.
void sentenceAndTimes(Json &json, const Fault &fault, const CheckResult &check,
                      const Report &report) {
    report_format::Text text;
    writeFaultSentence(text, fault, check, report);
    key(json, "text");
    string(json, text);
    // Both times appear together or not at all, so a reader can take first_seen as the sign that
    // last_seen follows.
    if (report.soak) {
        key(json, "first_seen");
        utc(json, fault.firstSeenMs);
        key(json, "last_seen");
        utc(json, fault.lastSeenMs);
    }
}

// The patterns driven and what each direction read, under the keys given.
void drivenAndRead(Json &json, const digital::Readings &aToB, const digital::Readings &bToA,
                   const std::array<const char *, 2> &keys) {
    // All three lists have kPatterns entries and are read in parallel: entry i of either direction
    // is what came back for driven entry i. The caller names the last two keys, as the members
    // differ between a fault and the list of readings.
    key(json, "driven");
    numbers(json, digital::kDriven, digital::kPatterns);
    key(json, keys[0]);
    numbers(json, aToB, digital::kPatterns);
    key(json, keys[1]);
    numbers(json, bToA, digital::kPatterns);
}

// Writes one explanation as an array of fault objects. They share wiringMembers with the faults of
// a check, but have no passes or times, since those belong to the fault as a whole and not to one
// possible cause of it.
void explanationArray(Json &json, const digital::Explanation &e) {
    beginArray(json);
    const int count = std::clamp(e.faultCount, 0, digital::kMaxExplanationFaults);
    for (int i = 0; i < count; ++i) {
        const digital::Fault &fault = e.faults[static_cast<std::size_t>(i)];
        beginObject(json);
        wiringMembers(json, fault);
        report_format::Text text;
        // The sentence is built from the wiring fault alone; there is no report fault for an
        // alternative, so writeFaultSentence can't be used here.
        sentences::wiringSentence(text, fault);
        key(json, "text");
        string(json, text);
        endObject(json);
    }
    endArray(json);
}

// Several explanations, each whole; or none, with what was read.
void diagnosisMembers(Json &json, const Fault &fault, const digital::Diagnosis &found) {
    // The diagnosis belongs to the whole check, and the fault's group selects the part of it that
    // this fault is about. Each alternative is itself an array, so the member is an array of
    // arrays: one explanation with two faults and another with one give [[{}, {}], [{}]].
    if (fault.kind == Kind::WiringAmbiguous) {
        key(json, "wires");
        bitNumbers(json, digital::choiceWires(found, fault.group), digital::kWires, 0);
        key(json, "alternatives");
        beginArray(json);
        const int count = digital::choiceCount(found, fault.group);
        for (int a = 0; a < count; ++a) {
            explanationArray(json, digital::choiceOf(found, fault.group, a));
        }
        endArray(json);
        // The search cut the list: more may fit than are listed.
        if (fault.moreAlternatives) {
            field(json, "more_alternatives", true);
        }
        return;
    }
    key(json, "wires");
    // A wire counts as wrong when either direction misread it. Ignored wires are then masked out:
    // wrong 0b1101 with ignored 0b0001 lists [2, 3]. The raw readings that follow are not masked.
    unsigned wrong = 0;
    for (int n = 0; n < digital::kWires; ++n) {
        if (digital::misread(found.aToB, n) != 0 || digital::misread(found.bToA, n) != 0) {
            wrong |= 1U << static_cast<unsigned>(n);
        }
    }
    bitNumbers(json, wrong & ~found.ignoredWires, digital::kWires, 0);
    drivenAndRead(json, found.aToB, found.bToA, {"read_a_to_b", "read_b_to_a"});
}

void channelKey(Json &json, const Fault &fault) { field(json, "channel", fault.channel); }

void errorKey(Json &json, const Fault &fault) {
    key(json, "error_mv");
    millivolts(json, fault.errorMv);
}

// Writes the members special to the fault's kind first, then those shared by nearly all kinds:
// passes, the intermittent mark, the sentence and the times. The check is needed as well as the
// fault, since the diagnosis is kept there.
void faultObject(Json &json, const Fault &f, const CheckResult &check, const Report &report) {
    beginObject(json);
    // A wiring fault is named by its wiring kind, among its members.
    if (f.kind != Kind::Wiring) {
        field(json, "kind", kindName(f.kind));
    }
    switch (f.kind) {
        case Kind::Wiring:
            wiringMembers(json, f.wiring);
            break;
        case Kind::WiringAmbiguous:
        case Kind::WiringUnexplained:
            diagnosisMembers(json, f, check.diagnosis);
            break;
        case Kind::Intermittent: {
            // Here passes_wrong stands in for the usual "passes": its entries run parallel to
            // "wires", one count for each wire. The clamp keeps both lists within kWires.
            const int count = std::clamp(f.wiring.wireCount, 0, digital::kWires);
            key(json, "wires");
            numbers(json, f.wiring.wires, count);
            key(json, "passes_wrong");
            numbers(json, f.passesWrong, count);
            sentenceAndTimes(json, f, check, report);
            // This case returns before the shared end of the function, so it must write the
            // sentence and close the object itself. A member added to the shared end will not
            // appear for this kind.
            endObject(json);
            return;
        }
        case Kind::CounterMiscount:
            field(json, "expected", kExpectedEdges);
            field(json, "counted", static_cast<unsigned long>(f.counted));
            break;
        case Kind::CounterNoClear:
            field(json, "counted", static_cast<unsigned long>(f.counted));
            break;
        case Kind::AnalogCrossed:
            key(json, "channels");
            // The mask 0x3 is bits 0 and 1, so the crossed pair is listed as channels [0, 1].
            bitNumbers(json, 0x3U, kAnalogChannels, 0);
            break;
        case Kind::AnalogOpen:
            channelKey(json, f);
            break;
        case Kind::AnalogError:
            channelKey(json, f);
            errorKey(json, f);
            break;
        case Kind::AnalogOutOfRange:
            channelKey(json, f);
            key(json, "steps_at_top");
            // Steps are numbered from 1, so bit 0 is step 1 and bit 31 is step 32: 0x80000001
            // gives [1, 32].
            bitNumbers(json, f.stepsAtTop, 32, 1);
            key(json, "steps_at_bottom");
            bitNumbers(json, f.stepsAtBottom, 32, 1);
            errorKey(json, f);
            break;
    }
    field(json, "passes", f.passes);
    // Written only when true, as are the other flags of this style; readers must take a missing
    // key as false.
    if (f.intermittent) {
        field(json, "intermittent", true);
    }
    sentenceAndTimes(json, f, check, report);
    endObject(json);
}

const char *undrivenName(digital::Undriven level) {
    // Every value other than Low and High comes out as "unknown", so the result is never null.
    return level == digital::Undriven::Low    ? "low"
           : level == digital::Undriven::High ? "high"
                                              : "unknown";
}

// Each distinct set of the digital check's readings, with its passes.
void readingsMember(Json &json, const CheckResult &check) {
    key(json, "readings");
    beginArray(json);
    for (int i = 0; i < std::clamp(check.readingSetCount, 0, kMaxReadingSets); ++i) {
        const DigitalReadings &set = check.readings[static_cast<std::size_t>(i)];
        beginObject(json);
        field(json, "passes", set.passes);
        // The keys lack the "read_" prefix that an unexplained fault uses for the same kind of
        // lists; readers of the format depend on both spellings.
        drivenAndRead(json, set.aToB, set.bToA, {"a_to_b", "b_to_a"});
        key(json, "idle_a");
        number(json, set.idle.a);
        key(json, "idle_b");
        number(json, set.idle.b);
        key(json, "idle_low_a");
        number(json, set.idle.lowA);
        key(json, "idle_low_b");
        number(json, set.idle.lowB);
        endObject(json);
    }
    endArray(json);
    // A missing key means that no pass was left out of the list.
    if (check.passesNotKept > 0) {
        field(json, "readings_not_kept", check.passesNotKept);
    }
}

void errorMembers(Json &json, const CheckResult &check, const Report &report) {
    field(json, "status", check.status);
    // The call is written only when one was recorded, so an error may have a status and no call.
    if (check.failedCall.operation != Operation::None) {
        report_format::Text call;
        writeCall(call, check.failedCall);
        key(json, "call");
        string(json, call);
    }
    // Status names are looked up only for a simulated run. For a real one the pointer stays null
    // and the number in "status" stands alone; the same happens when the lookup has no name for
    // it.
    const char *name = report.simulated ? simulatedStatusName(check.status) : nullptr;
    if (name != nullptr) {
        field(json, "status_name", name);
    }
}

void analogChannels(Json &json, const CheckResult &check, const Report &report) {
    key(json, "tolerance_mv");
    millivolts(json, report.toleranceMv);
    key(json, "channels");
    beginArray(json);
    // Every channel gets an object, faulty or not. This "channels" holds objects, whereas the
    // member of that name in an AnalogCrossed fault holds plain numbers.
    for (int channel = 0; channel < kAnalogChannels; ++channel) {
        beginObject(json);
        field(json, "channel", channel);
        key(json, "worst_error_mv");
        // Only a finished pass measures: a check that ended before one has
        // no error to tell, which 0 would claim.
        if (check.passes > 0) {
            millivolts(json, check.worstErrorMv[static_cast<std::size_t>(channel)]);
        } else {
            literal(json, "null");
        }
        endObject(json);
    }
    endArray(json);
}

// Members that depend on the verdict, the check or the kind of run are left out when they don't
// apply, while name, result, calls, duration_s and faults are always there. The whole check is
// handed on to each fault, which may need its diagnosis.
void checkObject(Json &json, const CheckResult &c, const Report &report) {
    beginObject(json);
    field(json, "name", checkName(c.check));
    field(json, "result", verdictName(c.verdict));
    if (c.stopped) {
        field(json, "stopped", true);
    }
    field(json, "calls", c.calls);
    key(json, "duration_s");
    seconds(json, c.durationUs);
    if (c.verdict == Verdict::Error) {
        errorMembers(json, c, report);
    }
    if (c.check == Check::Analog) {
        analogChannels(json, c, report);
    }
    key(json, "faults");
    beginArray(json);
    // The clamp keeps a wrong count from reading outside the fault array; a negative one gives an
    // empty list.
    for (int i = 0; i < std::clamp(c.faultCount, 0, kMaxFaults); ++i) {
        faultObject(json, c.faults[static_cast<std::size_t>(i)], c, report);
    }
    endArray(json);
    if (c.check == Check::Digital) {
        readingsMember(json, c);
        key(json, "undriven");
        string(json, undrivenName(c.diagnosis.undriven));
    }
    if (c.nothingDriven) {
        field(json, "nothing_driven", true);
    }
    if (report.watch && c.check == Check::Digital) {
        key(json, "cycles_wrong");
        numbers(json, c.passesWrong, digital::kWires);
    }
    if (c.dependsOnFaultyWire0) {
        key(json, "depends_on_wires");
        // The flag concerns wire 0 alone, so the mask is fixed and the member reads [0]. It is
        // still an array, as its name is plural.
        bitNumbers(json, 0x1U, digital::kWires, 0);
    }
    endObject(json);
}

// A count that is null when nothing sets it.
void countOrNull(Json &json, long value) {
    // Zero and negative values both become null, so a reader never sees a count of 0 here.
    if (value > 0) {
        number(json, value);
    } else {
        literal(json, "null");
    }
}

// A number that is null where it does not apply, as a step's -1.
void byteOrNull(Json &json, int value) {
    // Only 0 to 255 passes as a byte. Zero is a real value and is written as 0, which keeps it
    // apart from a step that drove or read nothing.
    if (value >= 0 && value <= 0xFF) {
        number(json, value);
    } else {
        literal(json, "null");
    }
}

// The guide's steps, each with every member, null where it does not apply.
void guideMember(Json &json, const Report &report) {
    key(json, "guide");
    beginArray(json);
    for (int i = 0; i < std::clamp(report.guideCount, 0, kMaxGuideSteps); ++i) {
        const GuideEntry &entry = report.guideSteps[static_cast<std::size_t>(i)];
        beginObject(json);
        field(json, "step", guide::stepWord(entry.step));
        key(json, "port");
        // Any port other than the two known ones gives null, so "B" is written only for a port
        // that really is B.
        if (entry.port == digital::kPortA || entry.port == digital::kPortB) {
            string(json, entry.port == digital::kPortA ? "A" : "B");
        } else {
            literal(json, "null");
        }
        key(json, "driven");
        byteOrNull(json, entry.driven);
        key(json, "line");
        // Terminals run from 0 to 2 * kWires - 1, enough for the wires of both ports. The range is
        // tested before the name is asked for, so terminalName sees only numbers inside it.
        if (entry.terminal >= 0 && entry.terminal < 2 * digital::kWires) {
            string(json, guide::terminalName(entry.terminal).data());
        } else {
            literal(json, "null");
        }
        key(json, "answer");
        // A null word means there is no answer to tell; it is tested before use and becomes a JSON
        // null.
        const char *answer = guide::answerWord(entry.answer);
        if (answer != nullptr) {
            string(json, answer);
        } else {
            literal(json, "null");
        }
        key(json, "read_a");
        byteOrNull(json, entry.readA);
        key(json, "read_b");
        byteOrNull(json, entry.readB);
        field(json, "left", entry.left);
        endObject(json);
    }
    endArray(json);
    field(json, "guide_contradicted", report.guideContradicted);
}

}  // namespace

// Writes the document to the stream piece by piece, in the order of the calls, so moving a line
// here moves its key in the output. Each key() must be followed by exactly one value, and each
// begin by its end. Nothing is returned, so a caller who cares about failed writes has to ask the
// stream.
void writeJson(std::FILE *out, const Report &report) {
    Json json{out};
    beginObject(json);
    field(json, "format", kJsonFormat);
    field(json, "version", report.version);
    key(json, "started");
    utc(json, report.startedMs);
    key(json, "serial");
    optionalString(json, report.serial);
    key(json, "station");
    optionalString(json, report.station);
    key(json, "operator");
    optionalString(json, report.operatorName);
    field(json, "board", report.board);
    key(json, "library");
    optionalString(json, report.library);
    field(json, "simulated", report.simulated);
    key(json, "repeat");
    // A repeat count of zero or less is written as null.
    countOrNull(json, report.repeat);
    // The modes are tested one by one and all write the key "mode", so a report must be at most
    // one of watch, guide and station. A plain run has no such key.
    if (report.watch) {
        field(json, "mode", "watch");
        field(json, "cycles", report.cycles);
    }
    if (report.guide) {
        field(json, "mode", "guide");
    }
    // An attempt above zero is what marks a station run; there is no separate flag for it.
    if (report.attempt > 0) {
        field(json, "mode", "station");
        field(json, "attempt", report.attempt);
    }
    if (report.soak) {
        key(json, "for_seconds");
        countOrNull(json, report.forSeconds);
        field(json, "until_fault", report.untilFault);
    }
    // A watch's passes are its cycles.
    field(json, "passes", report.watch ? report.cycles : report.passes);
    // While the run is going on, "running" takes the place of the verdict, whatever report.result
    // holds by then.
    field(json, "result", report.running ? "running" : verdictName(report.result));
    if (report.stopped) {
        field(json, "stopped", true);
    }
    // An empty message is left out altogether, unlike the serial and station, which become null.
    if (report.error[0] != '\0') {
        field(json, "error", report.error.data());
    }
    key(json, "duration_s");
    seconds(json, report.durationUs);
    key(json, "checks");
    beginArray(json);
    for (int i = 0; i < std::clamp(report.checkCount, 0, kChecks); ++i) {
        checkObject(json, report.checks[static_cast<std::size_t>(i)], report);
    }
    endArray(json);
    // After the check, as the steps came after it.
    if (report.guide) {
        guideMember(json, report);
    }
    endObject(json);
    // The newline goes straight to the stream once the outer object is closed. It is not part of
    // the JSON, but ends the line, so that reports written one after another stay one to a line.
    putChar(out, '\n');
}

}  // namespace report
