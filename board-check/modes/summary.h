// board-check summary: the yield and the faults that repeat, over JSON
// Lines logs and single JSON records of formats 1 to 3, read as a stream.
// Pure: no board, no console. Memory grows with the units (their serials
// and what each had), and with 8 bytes a record for its run time, which
// the exact percentiles need; never with the size of a log.
#ifndef BOARD_CHECK_SUMMARY_H
#define BOARD_CHECK_SUMMARY_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "summary_record.h"

namespace summary {

enum class By { None, Station, Operator, Day, Check };

// The bad lines named; the rest are counted.
constexpr int kBadNamed = 20;

// The longest line read; a longer one is a bad line.
constexpr std::size_t kMaxLine = std::size_t{1} << 20;

struct Settings {
    By by = By::None;
    bool hasSince = false;
    std::int64_t since = 0;  // seconds, UTC, inclusive
    bool hasUntil = false;
    std::int64_t until = 0;  // seconds, UTC, inclusive
    bool days = false;       // keep each day's figures (the HTML's yield per day)
};

// --since: a day's start, or the time given; --until: a day's end, or the
// time given. False when `text` is neither "2026-12-20" nor
// "2026-12-20T12:05:58Z".
bool parseSince(const char *text, std::int64_t &seconds);
bool parseUntil(const char *text, std::int64_t &seconds);

// Where a record stands for "first" and "last": by its start, then by file
// and line. A record without a start (format 1) comes before all others.
struct Order {
    std::int64_t started = 0;
    std::int32_t file = 0;
    std::uint32_t line = 0;
};
bool operator<(const Order &a, const Order &b);

// A Pareto row's key.
struct FaultKey {
    std::string kind;
    std::uint32_t wires = 0;
    int channel = -1;
    std::uint32_t causes = 0;
};

// Hashes std::string and std::string_view alike, so that a map of strings
// is searched with a view into the line. Not noexcept: so the map keeps
// each key's hash rather than working it out again at every look-up.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

// What one group knows of a unit.
struct Unit {
    Order first;
    Order last;
    Result firstResult = Result::Pass;
    Result lastResult = Result::Pass;
    long records = 0;
    std::vector<std::uint32_t> keys;  // the faults it had, each once
};

// Results by kind: pass, fault, error, stopped.
using Results = std::array<long, 4>;

// The figures of all records, or of one station, operator, day or check.
struct Group {
    long records = 0;
    long unserialized = 0;
    Results results{};
    std::vector<double> runTimes;  // seconds
    std::unordered_map<std::string, Unit, TextHash, std::equal_to<>> units;
    std::vector<long> keyUnits;  // by key id: the units that had it
};

struct BadLine {
    int file = 0;
    long line = 0;
    Why why{};
};

// Records that are no test of a unit.
struct SetApart {
    long watch = 0;
    long guide = 0;
    long refused = 0;
    long running = 0;
};

struct Tally {
    Settings settings;
    std::vector<std::string> files;  // as given, for naming bad lines
    long records = 0;                // every record read
    long outsideDates = 0;
    SetApart setApart;
    long badLines = 0;
    std::vector<BadLine> bad;  // the first kBadNamed
    std::vector<FaultKey> keys;
    // Key ids by an encoding of the key, looked up without a copy.
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> keyIds;
    Group whole;
    std::map<std::string, Group> groups;  // with --by
    std::map<std::string, Group> days;    // with settings.days
};

// Takes in one record read at `file`'s `line`.
void addRecord(Tally &tally, const Record &record, int file, long line);

// Counts a bad line, naming the first kBadNamed.
void addBad(Tally &tally, int file, long line, const Why &why);

// Reads every line of `in`, file number `file` of tally.files. False when
// reading failed, with errno as the system left it.
bool readStream(Tally &tally, std::FILE *in, int file);

// --- The figures ------------------------------------------------------------

struct FaultRow {
    std::uint32_t key = 0;
    long units = 0;
};

struct Figures {
    long records = 0;  // tests of a unit: records read less those outside or set apart
    long units = 0;
    long unserialized = 0;
    long passedLast = 0;   // units whose last record passed
    long passedFirst = 0;  // units whose first record passed
    long retests = 0;
    Results results{};
    long runTimes = 0;  // records with a run time
    double medianS = 0.0;
    double p95S = 0.0;
    long faultyUnits = 0;          // units that had any fault
    std::vector<FaultRow> faults;  // most units first
};

// The figures of a group; sorts its run times.
Figures figures(const Tally &tally, Group &group);

// The value at rank ceil(p / 100 * n) of `values` (nearest-rank), which it
// reorders; 0 for none.
double percentile(std::vector<double> &values, int p);

// A Pareto row's words: "wire 3 stuck low or open".
std::string faultText(const FaultKey &key);

// The name of a --by choice as the command line writes it.
const char *byName(By by);

// --- The forms (summary_forms.cpp) ---------------------------------------------

void writeText(std::FILE *out, Tally &tally);
void writeJson(std::FILE *out, Tally &tally);
void writeHtml(std::FILE *out, Tally &tally);

}  // namespace summary

#endif  // BOARD_CHECK_SUMMARY_H
