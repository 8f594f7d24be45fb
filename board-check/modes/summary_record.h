// One line of a log as summary reads it: the members of a record that its
// figures need, as plain values. Its texts point into the reader's buffers
// and last until the next line is read.
//
// Two readers fill it, each from a JSON library made for the job: simdjson
// on Linux, where it is the fastest; RapidJSON for Windows, which builds
// from headers alone (docs/building.md says why). Both validate the whole
// line and give the same Record or the same reason.
#ifndef BOARD_CHECK_SUMMARY_RECORD_H
#define BOARD_CHECK_SUMMARY_RECORD_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace summary {

// A run's or a check's result, as the records name them.
enum class Result { Pass, Fault, Error, Stopped, NotRun, Running };

// More than a record of this system ever holds; a line with more is no record.
constexpr int kMaxRecordChecks = 8;
constexpr int kMaxCheckFaults = 64;

// The highest wire or channel number a key keeps.
constexpr int kMaxWire = 31;

// The causes a fault may name, a bit each in this order.
constexpr std::array<std::string_view, 6> kCauseNames = {
    "line-a-stuck", "line-b-stuck", "wire-open", "output-dead", "input-dead", "no-cable"};

// What a Pareto row is keyed by: the fault's kind, its wires (an ambiguous
// result: every wire of its alternatives) or its channel, and its causes.
struct RecordFault {
    std::string_view kind;
    std::uint32_t wires = 0;  // bit n: wire n
    int channel = -1;         // -1: none
    std::uint32_t causes = 0;
};

struct RecordCheck {
    std::string_view name;
    Result result = Result::NotRun;
    bool stopped = false;
    bool hasDuration = false;
    double durationS = 0.0;
    int faultCount = 0;
    std::array<RecordFault, kMaxCheckFaults> faults{};
};

struct Record {
    int format = 0;
    bool hasStarted = false;
    std::int64_t started = 0;  // seconds since 1970, UTC
    bool hasSerial = false;
    std::string_view serial;
    bool hasStation = false;
    std::string_view station;
    bool hasOperator = false;
    std::string_view operatorName;
    std::string_view mode;  // empty: the checks
    Result result = Result::Pass;
    bool refused = false;  // another program held the board
    bool hasDuration = false;
    double durationS = 0.0;
    int checkCount = 0;
    std::array<RecordCheck, kMaxRecordChecks> checks{};
};

// Why a line is no record, one short phrase: "not JSON".
using Why = std::array<char, 96>;

// The bytes a reader may need after a line's end, writable; their values
// do not matter.
constexpr std::size_t kLinePadding = 64;

enum class Line { Record, Blank, Bad };

// Reads one line (without its line end) into `record`, or says why it is no
// record. A line of spaces alone is Blank.
Line readLine(char *line, std::size_t length, Record &record, Why &why);

// --- What both readers share ------------------------------------------------

// "pass" and the others; false for a name no record uses.
bool resultFromName(std::string_view name, Result &result);

// "2026-12-20T12:05:58Z" as seconds since 1970; false when it is not that
// form or no real time.
bool parseStarted(std::string_view text, std::int64_t &seconds);

// A cause's bit, or 0 for a name this version does not know.
std::uint32_t causeBit(std::string_view name);

// Whether a record's error is the lock's refusal, "board 0 is in use by
// another program (process N)".
bool isRefusal(std::string_view error);

// Before a library parses a line: Blank, Bad (with why) or Record when it
// is the library's to read.
Line screenLine(const char *line, std::size_t length, Why &why);

// Sets `why` to `text`.
void say(Why &why, const char *text);
// Sets `why` to "not a record: " and the member's name after `what` ("no", "bad").
void sayMember(Why &why, const char *what, std::string_view member);

}  // namespace summary

#endif  // BOARD_CHECK_SUMMARY_RECORD_H
