#include "station.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "checks.h"
#include "names.h"
#include "program.h"
#include "report_format.h"
#include "report_writers.h"
#include "runner.h"
#include "summary.h"

namespace station {

namespace {

bool carried(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
           byte >= 0x80;
}

// The most of a serial a name keeps, cut between letters: a whole name
// must fit in the 255 bytes a folder entry takes.
constexpr std::size_t kMostSerialBytes = 128;

double share(long part, long whole) {
    return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

Stem recordStem(const char *serial, std::int64_t startedMs) {
    Stem stem{};
    std::size_t length = std::min(std::strlen(serial), kMostSerialBytes);
    while (length > 0 && (static_cast<unsigned char>(serial[length]) & 0xC0U) == 0x80U) {
        --length;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(serial[i]);
        stem[at++] = carried(byte) && !(i == 0 && byte == '.') ? static_cast<char>(byte) : '_';
    }
    stem[at++] = '_';
    // "2026-12-20T12:05:01Z" without its dashes and colons.
    const report_format::Utc utc = report_format::formatUtc(startedMs, true);
    for (const char c : utc) {
        if (c == '\0') {
            break;
        }
        if (c != '-' && c != ':') {
            stem[at++] = c;
        }
    }
    return stem;
}

Line tally(const Session &session) {
    long passed = 0;
    long firstPassed = 0;
    for (const auto &[serial, tested] : session) {
        passed += tested.lastPassed ? 1 : 0;
        firstPassed += tested.firstPassed ? 1 : 0;
    }
    const auto units = static_cast<long>(session.size());
    Line line{};
    static_cast<void>(
        std::snprintf(line.data(), line.size(),
                      "%ld %s: %ld passed, %ld failed; yield %.1f%%, first-pass yield %.1f%%",
                      units, units == 1 ? "unit" : "units", passed, units - passed,
                      share(passed, units), share(firstPassed, units)));
    return line;
}

Line retestQuestion(const char *serial, const Earlier &earlier, std::int64_t nowMs) {
    const report_format::Utc then = report_format::formatUtc(earlier.lastStartedMs, true);
    const report_format::Utc now = report_format::formatUtc(nowMs, true);
    // "2026-12-20T12:05:01Z": the day is its first 10 characters, the time
    // the 5 after the T.
    const int dayLength = std::strncmp(then.data(), now.data(), 10) == 0 ? 0 : 11;
    std::array<char, 20> when{};
    static_cast<void>(std::snprintf(when.data(), when.size(), "%.*s%.5s", dayLength, then.data(),
                                    then.data() + 11));
    if (dayLength > 0) {
        when[10] = ' ';
    }
    Line line{};
    static_cast<void>(std::snprintf(line.data(), line.size(),
                                    "%s was tested at %s (%s); test it again? [y/n] ", serial,
                                    when.data(), report::verdictWord(earlier.last)));
    return line;
}

}  // namespace station

namespace modes {

namespace {

using station::Earlier;
using station::History;

report::Verdict verdictOf(summary::Result result) {
    switch (result) {
        case summary::Result::Pass:
            return report::Verdict::Pass;
        case summary::Result::Fault:
            return report::Verdict::Fault;
        case summary::Result::Stopped:
            return report::Verdict::Stopped;
        default:
            return report::Verdict::Error;
    }
}

// The station's log as History: each serial's records of a unit's test.
// False when the log is there but cannot be read.
bool readHistory(const char *log, History &history, const Program &program) {
    std::FILE *in = program.openToRead(log);
    if (in == nullptr) {
        return errno == ENOENT;
    }
    static summary::Tally read;  // large: kept off the stack
    read = summary::Tally{};
    read.files.emplace_back(log);
    const bool whole = summary::readStream(read, in, 0);
    static_cast<void>(std::fclose(in));
    for (const auto &[serial, unit] : read.whole.units) {
        Earlier &earlier = history[serial];
        earlier.records = static_cast<int>(unit.records);
        earlier.lastStartedMs = unit.last.started * 1000;
        earlier.last = verdictOf(unit.lastResult);
        earlier.firstPassed = unit.firstResult == summary::Result::Pass;
    }
    return whole;
}

// A line of standard input, its line end taken off; false at its end or
// when a stop request cut the wait. `length` counts a NUL byte too, which
// would otherwise cut the text short unseen.
bool readLine(const Program &program, std::array<char, 1024> &line, std::size_t &length) {
    length = 0;
    // Waited for in steps: a Ctrl-C that comes before the read begins
    // would not interrupt it.
    constexpr int kStepMs = 100;
    while (!program.inputWaiting(kStepMs)) {
        if (checks::stopRequest.load() != 0) {
            return false;
        }
    }
    int c = std::fgetc(stdin);
    if (c == EOF) {
        std::clearerr(stdin);
        return false;
    }
    // Longer than any serial: the rest of it is read and dropped, and what
    // was kept is refused as too long.
    for (; c != EOF && c != '\n'; c = std::fgetc(stdin)) {
        if (length + 1 < line.size()) {
            line[length++] = static_cast<char>(c);
        }
    }
    if (c == EOF) {
        std::clearerr(stdin);
    }
    while (length > 0 && line[length - 1] == '\r') {
        --length;
    }
    line[length] = '\0';
    return checks::stopRequest.load() == 0;
}

// A y or an n, asked until it is one; false for n, the end of input or a
// stop request.
bool askYes(const Program &program, const char *question) {
    std::array<char, 1024> answer{};
    std::size_t length = 0;
    while (true) {
        static_cast<void>(std::fputs(question, stdout));
        static_cast<void>(std::fflush(stdout));
        if (!readLine(program, answer, length)) {
            static_cast<void>(std::fputc('\n', stdout));
            return false;
        }
        if (length == 1 && (answer[0] == 'y' || answer[0] == 'Y')) {
            return true;
        }
        if (length == 1 && (answer[0] == 'n' || answer[0] == 'N')) {
            return false;
        }
    }
}

void say(const char *text) { static_cast<void>(std::fprintf(stderr, "board-check: %s\n", text)); }

}  // namespace

int runStation(const command_line::Options &options, report::Report &report,
               const Program &program) {
    History history;
    if (options.appendFile != nullptr && !readHistory(options.appendFile, history, program)) {
        static_cast<void>(std::fputs("board-check: could not read the station log ", stderr));
        report_format::putShown(stderr, options.appendFile, std::strlen(options.appendFile));
        static_cast<void>(std::fprintf(stderr, ": %s\n", std::strerror(errno)));
        return 1;
    }
    const bool person = program.inputIsTerminal();
    program.unbufferInput();
    station::Session session;
    int status = 0;
    static const report::Report kNone{};
    std::array<char, 1024> serial{};
    std::size_t length = 0;
    while (checks::stopRequest.load() == 0) {
        if (person) {
            static_cast<void>(std::fputs("Serial (scan, or Enter to end): ", stdout));
            static_cast<void>(std::fflush(stdout));
        }
        if (!readLine(program, serial, length)) {
            if (person) {
                static_cast<void>(std::fputc('\n', stdout));
            }
            break;
        }
        if (length == 0) {
            break;
        }
        if (std::strlen(serial.data()) != length || !command_line::isLabel(serial.data())) {
            static_cast<void>(std::fputs(
                "board-check: a serial is printable text of 1 to 64 characters, not \"", stderr));
            report_format::putShown(stderr, serial.data(), length);
            static_cast<void>(std::fputs("\"; scan it again\n", stderr));
            continue;
        }
        const std::string unit = serial.data();
        const auto earlier = history.find(unit);
        if (person && earlier != history.end() &&
            !askYes(program,
                    station::retestQuestion(serial.data(), earlier->second, runner::utcNowMs())
                        .data())) {
            if (checks::stopRequest.load() != 0) {
                break;
            }
            continue;
        }

        // Each unit answers as board N, or is no unit yet.
        checks::Session probe;
        probe.board = options.board;
        if (checks::answers(probe) != checks::Outcome::Done) {
            if (checks::stopRequest.load() != 0) {
                break;
            }
            static_cast<void>(std::fprintf(stderr,
                                           "board-check: no board answers as board %d: connect the "
                                           "unit, or configure it as board %d\n",
                                           options.board, options.board));
            continue;
        }

        command_line::Options unitOptions = options;
        unitOptions.serial = serial.data();
        report = kNone;
        program.label(unitOptions, report);
        static_cast<void>(program.identify(report));
        report.attempt = (earlier != history.end() ? earlier->second.records : 0) + 1;
        const runner::Ending ending = runner::run(unitOptions, report);

        // "SN-0042: FAULT in 41.2 ms", then each check's lines.
        static_cast<void>(std::fputs(serial.data(), stdout));
        static_cast<void>(std::fprintf(stdout, ": %s in ", report::verdictWord(report.result)));
        report_format::putMilliseconds(stdout, report.durationUs);
        static_cast<void>(std::fputs(" ms\n", stdout));
        for (int i = 0; i < report.checkCount; ++i) {
            report::writeTextCheck(stdout, report, i);
        }
        const bool passed = report.result == report::Verdict::Pass;
        Earlier &known = history[unit];
        if (known.records == 0) {
            known.firstPassed = passed;
        }
        known.records = report.attempt;
        known.lastStartedMs = report.startedMs;
        known.last = report.result;
        session[unit] = {.firstPassed = known.firstPassed, .lastPassed = passed};
        static_cast<void>(std::printf("%s\n", station::tally(session).data()));
        static_cast<void>(std::fflush(stdout));

        const bool written =
            program.writeFiles(unitOptions, report) &&
            (options.recordsFolder == nullptr ||
             program.writeRecords(options.recordsFolder,
                                  station::recordStem(serial.data(), report.startedMs).data(),
                                  report));
        if (report.result == report::Verdict::Error) {
            status = 1;
        }
        if (!written || !atRest(ending)) {
            // No record, or lines that may still drive: no further unit.
            if (!atRest(ending)) {
                say(kNotAtRest);
            }
            status = 1;
            break;
        }
        if (ending.stopSignal != 0) {
            sayStopped(report, ending, program);
            // A person's Ctrl-C stops the unit; kill or a closed terminal
            // ends the session.
            if (!person || ending.stopSignal != SIGINT) {
                break;
            }
            checks::stopRequest.store(0);
            if (!askYes(program, "Go on with the next unit? [y/n] ")) {
                break;
            }
        }
    }
    checks::stopRequest.store(0);
    static_cast<void>(std::printf("session: %s\n", station::tally(session).data()));
    return modes::wroteStandardOutput("the session's tally") ? status : 1;
}

}  // namespace modes
