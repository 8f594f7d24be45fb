// The report for a person: a header, one line a check with one sentence a
// fault beneath it, and the result. A wiring fault names every cause that
// fits the readings, since the readings cannot tell one end from the other.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

#include "drv1208do.h"
#include "report_drawing.h"
#include "report_format.h"
#include "report_writers.h"

namespace report {

namespace {

using report_format::checkName;
using report_format::Out;
using report_format::put;
using report_format::putChar;
using report_format::putLong;

const char *verdictWord(Verdict verdict) {
    switch (verdict) {
        case Verdict::Pass:
            return "PASS";
        case Verdict::Fault:
            return "FAULT";
        case Verdict::Error:
            return "ERROR";
    }
    // A value outside the enumerators reaches this line and is shown as ERROR, so a damaged
    // verdict can't be reported as a pass.
    return "ERROR";
}

// Control bytes would move the cursor or end the line, and bytes that are
// no UTF-8 could start one: those are shown as \xNN, the rest as it is.
template <std::size_t Size>
void putPath(Out out, const std::array<char, Size> &path) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(path.data());
    // The length ends at the first NUL, or at the array's full size when it holds none, so a path
    // that fills the array isn't read past its end.
    const auto length =
        static_cast<std::size_t>(std::find(path.begin(), path.end(), '\0') - path.begin());
    for (std::size_t i = 0; i < length;) {
        // A length of 0 is taken to mean that no valid sequence starts here. The test below reads
        // the second byte only after the length has been found to be 2, so it stays inside the
        // path.
        const std::size_t sequence = report_format::utf8SequenceLength(&bytes[i], length - i);
        // C1 controls are U+0080 to U+009F: 0xC2 then 0x80 to 0x9F.
        const bool control = sequence == 1
                                 ? bytes[i] < 0x20 || bytes[i] == 0x7F
                                 : sequence == 2 && bytes[i] == 0xC2 && bytes[i + 1] < 0xA0;
        if (sequence == 0 || control) {
            // A byte that starts no sequence still counts as one, or i would not move and the loop
            // would never end. A two-byte control is escaped whole: 0xC2 0x85 gives two \x groups
            // and i moves on by 2.
            const std::size_t shown = sequence == 0 ? 1 : sequence;
            for (std::size_t k = 0; k < shown; ++k) {
                put(out, "\\x");
                report_format::putHexByte(out, bytes[i + k]);
            }
            i += shown;
        } else {
            // The sequence is written whole, so a character of several bytes reaches the terminal
            // unbroken.
            report_format::putRaw(out, &path[i], sequence);
            i += sequence;
        }
    }
}

// The singular is for exactly 1, so a check that made no call reads "0 calls".
void putCalls(Out out, long calls) {
    putLong(out, calls);
    put(out, calls == 1 ? " call" : " calls");
}

void putMv(Out out, double value) {
    report_format::Fixed text{};
    if (report_format::formatFixed(text, value, 2, true)) {
        put(out, text.data());
    } else {
        // The words stand in for a value that formatFixed refuses. NaN is tested first because
        // comparing it with 0.0 is false, which would otherwise show it as "+inf".
        put(out, std::isnan(value) ? "nan" : value < 0.0 ? "-inf" : "+inf");
    }
}

// As few decimals as it needs: "20", "0.5".
void putTolerance(Out out, double value) {
    report_format::Fixed text{};
    if (!report_format::formatFixed(text, value, report_format::kMaxDecimals, false)) {
        put(out, std::isnan(value) ? "nan" : "inf");
        return;
    }
    std::size_t end = std::strlen(text.data());
    // The decimal point stops this loop, so zeros of the whole part survive. With three decimals,
    // "20.000" becomes "20." here and "20" once the point is dropped below, while "0.500" becomes
    // "0.5".
    while (text[end - 1] == '0') {
        --end;
    }
    if (text[end - 1] == '.') {
        --end;
    }
    text[end] = '\0';
    put(out, text.data());
}

// The clamp keeps the loops over a fault's wires between 0 and kWires entries, whatever count the
// fault carries.
int wireCount(const digital::Fault &fault) {
    return std::clamp(fault.wireCount, 0, digital::kWires);
}

// Neither this nor to() checks i. The loops stay below wireCount, and putStuck reads entry 0
// without looking at the count, so a stuck fault must carry its wire there.
int wire(const digital::Fault &fault, int i) { return fault.wires[static_cast<std::size_t>(i)]; }
int to(const digital::Fault &fault, int i) { return fault.to[static_cast<std::size_t>(i)]; }

// "Wire 3 is", "Wires 2 and 5 are", "Wires 1, 2 and 6 are".
void putWires(Out out, const digital::Fault &fault, const char *one, const char *more) {
    const int count = wireCount(fault);
    put(out, count == 1 ? "Wire " : "Wires ");
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // The last separator is " and ", the earlier ones are commas. For wires 1, 2 and 6, i
            // = 1 gives ", " and i = 2 gives " and "; with two wires the only separator is " and
            // ".
            put(out, i == count - 1 ? " and " : ", ");
        }
        putLong(out, wire(fault, i));
    }
    put(out, count == 1 ? one : more);
}

// Direction::Both adds nothing: a fault seen both ways needs no limit on when it shows.
void putOnlyWhen(Out out, digital::Direction direction) {
    if (direction == digital::Direction::AToB) {
        put(out, ", only when port A drives");
    } else if (direction == digital::Direction::BToA) {
        put(out, ", only when port B drives");
    }
}

// The causes named depend on the direction. A wire wrong both ways may be stuck at either end or
// open. A wire that reads right one way does conduct, so what remains is the driving end's output
// or the reading end's input.
void putStuck(Out out, const digital::Fault &fault) {
    const bool low = fault.kind == digital::Kind::StuckLow;
    const char *level = low ? "low" : "high";
    const long n = wire(fault, 0);
    if (fault.direction == digital::Direction::Both) {
        put(out, "Wire ");
        putLong(out, n);
        put(out, " reads ");
        put(out, level);
        put(out, " whatever is driven, in both directions: line A");
        putLong(out, n);
        put(out, " or B");
        putLong(out, n);
        put(out, " is stuck ");
        put(out, level);
        put(out, ", or wire ");
        putLong(out, n);
        // An open wire leaves its input undriven, so it fits the readings only if such an input
        // settles at the level seen: low without a pull-up, high with one.
        put(out, low ? " is open (on inputs that read low when undriven)"
                     : " is open (on inputs with pull-ups)");
        return;
    }
    // Both has returned above, so a direction other than AToB is B to A. For wire 3 stuck low from
    // A to B, the text blames line A3 for not driving or line B3 for not reading.
    const bool aDrives = fault.direction == digital::Direction::AToB;
    const char *driver = aDrives ? "A" : "B";
    const char *reader = aDrives ? "B" : "A";
    put(out, "Wire ");
    putLong(out, n);
    put(out, " reads ");
    put(out, level);
    put(out, " when port ");
    put(out, driver);
    put(out, " drives it, and right when port ");
    put(out, reader);
    put(out, " drives: line ");
    put(out, driver);
    putLong(out, n);
    put(out, " does not drive, or line ");
    put(out, reader);
    putLong(out, n);
    put(out, " does not read (its input stays ");
    put(out, level);
    put(out, ")");
}

void putBytes(Out out, const digital::Readings &bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            putChar(out, ' ');
        }
        report_format::putHexByte(out, bytes[i]);
    }
}

// The driven and the read bytes are printed in the same order, so the second byte read answers the
// second byte driven and a wrong bit can be found by comparing positions.
void putReadings(Out out, const char *driver, const char *reader, const digital::Readings &read) {
    put(out, "    ");
    put(out, driver);
    put(out, " drove ");
    putBytes(out, digital::kDriven);
    put(out, ", ");
    put(out, reader);
    put(out, " read ");
    putBytes(out, read);
    putChar(out, '\n');
}

// The sentence without its final period.
void putWiring(Out out, const digital::Fault &fault) {
    switch (fault.kind) {
        case digital::Kind::StuckLow:
        case digital::Kind::StuckHigh:
            putStuck(out, fault);
            // This returns instead of breaking because putStuck has already worded the direction;
            // putOnlyWhen would say it a second time.
            return;
        case digital::Kind::Short:
            putWires(out, fault, " is shorted", " are shorted together");
            break;
        case digital::Kind::Swap:
        case digital::Kind::Crossed: {
            // A swap and a longer crossing share their wording except for the last separator.
            // Wires 2 and 5 with to holding 5 and 2 give "A2 reaches B5, and A5 reaches B2"; a
            // Crossed fault keeps plain commas throughout.
            const bool swap = fault.kind == digital::Kind::Swap;
            putWires(out, fault, " is crossed: ", " are crossed: ");
            const int count = wireCount(fault);
            for (int i = 0; i < count; ++i) {
                if (i > 0) {
                    put(out, swap && i == count - 1 ? ", and " : ", ");
                }
                putChar(out, 'A');
                putLong(out, wire(fault, i));
                put(out, " reaches B");
                putLong(out, to(fault, i));
            }
            break;
        }
        case digital::Kind::Unexplained:
            // The sentence gives no cause, so putFault prints the raw readings beneath it for this
            // kind.
            putWires(out, fault, " reads wrong", " read wrong");
            put(out, ", and no single fault explains it");
            break;
    }
    putOnlyWhen(out, fault.direction);
}

// The outer kind must be tested as well, since an Intermittent fault also keeps its wires in the
// wiring part. The answer decides which level putNothingDriven names and which faults
// writeCheckSentences leaves out, so both rely on the same test.
bool isStuck(const Fault &fault) {
    return fault.kind == Kind::Wiring && (fault.wiring.kind == digital::Kind::StuckLow ||
                                          fault.wiring.kind == digital::Kind::StuckHigh);
}

// The sentence's end: its period, and how often a fault seen in only some
// passes showed.
void putEnd(Out out, bool intermittent, int passes, int checkPasses) {
    putChar(out, '.');
    if (intermittent) {
        put(out, " Intermittent: seen in ");
        putLong(out, passes);
        put(out, " of ");
        putLong(out, checkPasses);
        put(out, " passes.");
    }
}

// One sentence that stands for the separate stuck faults. The first stuck fault in the list
// supplies the level for the whole sentence; if the list holds none, the wording falls back to
// "the same".
void putNothingDriven(Out out, const CheckResult &check, int checkPasses) {
    const Fault *first = nullptr;
    for (int i = 0; i < check.faultCount && first == nullptr; ++i) {
        const Fault &fault = check.faults[static_cast<std::size_t>(i)];
        first = isStuck(fault) ? &fault : nullptr;
    }
    put(out, "  Every wire reads ");
    if (first == nullptr) {
        put(out, "the same");
    } else {
        put(out, first->wiring.kind == digital::Kind::StuckLow ? "low" : "high");
    }
    put(out,
        " whatever is driven, in both directions: no cable is plugged in, or the board does "
        "not drive its lines");
    // With false only the period is written, so the two pass counts passed here don't appear.
    putEnd(out, false, checkPasses, checkPasses);
    putChar(out, '\n');
}

// "Wires 1 and 5 read differently from pass to pass: wire 1 read wrong in
// 13 of 20 passes, wire 5 in 9 of 20".
void putIntermittent(Out out, const Fault &fault, int checkPasses) {
    putWires(out, fault.wiring, " reads differently from pass to pass, an intermittent fault: ",
             " read differently from pass to pass, an intermittent fault: ");
    const int count = wireCount(fault.wiring);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            put(out, ", ");
        }
        if (count > 1) {
            put(out, "wire ");
            putLong(out, wire(fault.wiring, i));
            // The first wire carries the full wording, "read wrong in 13 of 20 passes"; later ones
            // are shortened to "in 9 of 20".
            put(out, i == 0 ? " read wrong in " : " in ");
        } else {
            put(out, "it read wrong in ");
        }
        // passesWrong goes by position in the fault's wire list, not by wire number: for wires 1
        // and 5 the counts are in entries 0 and 1.
        putLong(out, fault.passesWrong[static_cast<std::size_t>(i)]);
        put(out, " of ");
        putLong(out, checkPasses);
        if (i == 0) {
            put(out, " passes");
        }
    }
}

// "steps 3, 4 and 5", "step 1".
void putSteps(Out out, unsigned steps) {
    int count = 0;
    // s & (s - 1) clears the lowest set bit, so the loop runs once per step: binary 11100 goes to
    // 11000, 10000, then 0, which counts 3. The total is needed beforehand to choose the plural
    // and to place " and " before the last step.
    for (unsigned s = steps; s != 0; s &= s - 1) {
        ++count;
    }
    put(out, count == 1 ? "step " : "steps ");
    int shown = 0;
    for (int step = 0; step < 32; ++step) {
        if (((steps >> static_cast<unsigned>(step)) & 1U) != 0) {
            if (shown > 0) {
                put(out, shown == count - 1 ? " and " : ", ");
            }
            // Bit 0 stands for step 1, so binary 11100, with bits 2, 3 and 4 set, prints "steps 3,
            // 4 and 5".
            putLong(out, step + 1);
            ++shown;
        }
    }
}

// "Analog input 0 reads the top of its range (+10 V) at steps 3, 4 and 5:
// it is out of range there, +10000.00 mV off output 0 at worst, beyond the
// 20 mV tolerance".
void putOutOfRange(Out out, const Fault &fault, double toleranceMv) {
    put(out, "Analog input ");
    putLong(out, fault.channel);
    put(out, " reads ");
    // An empty mask is skipped, because putSteps would print "steps " with no number after it.
    if (fault.stepsAtTop != 0) {
        put(out, "the top of its range (+10 V) at ");
        putSteps(out, fault.stepsAtTop);
    }
    if (fault.stepsAtBottom != 0) {
        // The shorter wording relies on the top having been named just before: "reads the top of
        // its range (+10 V) at step 5 and the bottom (-10 V) at step 1".
        put(out, fault.stepsAtTop != 0 ? " and the bottom (-10 V) at "
                                       : "the bottom of its range (-10 V) at ");
        putSteps(out, fault.stepsAtBottom);
    }
    put(out, ": it is out of range there, ");
    putMv(out, fault.errorMv);
    put(out, " mV off output ");
    putLong(out, fault.channel);
    put(out, " at worst, beyond the ");
    putTolerance(out, toleranceMv);
    put(out, " mV tolerance");
}

// The sentence a person reads of a fault, whole, with its period.
void putSentence(Out out, const Fault &fault, double toleranceMv, int checkPasses) {
    switch (fault.kind) {
        case Kind::Wiring:
            putWiring(out, fault.wiring);
            break;
        case Kind::Intermittent:
            putIntermittent(out, fault, checkPasses);
            putChar(out, '.');
            // This kind skips putEnd: its sentence already says in how many passes each wire read
            // wrong.
            return;
        case Kind::CounterMiscount:
            put(out, "The counter counted ");
            // The count is unsigned and has its own writer, so a large count isn't turned into a
            // negative number.
            report_format::putUnsigned(out, fault.counted);
            put(out, " of ");
            putLong(out, kExpectedEdges);
            put(out, " rising edges on A0");
            break;
        case Kind::CounterNoClear:
            put(out, "Clearing the counter left it at ");
            report_format::putUnsigned(out, fault.counted);
            break;
        case Kind::AnalogCrossed:
            put(out,
                "Analog channels 0 and 1 are crossed: each input follows the other channel's "
                "output");
            break;
        case Kind::AnalogOpen:
            put(out, "Analog input ");
            putLong(out, fault.channel);
            put(out, " does not follow output ");
            putLong(out, fault.channel);
            put(out, ": it is open, or not wired to it");
            break;
        case Kind::AnalogError:
            put(out, "Analog input ");
            putLong(out, fault.channel);
            put(out, " reads ");
            putMv(out, fault.errorMv);
            put(out, " mV off output ");
            putLong(out, fault.channel);
            put(out, ", beyond the ");
            putTolerance(out, toleranceMv);
            put(out, " mV tolerance");
            break;
        case Kind::AnalogOutOfRange:
            putOutOfRange(out, fault, toleranceMv);
            break;
    }
    // The kinds that break out of the switch leave their sentence open, and its period and pass
    // count are added here. A new kind should end without a period too.
    putEnd(out, fault.intermittent, fault.passes, checkPasses);
}

void putFault(Out out, const Fault &fault, double toleranceMv, int checkPasses) {
    put(out, "  ");
    putSentence(out, fault, toleranceMv, checkPasses);
    putChar(out, '\n');
    if (fault.kind == Kind::Wiring && fault.wiring.kind == digital::Kind::Unexplained) {
        const digital::Direction direction = fault.wiring.direction;
        // Each test rules out only the opposite direction, so Both prints two lines and a fault in
        // one direction prints just the readings that show it.
        if (direction != digital::Direction::BToA) {
            putReadings(out, "A", "B", fault.wiring.readAToB);
        }
        if (direction != digital::Direction::AToB) {
            putReadings(out, "B", "A", fault.wiring.readBToA);
        }
    }
}

// A --for duration as given: in hours, minutes or seconds.
void putDuration(Out out, long seconds) {
    // The largest unit that divides evenly is used, so nothing is rounded: 7200 gives "2h", 5400
    // gives "90m" and 90 gives "90s". Hours must be tested first, since a multiple of 3600 is also
    // a multiple of 60.
    if (seconds % 3600 == 0) {
        putLong(out, seconds / 3600);
        putChar(out, 'h');
    } else if (seconds % 60 == 0) {
        putLong(out, seconds / 60);
        putChar(out, 'm');
    } else {
        putLong(out, seconds);
        putChar(out, 's');
    }
}

void putCheck(Out out, const CheckResult &check, const Report &report) {
    put(out, checkName(check.check));
    put(out, ": ");
    put(out, verdictWord(check.verdict));
    // A check that ended in an error names the failed call where the others may give measurements,
    // so an analog check cut short shows no worst errors.
    if (check.verdict == Verdict::Error) {
        put(out, " after ");
        putCalls(out, check.calls);
        put(out, " in ");
        report_format::putMilliseconds(out, check.durationUs);
        put(out, " ms: ");
        writeErrorSentence(out, check, report);
    } else {
        put(out, ", ");
        putCalls(out, check.calls);
        put(out, " in ");
        report_format::putMilliseconds(out, check.durationUs);
        put(out, " ms");
        if (check.check == Check::Analog) {
            put(out, "; worst error:");
            for (int channel = 0; channel < kAnalogChannels; ++channel) {
                put(out, channel == 0 ? " channel " : ", channel ");
                putLong(out, channel);
                putChar(out, ' ');
                putMv(out, check.worstErrorMv[static_cast<std::size_t>(channel)]);
                put(out, " mV");
            }
            put(out, " (tolerance ");
            putTolerance(out, report.toleranceMv);
            put(out, " mV)");
        }
    }
    putChar(out, '\n');
    // This runs for an Error verdict too, so faults recorded in a check that later failed are
    // still printed.
    writeCheckSentences(out, check, report);
    // Not a sentence: the record forms draw the cable their own way.
    if (check.check == Check::Digital && check.verdict == Verdict::Fault) {
        drawCable(out, check);
    }
}

}  // namespace

const char *simulatedStatusName(int status) {
    // The simulated board's codes, as its header names them.
    constexpr const char *kNames[] = {
        "SIM_BAD_BOARD",     "SIM_NO_BOARD",  "SIM_BAD_PORT",    "SIM_BAD_DIRECTION",
        "SIM_PORT_IS_INPUT", "SIM_BAD_VALUE", "SIM_BAD_POINTER", "SIM_BAD_SETTING",
        "SIM_BAD_CHANNEL",   "SIM_BAD_RANGE", "SIM_BAD_COUNTER",
    };
    constexpr int kFirst = 1001;
    // The code is its place in the table plus 1001, so the order of the names matters: 1004 gives
    // index 3, "SIM_BAD_DIRECTION". Codes outside 1001 to 1011 give null, which the caller must
    // test for.
    const int index = status - kFirst;
    return index >= 0 && index < static_cast<int>(std::size(kNames))
               ? kNames[static_cast<std::size_t>(index)]
               : nullptr;
}

void writeCall(Out out, const Call &call) {
    const auto port = [out](int code) {
        put(out, code == DRV_PORT_A ? "port A" : code == DRV_PORT_B ? "port B" : "port ");
        if (code != DRV_PORT_A && code != DRV_PORT_B) {
            putLong(out, code);
        }
    };
    const char *name = "";
    switch (call.operation) {
        case Operation::None:
            put(out, "a library call");
            // With no operation recorded there are no arguments to show, so this returns before
            // the parenthesis is opened.
            return;
        case Operation::DConfigPort:
            name = "cbDConfigPort";
            break;
        case Operation::DOut:
            name = "cbDOut";
            break;
        case Operation::DIn:
            name = "cbDIn";
            break;
        case Operation::CIn32:
            name = "cbCIn32";
            break;
        case Operation::CClear:
            name = "cbCClear";
            break;
        case Operation::AOut:
            name = "cbAOut";
            break;
        case Operation::AIn:
            name = "cbAIn";
            break;
    }
    put(out, name);
    put(out, "(board ");
    putLong(out, call.board);
    put(out, ", ");
    // The second switch writes the arguments that suit the operation, since target and value mean
    // different things from call to call. An analog output reads like "cbAOut(board 0, channel 1,
    // 2048)".
    switch (call.operation) {
        case Operation::DConfigPort:
            port(call.target);
            put(out, call.value != 0 ? ", output" : ", input");
            break;
        case Operation::DOut:
            port(call.target);
            put(out, ", 0x");
            // Shown in hex because each bit of the value is one line of the port.
            report_format::putHexByte(out, static_cast<unsigned int>(call.value));
            break;
        case Operation::DIn:
            port(call.target);
            break;
        case Operation::CIn32:
        case Operation::CClear:
            put(out, "counter ");
            putLong(out, call.target);
            break;
        case Operation::AOut:
            put(out, "channel ");
            putLong(out, call.target);
            put(out, ", ");
            putLong(out, call.value);
            break;
        case Operation::AIn:
        // None has already returned above; it's listed so that the switch names each operation.
        case Operation::None:
            put(out, "channel ");
            putLong(out, call.target);
            break;
    }
    putChar(out, ')');
}

void writeErrorSentence(Out out, const CheckResult &check, const Report &report) {
    // Without a recorded call the status is all there is to report. Neither form ends in a period
    // or a newline; putCheck ends the line.
    if (check.failedCall.operation == Operation::None) {
        put(out, "a library call failed with status ");
        putLong(out, check.status);
        return;
    }
    writeCall(out, check.failedCall);
    put(out, " returned ");
    putLong(out, check.status);
    // A real driver library's codes are its own: shown as numbers.
    const char *name = report.simulated ? simulatedStatusName(check.status) : nullptr;
    if (name != nullptr) {
        put(out, " (");
        put(out, name);
        putChar(out, ')');
    }
}

// Gives other writers the same wording as the text report, without the indent, the newline or the
// readings that putFault adds. The check supplies the number of passes that an intermittent fault
// is counted against.
void writeFaultSentence(Out out, const Fault &fault, const CheckResult &check,
                        const Report &report) {
    putSentence(out, fault, report.toleranceMv, check.passes);
}

void writeCheckSentences(Out out, const CheckResult &check, const Report &report) {
    // This sentence comes first and replaces only the stuck faults; a fault of another kind in the
    // same check still gets its own line below.
    if (check.nothingDriven) {
        putNothingDriven(out, check, check.passes);
    }
    // The clamp keeps the index inside the fault array even if the count is wrong.
    const int faultCount = std::clamp(check.faultCount, 0, kMaxFaults);
    for (int i = 0; i < faultCount; ++i) {
        const Fault &fault = check.faults[static_cast<std::size_t>(i)];
        // One sentence for them all says more than eight alike.
        if (!(check.nothingDriven && isStuck(fault))) {
            putFault(out, fault, report.toleranceMv, check.passes);
        }
    }
    if (check.dependsOnFaultyWire0) {
        put(out,
            "  The counter's input is wire 0, which the digital check found faulty: this result "
            "depends on that wire.\n");
    }
}

void writeTextHeader(std::FILE *out, const Report &report) {
    put(out, "board-check: board ");
    putLong(out, report.board);
    put(out, ", driver library ");
    if (report.library[0] == '\0') {
        put(out, "unknown");
    } else {
        putPath(out, report.library);
    }
    if (report.simulated) {
        put(out, " (simulated board)");
    }
    // The modes are tested in order, so watch hides the soak and repeat settings, and soak hides
    // the plain pass count. A plain single pass adds nothing to the line.
    if (report.watch) {
        put(out, ", watched for ");
        putLong(out, report.cycles);
        put(out, report.cycles == 1 ? " cycle" : " cycles");
    } else if (report.soak) {
        put(out, ", passes");
        // The limits can be combined: 7200 seconds, until a fault and a repeat of 50 read ",
        // passes for 2h or until a fault, 50 at most".
        if (report.forSeconds > 0) {
            put(out, " for ");
            putDuration(out, report.forSeconds);
        }
        if (report.untilFault) {
            put(out, report.forSeconds > 0 ? " or until a fault" : " until a fault");
        }
        if (report.repeat > 0) {
            put(out, ", ");
            putLong(out, report.repeat);
            put(out, " at most");
        }
    } else if (report.repeat > 1) {
        put(out, ", ");
        putLong(out, report.repeat);
        put(out, " passes");
    }
    putChar(out, '\n');
    put(out, "board-check ");
    put(out, report.version);
    put(out, ", started ");
    // data() points into the text formatUtc returns, so it's used within the same statement; a
    // pointer kept for later could outlive that text.
    put(out, report_format::formatUtc(report.startedMs, true).data());
    // The table holds pointers to the report's labels, so the arrays aren't copied.
    const std::pair<const char *, const Label *> labels[] = {
        {", station ", &report.station},
        {", serial ", &report.serial},
        {", operator ", &report.operatorName},
    };
    for (const auto &[name, label] : labels) {
        if ((*label)[0] != '\0') {
            put(out, name);
            // Labels go through the same escaping as the library path, so a newline in a station
            // name can't split the header line.
            putPath(out, *label);
        }
    }
    putChar(out, '\n');
}

// An index outside the checks held writes nothing. Taking one check at a time lets a caller print
// each result as it comes, between writeTextHeader and writeTextEnd.
void writeTextCheck(std::FILE *out, const Report &report, int index) {
    if (index >= 0 && index < std::clamp(report.checkCount, 0, kChecks)) {
        putCheck(out, report.checks[static_cast<std::size_t>(index)], report);
    }
}

void writeTextEnd(std::FILE *out, const Report &report) {
    // In a soak the header can give only the limits, so the number of passes really made is
    // reported here.
    if (report.soak) {
        putLong(out, report.passes);
        put(out, report.passes == 1 ? " pass made\n" : " passes made\n");
    }
    put(out, "result: ");
    put(out, verdictWord(report.result));
    put(out, " in ");
    report_format::putMilliseconds(out, report.durationUs);
    put(out, " ms\n");
}

// Builds the whole report from the same three parts a caller can use one by one, so both ways
// print the same text.
void writeText(std::FILE *out, const Report &report) {
    writeTextHeader(out, report);
    const int checkCount = std::clamp(report.checkCount, 0, kChecks);
    for (int i = 0; i < checkCount; ++i) {
        writeTextCheck(out, report, i);
    }
    writeTextEnd(out, report);
}

}  // namespace report
