// The sentences every form of the report and hold say: a failed call, the
// error, the stop, and a check's fault sentences.
#include "shared_sentences.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "guide_sentences.h"
#include "sentences.h"

namespace report {

namespace {

using report_format::Out;
using report_format::put;
using report_format::putChar;
using report_format::putLong;

// How often a fault seen in only some passes showed.
void putEnd(Out out, bool intermittent, int passes, int checkPasses) {
    // `passes` is how many passes showed the fault and `checkPasses` how many the check made. For
    // a fault that is not intermittent nothing is added.
    if (intermittent) {
        put(out, " Intermittent: seen in ");
        putLong(out, passes);
        put(out, " of ");
        putLong(out, checkPasses);
        put(out, " passes.");
    }
}

// The sentence a person reads of a fault, whole, with its period. An
// intermittent fault's own sentence says how often already.
void putSentence(Out out, const Fault &fault, const CheckResult &check, double toleranceMv) {
    sentences::faultSentence(out, fault, check, toleranceMv);
    // The Intermittent kind is left out because its own sentence already gives the count for each
    // wire; adding this would say it twice.
    putEnd(out, fault.intermittent && fault.kind != Kind::Intermittent, fault.passes, check.passes);
}

// Each explanation numbered, its faults beneath one another.
void putAlternatives(Out out, const digital::Diagnosis &diagnosis, int group, const char *indent) {
    const int count = digital::choiceCount(diagnosis, group);
    for (int a = 0; a < count; ++a) {
        const digital::Explanation e = digital::choiceOf(diagnosis, group, a);
        // Keeps the index inside the explanation's fault list whatever the count says.
        const int faults = std::clamp(e.faultCount, 0, digital::kMaxExplanationFaults);
        for (int i = 0; i < faults; ++i) {
            put(out, indent);
            if (i == 0) {
                put(out, "  ");
                putLong(out, a + 1);
                put(out, ". ");
            } else {
                put(out, "     ");
            }
            sentences::wiringSentence(out, e.faults[static_cast<std::size_t>(i)]);
            putChar(out, '\n');
        }
    }
}

void putMisreads(Out out, const digital::Diagnosis &diagnosis, const char *indent) {
    for (int n = 0; n < digital::kWires; ++n) {
        // The sentence goes to a buffer first, so that the indent and line end are written only
        // for wires that have something to tell. A fresh buffer for each wire keeps the last one's
        // text out.
        report_format::Text line;
        if (sentences::misreadSentence(line, diagnosis, n)) {
            put(out, indent);
            put(out, "  ");
            put(out, line.bytes.data());
            putChar(out, '\n');
        }
    }
}

// Writes the fault's own line, then the lines that belong beneath it: the explanations when
// several fit, or what each wire misread when none does. Other kinds have the one line only.
void putFault(Out out, const Fault &fault, const CheckResult &check, double toleranceMv,
              const char *indent) {
    put(out, indent);
    putSentence(out, fault, check, toleranceMv);
    putChar(out, '\n');
    if (fault.kind == Kind::WiringAmbiguous) {
        putAlternatives(out, check.diagnosis, fault.group, indent);
    } else if (fault.kind == Kind::WiringUnexplained) {
        putMisreads(out, check.diagnosis, indent);
    }
}

}  // namespace

// Returns null for a code outside the table, which writeErrorSentence takes as a sign to show the
// number alone.
const char *simulatedStatusName(int status) {
    // The simulated board's codes, as its header names them.
    constexpr const char *kNames[] = {
        "SIM_BAD_BOARD",     "SIM_NO_BOARD",  "SIM_BAD_PORT",    "SIM_BAD_DIRECTION",
        "SIM_PORT_IS_INPUT", "SIM_BAD_VALUE", "SIM_BAD_POINTER", "SIM_BAD_SETTING",
        "SIM_BAD_CHANNEL",   "SIM_BAD_RANGE", "SIM_BAD_COUNTER",
    };
    constexpr int kFirst = 1001;
    const int index = status - kFirst;
    return index >= 0 && index < static_cast<int>(std::size(kNames))
               ? kNames[static_cast<std::size_t>(index)]
               : nullptr;
}

// Writes a call as it might look in source, such as "cbDOut(board 0, port A, 0x4B)". The first
// switch picks the name, the second the arguments that operation has.
void writeCall(Out out, const Call &call) {
    const auto port = [out](int target) {
        put(out, "port ");
        // A port is held as the character code of its letter; any other target is shown as its
        // number.
        if (target == 'A' || target == 'B') {
            putChar(out, static_cast<char>(target));
        } else {
            putLong(out, target);
        }
    };
    const char *name = "";
    switch (call.operation) {
        case Operation::None:
            put(out, "a library call");
            // With no operation recorded there are no arguments to show, so this leaves before the
            // bracket is opened.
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
    switch (call.operation) {
        case Operation::DConfigPort:
            port(call.target);
            // For a port configuration the value is a direction: any non-zero value means output.
            put(out, call.value != 0 ? ", output" : ", input");
            break;
        case Operation::DOut:
            port(call.target);
            put(out, ", 0x");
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
        // Never reached with None, which returned above; it is listed so that the switch names
        // every operation.
        case Operation::None:
            put(out, "channel ");
            putLong(out, call.target);
            break;
    }
    putChar(out, ')');
}

// A clause without capital or period. When no call was recorded only the status can be given;
// otherwise the call comes first, then the status, then its name if there is one.
void writeErrorSentence(Out out, const CheckResult &check, const Report &report) {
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

void writeStopSentence(Out out, const Report &report) {
    // Tested first: while a run is going on nothing has stopped it, so none of the wording below
    // applies.
    if (report.running) {
        put(out, "running: ");
        putLong(out, report.passes);
        put(out, report.passes == 1 ? " pass" : " passes");
        put(out, " made when this was written, before the run ended");
        return;
    }
    put(out, "stopped by ");
    put(out, report.stoppedBy[0] != '\0' ? report.stoppedBy : "a stop request");
    put(out, " after ");
    // A guided run is measured in steps taken after the digital check. If not even one pass was
    // made, that check cannot be claimed, and the plain count of passes below is used.
    if (report.guide && report.passes > 0) {
        put(out, "the digital check and ");
        putLong(out, report.guideCount);
        put(out, report.guideCount == 1 ? " step of the guide" : " steps of the guide");
        return;
    }
    putLong(out, report.passes);
    // Only a run with a set number of passes has a total: 3 of 20 reads "3 of 20 passes". A watch
    // gives its count alone, even when `repeat` is set.
    if (report.repeat > 0 && !report.watch) {
        put(out, " of ");
        putLong(out, report.repeat);
        put(out, " passes");
    } else {
        put(out, report.passes == 1 ? " pass" : " passes");
    }
}

// The sentence alone, with no indent, line end, explanations or misread lines, unlike what
// putFault writes in writeCheckSentences.
void writeFaultSentence(Out out, const Fault &fault, const CheckResult &check,
                        const Report &report) {
    putSentence(out, fault, check, report.toleranceMv);
}

void writeDependsOnWire0Sentence(Out out) {
    put(out,
        "The counter's input is wire 0, which the digital check found faulty: this result "
        "depends on that wire.");
}

// Puts each sentence on a line of its own behind `indent`: the faults in their stored order, then
// the remark on wire 0, then what undriven inputs read.
void writeCheckSentences(Out out, const CheckResult &check, const Report &report,
                         const char *indent) {
    const int faultCount = std::clamp(check.faultCount, 0, kMaxFaults);
    for (int i = 0; i < faultCount; ++i) {
        putFault(out, check.faults[static_cast<std::size_t>(i)], check, report.toleranceMv, indent);
    }
    if (check.dependsOnFaultyWire0) {
        put(out, indent);
        writeDependsOnWire0Sentence(out);
        putChar(out, '\n');
    }
    // Last, so that a fault stays the first sentence.
    report_format::Text undriven;
    // The order of the tests matters: the diagnosis is asked only for a digital check that made at
    // least one pass, and the buffer is filled by the last test, just before it is printed.
    if (check.check == Check::Digital && check.passes > 0 &&
        sentences::undrivenSentence(undriven, check.diagnosis)) {
        put(out, indent);
        put(out, undriven.bytes.data());
        putChar(out, '\n');
    }
}

void writeGuideSteps(Out out, const Report &report, const char *indent) {
    const int count = std::clamp(report.guideCount, 0, kMaxGuideSteps);
    for (int i = 0; i < count; ++i) {
        const GuideEntry &entry = report.guideSteps[static_cast<std::size_t>(i)];
        put(out, indent);
        putLong(out, i + 1);
        put(out, ". ");
        // The pointer is used within the same statement, so the text behind it still exists even
        // if the call returned it by value.
        put(out, guide::entrySentence(entry).data());
        put(out, "; ");
        put(out, guide::leftLine(entry.left).data());
        putChar(out, '\n');
    }
    // Comes after the numbered steps and does not depend on there being any.
    if (report.guideContradicted) {
        put(out, indent);
        put(out, guide::kFitsNothing);
        putChar(out, '\n');
    }
}

}  // namespace report
