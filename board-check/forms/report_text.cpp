// The report for a person: a header, one line a check with one sentence a
// fault beneath it, and the result. Several explanations are listed
// numbered; wires no one or two faults explain are told wire by wire.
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
#include "sentences.h"

namespace report {

namespace {

using report_format::Out;
using report_format::put;
using report_format::putChar;
using report_format::putLong;

template <std::size_t Size>
void putPath(Out out, const std::array<char, Size> &path) {
    const auto length =
        static_cast<std::size_t>(std::find(path.begin(), path.end(), '\0') - path.begin());
    report_format::putShown(out, path.data(), length);
}

void putCalls(Out out, long calls) {
    putLong(out, calls);
    put(out, calls == 1 ? " call" : " calls");
}

void putMv(Out out, double value) { sentences::putMillivolts(out, value); }

void putTolerance(Out out, double value) { sentences::putTolerance(out, value); }

// How often a fault seen in only some passes showed.
void putEnd(Out out, bool intermittent, int passes, int checkPasses) {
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
    putEnd(out, fault.intermittent && fault.kind != Kind::Intermittent, fault.passes, check.passes);
}

// Each explanation numbered, its faults beneath one another.
void putAlternatives(Out out, const digital::Diagnosis &diagnosis) {
    const int count = std::clamp(diagnosis.alternativeCount, 0, digital::kMaxAlternatives);
    for (int a = 0; a < count; ++a) {
        const digital::Explanation &e = diagnosis.alternatives[static_cast<std::size_t>(a)];
        const int faults = std::clamp(e.faultCount, 0, digital::kMaxExplanationFaults);
        for (int i = 0; i < faults; ++i) {
            if (i == 0) {
                put(out, "    ");
                putLong(out, a + 1);
                put(out, ". ");
            } else {
                put(out, "       ");
            }
            sentences::wiringSentence(out, e.faults[static_cast<std::size_t>(i)]);
            putChar(out, '\n');
        }
    }
}

void putMisreads(Out out, const digital::Diagnosis &diagnosis) {
    for (int n = 0; n < digital::kWires; ++n) {
        report_format::Text line;
        if (sentences::misreadSentence(line, diagnosis, n)) {
            put(out, "    ");
            put(out, line.bytes.data());
            putChar(out, '\n');
        }
    }
}

void putFault(Out out, const Fault &fault, const CheckResult &check, double toleranceMv) {
    put(out, "  ");
    putSentence(out, fault, check, toleranceMv);
    putChar(out, '\n');
    if (fault.kind == Kind::WiringAmbiguous) {
        putAlternatives(out, check.diagnosis);
    } else if (fault.kind == Kind::WiringUnexplained) {
        putMisreads(out, check.diagnosis);
    }
}

// A --for duration as given: in hours, minutes or seconds.
void putDuration(Out out, long seconds) {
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

// Not a sentence: the record forms draw the cable their own way. A check
// stopped, or in error, after passes that found a fault draws what they read,
// as the HTML does.
void putDrawing(Out out, const CheckResult &check) {
    if (check.check == Check::Digital && check.faultCount > 0) {
        drawCable(out, check);
    }
}

void putCheck(Out out, const CheckResult &check, const Report &report) {
    put(out, checkName(check.check));
    put(out, ": ");
    put(out, verdictWord(check.verdict));
    // A fault found before a stop cut a later pass short.
    if (check.stopped && check.verdict == Verdict::Fault) {
        put(out, " (stopped in its pass ");
        putLong(out, check.passes + 1);
        putChar(out, ')');
    }
    if (check.verdict == Verdict::NotRun) {
        put(out, ": the run ended before it began\n");
        return;
    }
    if (check.verdict == Verdict::Stopped) {
        put(out, " after ");
        putCalls(out, check.calls);
        put(out, " in ");
        report_format::putMilliseconds(out, check.durationUs);
        put(out, " ms, in its pass ");
        putLong(out, check.passes + 1);
        putChar(out, '\n');
        writeCheckSentences(out, check, report);
        putDrawing(out, check);
        return;
    }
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
    writeCheckSentences(out, check, report);
    putDrawing(out, check);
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
        case Operation::None:
            put(out, "channel ");
            putLong(out, call.target);
            break;
    }
    putChar(out, ')');
}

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
    put(out, "stopped by ");
    put(out, report.stoppedBy[0] != '\0' ? report.stoppedBy : "a stop request");
    put(out, " after ");
    putLong(out, report.passes);
    if (report.repeat > 0 && !report.watch) {
        put(out, " of ");
        putLong(out, report.repeat);
        put(out, " passes");
    } else {
        put(out, report.passes == 1 ? " pass" : " passes");
    }
}

void writeFaultSentence(Out out, const Fault &fault, const CheckResult &check,
                        const Report &report) {
    putSentence(out, fault, check, report.toleranceMv);
}

void writeDependsOnWire0Sentence(Out out) {
    put(out,
        "The counter's input is wire 0, which the digital check found faulty: this result "
        "depends on that wire.");
}

void writeCheckSentences(Out out, const CheckResult &check, const Report &report) {
    const int faultCount = std::clamp(check.faultCount, 0, kMaxFaults);
    for (int i = 0; i < faultCount; ++i) {
        putFault(out, check.faults[static_cast<std::size_t>(i)], check, report.toleranceMv);
    }
    if (check.dependsOnFaultyWire0) {
        put(out, "  ");
        writeDependsOnWire0Sentence(out);
        putChar(out, '\n');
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
    if (report.watch) {
        put(out, ", watched for ");
        putLong(out, report.cycles);
        put(out, report.cycles == 1 ? " cycle" : " cycles");
    } else if (report.soak) {
        put(out, ", passes");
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
    put(out, report_format::formatUtc(report.startedMs, true).data());
    const std::pair<const char *, const Label *> labels[] = {
        {", station ", &report.station},
        {", serial ", &report.serial},
        {", operator ", &report.operatorName},
    };
    for (const auto &[name, label] : labels) {
        if ((*label)[0] != '\0') {
            put(out, name);
            putPath(out, *label);
        }
    }
    putChar(out, '\n');
}

void writeTextCheck(std::FILE *out, const Report &report, int index) {
    if (index >= 0 && index < std::clamp(report.checkCount, 0, kChecks)) {
        putCheck(out, report.checks[static_cast<std::size_t>(index)], report);
    }
}

void writeTextEnd(std::FILE *out, const Report &report) {
    if (report.stopped) {
        writeStopSentence(out, report);
        putChar(out, '\n');
    } else if (report.soak) {
        putLong(out, report.passes);
        put(out, report.passes == 1 ? " pass made\n" : " passes made\n");
    }
    put(out, "result: ");
    put(out, verdictWord(report.result));
    put(out, " in ");
    report_format::putMilliseconds(out, report.durationUs);
    put(out, " ms\n");
}

void writeText(std::FILE *out, const Report &report) {
    writeTextHeader(out, report);
    const int checkCount = std::clamp(report.checkCount, 0, kChecks);
    for (int i = 0; i < checkCount; ++i) {
        writeTextCheck(out, report, i);
    }
    writeTextEnd(out, report);
}

}  // namespace report
