// The report for a person: a header, one line a check with one sentence a
// fault beneath it, and the result. Several explanations are listed
// numbered; wires no one or two faults explain are told wire by wire.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

#include "report_drawing.h"
#include "report_format.h"
#include "report_writers.h"
#include "sentences.h"
#include "shared_sentences.h"

namespace report {

namespace {

using report_format::Out;
using report_format::put;
using report_format::putChar;
using report_format::putLong;

template <std::size_t Size>
void putPath(Out out, const std::array<char, Size> &path) {
    // The search is bounded by the array's end, so a path that fills the array without a
    // terminating zero is taken at its full size and nothing past it is read.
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

// A --for duration as given: in hours, minutes or seconds.
void putDuration(Out out, long seconds) {
    // The largest unit that divides the seconds without a remainder wins, so nothing is rounded:
    // 7200 gives "2h", 5400 leaves 1800 over an hour and gives "90m", 90 gives "90s". Hours must
    // be tried first, since whole hours are whole minutes too. Zero would come out as "0h"; the
    // header asks only when the duration is above zero.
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

// Every verdict shares the opening "name: verdict". NotRun and Stopped then finish their own line
// and return; Error, Pass and Fault fall through to the common tail, which ends the line and puts
// sentences and drawing beneath it.
void putCheck(Out out, const CheckResult &check, const Report &report) {
    put(out, checkName(check.check));
    put(out, ": ");
    put(out, verdictWord(check.verdict));
    // A fault found before a stop cut a later pass short.
    if (check.stopped && check.verdict == Verdict::Fault) {
        put(out, " (stopped in its pass ");
        // The passes count the finished ones, so the pass that was cut short is the next: after 2
        // finished passes this says 3.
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
        // Passes finished before the stop may have found something, so their sentences and drawing
        // still follow. The return keeps this verdict from the branch below, which would write
        // calls and time a second time.
        writeCheckSentences(out, check, report, "  ");
        putDrawing(out, check);
        return;
    }
    if (check.verdict == Verdict::Error) {
        put(out, " after ");
        putCalls(out, check.calls);
        put(out, " in ");
        report_format::putMilliseconds(out, check.durationUs);
        put(out, " ms: ");
        // The error sentence continues the line and brings no line end; the shared tail adds it.
        writeErrorSentence(out, check, report);
    } else {
        put(out, ", ");
        putCalls(out, check.calls);
        put(out, " in ");
        report_format::putMilliseconds(out, check.durationUs);
        put(out, " ms");
        // Only Pass and Fault get here, so the analog figures stand beside a completed verdict,
        // and a passing check shows how near the tolerance it came.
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
    writeCheckSentences(out, check, report, "  ");
    putDrawing(out, check);
}

}  // namespace

// Two lines, made from the run's settings, start time and labels. No verdict, pass count or
// duration is read, so the header does not depend on a check having run.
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
    // The order decides: a watched run is told by its cycles even if it is also a soak run, and a
    // soak run words its own repeat limit. A plain run of one pass adds nothing.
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
        // The limits combine: 7200 seconds, until a fault and a repeat of 500 read ", passes for
        // 2h or until a fault, 500 at most".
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
    // The table points at the report's labels instead of copying them; its order is the order
    // printed, and empty ones are skipped.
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
    // An index outside the clamped count writes nothing, so a negative or oversized checkCount
    // cannot lead to a read beyond kChecks.
    if (index >= 0 && index < std::clamp(report.checkCount, 0, kChecks)) {
        putCheck(out, report.checks[static_cast<std::size_t>(index)], report);
    }
}

void writeTextEnd(std::FILE *out, const Report &report) {
    // A guide's steps come after its check, and the check says what they left.
    if (report.guide) {
        // A contradiction is worth telling even with no steps counted; only when both are missing
        // was no step taken.
        if (report.guideCount > 0 || report.guideContradicted) {
            put(out, "Guide:\n");
            writeGuideSteps(out, report, "  ");
        } else {
            put(out, "Guide: no step taken\n");
        }
    }
    // The stop sentence takes the place of the pass count, so a stopped soak run does not get both
    // lines.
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

// The same header, checks in index order and end that callers can also write piece by piece;
// keeping to that order gives the same layout.
void writeText(std::FILE *out, const Report &report) {
    writeTextHeader(out, report);
    const int checkCount = std::clamp(report.checkCount, 0, kChecks);
    for (int i = 0; i < checkCount; ++i) {
        writeTextCheck(out, report, i);
    }
    writeTextEnd(out, report);
}

}  // namespace report
