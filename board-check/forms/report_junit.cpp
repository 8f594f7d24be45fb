// The report as JUnit XML, as CI systems read it: one testsuite named
// board-check, one testcase a check. A fault is a failure whose message is
// the first sentence and whose text is all of them; a library error, or a
// run refused the board, is an error; a check that never ran is skipped.
#include <algorithm>
#include <cstddef>

#include "report_markup.h"
#include "report_writers.h"

namespace report {

namespace {

using report_format::Out;
using report_format::put;
using report_format::putLong;
using report_markup::putAttribute;
using report_markup::putEscaped;

struct Counts {
    int tests = 0;
    int failures = 0;
    int errors = 0;
    int skipped = 0;
};

const char *errorType(Refusal refusal) {
    switch (refusal) {
        case Refusal::BoardInUse:
            return "board-in-use";
        case Refusal::Lock:
            return "lock-error";
        case Refusal::Library:
            break;
    }
    return "library-error";
}

Counts countOf(const Report &report) {
    Counts counts;
    // A run that could not start is one test in error, never an empty pass.
    if (report.error[0] != '\0') {
        ++counts.tests;
        ++counts.errors;
    }
    // A stopped run is one more test in error: never green, whatever its
    // checks made of the passes they finished; so is a soak run's
    // checkpoint, which a power cut may leave as the last word.
    if (report.stopped || report.running) {
        ++counts.tests;
        ++counts.errors;
    }
    const int checkCount = std::clamp(report.checkCount, 0, kChecks);
    for (int i = 0; i < checkCount; ++i) {
        ++counts.tests;
        switch (report.checks[static_cast<std::size_t>(i)].verdict) {
            case Verdict::Pass:
                break;
            case Verdict::Fault:
                ++counts.failures;
                break;
            case Verdict::Error:
                ++counts.errors;
                break;
            case Verdict::Stopped:
            case Verdict::NotRun:
                ++counts.skipped;
                break;
        }
    }
    return counts;
}

void putCounts(Out out, const Counts &counts, const Report &report) {
    put(out, " tests=\"");
    putLong(out, counts.tests);
    put(out, "\" failures=\"");
    putLong(out, counts.failures);
    put(out, "\" errors=\"");
    putLong(out, counts.errors);
    put(out, "\" skipped=\"");
    putLong(out, counts.skipped);
    put(out, "\" time=\"");
    report_format::putSeconds(out, report.durationUs);
    put(out, "\"");
}

template <typename Value>
void putProperty(Out out, const char *name, const Value &value) {
    put(out, "      <property");
    putAttribute(out, "name", name);
    putAttribute(out, "value", value);
    put(out, "/>\n");
}

// A label or path, left out when it is empty.
template <std::size_t Size>
void putLabelProperty(Out out, const char *name, const std::array<char, Size> &value) {
    if (value[0] != '\0') {
        putProperty(out, name, value);
    }
}

void putProperties(Out out, const Report &report) {
    put(out, "    <properties>\n");
    putLabelProperty(out, "serial", report.serial);
    putLabelProperty(out, "station", report.station);
    putLabelProperty(out, "operator", report.operatorName);
    putLabelProperty(out, "library", report.library);
    putProperty(out, "simulated", report.simulated ? "true" : "false");
    putProperty(out, "version", report.version);
    putProperty(out, "started", report_format::formatUtc(report.startedMs, true).data());
    std::array<char, 24> number{};
    static_cast<void>(std::snprintf(number.data(), number.size(), "%d", report.board));
    putProperty(out, "board", number.data());
    // A soak run without --repeat has no pass limit: no repeat, as the
    // JSON's null; it says the passes made instead.
    if (report.repeat > 0) {
        static_cast<void>(std::snprintf(number.data(), number.size(), "%d", report.repeat));
        putProperty(out, "repeat", number.data());
    }
    if (report.soak) {
        static_cast<void>(
            std::snprintf(number.data(), number.size(), "%ld", static_cast<long>(report.passes)));
        putProperty(out, "passes", number.data());
    }
    put(out, "    </properties>\n");
}

// board-check, and the unit's serial when given: "board-check.SN-0042". A
// '.' would split the name into packages, so it becomes '_' here; the
// serial property keeps it as it is.
void putClassname(Out out, const Report &report) {
    put(out, "board-check");
    if (report.serial[0] == '\0') {
        return;
    }
    report_format::Text serial;
    for (std::size_t i = 0; i < report.serial.size() && report.serial[i] != '\0'; ++i) {
        report_format::putChar(serial, report.serial[i] == '.' ? '_' : report.serial[i]);
    }
    put(out, ".");
    putEscaped(out, serial.bytes.data(), serial.length);
}

void putTestcase(Out out, const CheckResult &check, const Report &report) {
    put(out, "    <testcase");
    putAttribute(out, "name", checkName(check.check));
    put(out, " classname=\"");
    putClassname(out, report);
    put(out, "\"");
    put(out, " time=\"");
    report_format::putSeconds(out, check.durationUs);
    put(out, "\"");
    const report_markup::Sentences sentences = report_markup::sentencesOf(check, report);
    // A guide's steps are the digital check's further evidence: its output,
    // as a CI view shows a testcase's, one step a line.
    const bool guided = report.guide && check.check == Check::Digital &&
                        (report.guideCount > 0 || report.guideContradicted);
    switch (check.verdict) {
        case Verdict::Pass:
            if (!guided) {
                put(out, "/>\n");
                return;
            }
            put(out, ">\n");
            break;
        case Verdict::Fault: {
            // Cut short by a stop, it says after how many passes it saw it.
            report_format::Text stopped;
            if (check.stopped) {
                put(stopped, " (stopped after ");
                putLong(stopped, check.passes);
                put(stopped, check.passes == 1 ? " pass)" : " passes)");
            }
            put(out, ">\n      <failure type=\"fault\" message=\"");
            putEscaped(out, sentences.lines.bytes.data(), sentences.firstLength);
            putEscaped(out, stopped.bytes.data(), stopped.length);
            put(out, "\">");
            putEscaped(out, sentences.lines.bytes.data(), sentences.lines.length);
            putEscaped(out, stopped.bytes.data(), stopped.length);
            put(out, "</failure>\n");
            break;
        }
        case Verdict::Error: {
            report_format::Text what;
            writeErrorSentence(what, check, report);
            put(out, ">\n      <error type=\"library-error\"");
            putAttribute(out, "message", what.bytes.data(), what.length);
            put(out, ">");
            putEscaped(out, what.bytes.data(), what.length);
            if (sentences.lines.length > 0) {
                put(out, ".\n");  // and what the passes before it found
                putEscaped(out, sentences.lines.bytes.data(), sentences.lines.length);
            }
            put(out, "</error>\n");
            break;
        }
        case Verdict::Stopped:
            put(out,
                ">\n      <skipped message=\"stopped: a stop request ended the run during "
                "this check\"/>\n");
            break;
        case Verdict::NotRun:
            put(out,
                ">\n      <skipped message=\"not run: the run ended before this check "
                "began\"/>\n");
            break;
    }
    if (guided) {
        report_format::Text steps;
        put(steps, "Guide:\n");
        writeGuideSteps(steps, report, "");
        put(out, "      <system-out>");
        putEscaped(out, steps.bytes.data(), steps.length);
        put(out, "</system-out>\n");
    }
    put(out, "    </testcase>\n");
}

}  // namespace

void writeJunit(std::FILE *out, const Report &report) {
    const Counts counts = countOf(report);
    put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    put(out, "<testsuites name=\"board-check\"");
    putCounts(out, counts, report);
    put(out, ">\n");
    put(out, "  <testsuite name=\"board-check\"");
    putCounts(out, counts, report);
    // Local time without a zone is what the schema allows; UTC it is.
    putAttribute(out, "timestamp", report_format::formatUtc(report.startedMs, false).data());
    if (report.station[0] != '\0') {
        putAttribute(out, "hostname", report.station);
    }
    put(out, ">\n");
    putProperties(out, report);
    const int checkCount = std::clamp(report.checkCount, 0, kChecks);
    for (int i = 0; i < checkCount; ++i) {
        putTestcase(out, report.checks[static_cast<std::size_t>(i)], report);
    }
    if (report.stopped || report.running) {
        report_format::Text what;
        writeStopSentence(what, report);
        put(out, "    <testcase name=\"run\" classname=\"");
        putClassname(out, report);
        put(out, "\" time=\"");
        report_format::putSeconds(out, report.durationUs);
        put(out, report.running ? "\">\n      <error type=\"running\""
                                : "\">\n      <error type=\"stopped\"");
        putAttribute(out, "message", what.bytes.data(), what.length);
        put(out, ">");
        putEscaped(out, what.bytes.data(), what.length);
        put(out, "</error>\n    </testcase>\n");
    }
    if (report.error[0] != '\0') {
        // The library that cannot answer, or the board that cannot be had.
        put(out, "    <testcase name=\"");
        put(out, report.refusal == Refusal::Library ? "library" : "board");
        put(out, "\" classname=\"");
        putClassname(out, report);
        put(out, "\" time=\"0.000000\">\n      <error type=\"");
        put(out, errorType(report.refusal));
        put(out, "\"");
        putAttribute(out, "message", report.error.data());
        put(out, ">");
        putEscaped(out, report.error);
        put(out, "</error>\n    </testcase>\n");
    }
    put(out, "  </testsuite>\n</testsuites>\n");
}

}  // namespace report
