// summary's tally: each record into its groups as it is read, then the
// figures of each group.
#include "summary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>

#include "dates.h"
#include "report_format.h"

namespace summary {

namespace {

// A record with no start sorts ahead of dated ones, so it cannot take a dated record's place as a
// unit's last, though it can be the unit's first.
constexpr std::int64_t kNoStart = std::numeric_limits<std::int64_t>::min();

// The run and the check results a record counts as: a stopped run or check
// that saw a fault is a fault.
Result counted(Result result, bool sawFault) {
    return result == Result::Stopped && sawFault ? Result::Fault : result;
}

bool anyFault(const Record &record) {
    return std::any_of(record.checks.begin(), record.checks.begin() + record.checkCount,
                       [](const RecordCheck &check) { return check.faultCount > 0; });
}

// The slot of a result in a group's `results`. Running never gets this far, since addRecord sets
// such records apart and skips such checks.
int resultIndex(Result result) {
    switch (result) {
        case Result::Pass:
            return 0;
        case Result::Fault:
            return 1;
        case Result::Error:
            return 2;
        case Result::Stopped:
        case Result::NotRun:
        case Result::Running:
            break;
    }
    return 3;
}

template <typename Number>
void appendBytes(std::string &text, Number value) {
    // The value's bytes as this machine holds them: good for a key within one run, not for
    // anything stored or sent.
    text.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// Gives the index in `tally.keys` of the fault's key, adding the key when it is new. All groups of
// a tally share these ids, so the same fault has one id in each of them.
std::uint32_t keyId(Tally &tally, const RecordFault &fault) {
    RecordFault key = fault;
    // Counter faults are keyed by their kind alone.
    if (key.kind.substr(0, 8) == "counter-") {
        // With these fixed values, counter faults of one kind on channels 1 and 2 get the same id.
        key.wires = 0;
        key.channel = -1;
        key.causes = 0;
    }
    // One key a distinct string: its numbers, then its kind. Kept between
    // calls, so that it is not made anew for each fault.
    static std::string encoded;
    encoded.clear();
    // The numbers have fixed widths and come first, so a kind of any length after them cannot make
    // two different keys encode alike.
    appendBytes(encoded, key.wires);
    appendBytes(encoded, key.channel);
    appendBytes(encoded, key.causes);
    encoded.append(key.kind);
    const auto found = tally.keyIds.find(std::string_view(encoded));
    if (found != tally.keyIds.end()) {
        return found->second;
    }
    // Taken before the push, so that it is the new key's index: with 2 keys held, the new one is
    // 2.
    const auto id = static_cast<std::uint32_t>(tally.keys.size());
    tally.keys.push_back(FaultKey{.kind = std::string(key.kind),
                                  .wires = key.wires,
                                  .channel = key.channel,
                                  .causes = key.causes});
    tally.keyIds.emplace(encoded, id);
    return id;
}

// What one group takes of a record: its result, its run time, and the
// faults of the checks given.
struct Entry {
    const Record *record;
    Order order;
    Result result;
    bool hasDuration;
    double durationS;
    // Borrowed, like `record`: the record's whole array, or one check of it when grouping by
    // check.
    const RecordCheck *checks;
    int checkCount;
};

void addToGroup(Tally &tally, Group &group, const Entry &entry) {
    ++group.records;
    ++group.results[static_cast<std::size_t>(resultIndex(entry.result))];
    if (entry.hasDuration) {
        group.runTimes.push_back(entry.durationS);
    }
    // Without a serial there is no unit to count: the result and run time are in, but the faults
    // do not reach `keyUnits`.
    if (!entry.record->hasSerial) {
        ++group.unserialized;
        return;
    }
    // One look-up, whether the unit is new or not; a serial of up to 15
    // bytes is kept within the string, with no allocation.
    const auto [found, added] = group.units.try_emplace(std::string(entry.record->serial));
    Unit &unit = found->second;
    ++unit.records;
    if (added) {
        unit.first = entry.order;
        unit.last = entry.order;
        unit.firstResult = entry.result;
        unit.lastResult = entry.result;
    } else {
        // Records can come out of the order of their starts, so first and last go by Order, not by
        // arrival: after a start at 200, one at 100 becomes the first and leaves the last alone.
        if (entry.order < unit.first) {
            unit.first = entry.order;
            unit.firstResult = entry.result;
        }
        if (unit.last < entry.order) {
            unit.last = entry.order;
            unit.lastResult = entry.result;
        }
    }
    for (int c = 0; c < entry.checkCount; ++c) {
        const RecordCheck &check = entry.checks[c];
        for (int f = 0; f < check.faultCount; ++f) {
            const std::uint32_t id = keyId(tally, check.faults[static_cast<std::size_t>(f)]);
            // A unit keeps each id once, so `keyUnits` counts units, not faults: the same fault in
            // three records of one unit adds 1.
            if (std::find(unit.keys.begin(), unit.keys.end(), id) != unit.keys.end()) {
                continue;
            }
            unit.keys.push_back(id);
            // Ids run across the whole tally, so a group may meet id 7 first: it grows to 8 slots,
            // and the zeros left in it mean no unit here had that fault.
            if (group.keyUnits.size() <= id) {
                group.keyUnits.resize(id + 1, 0);
            }
            ++group.keyUnits[id];
        }
    }
}

std::string dayOf(const Record &record) {
    if (!record.hasStarted) {
        return "(no date)";
    }
    // `started` is in seconds and formatUtc takes milliseconds; the first 10 characters of its
    // text are the UTC day.
    const report_format::Utc utc = report_format::formatUtc(record.started * 1000, true);
    return std::string(utc.data(), 10);
}

std::string labelOr(bool has, std::string_view text) {
    return has ? std::string(text) : std::string("(none)");
}

}  // namespace

bool parseSince(const char *text, std::int64_t &seconds) {
    return dates::parseSince(text, seconds);
}

bool parseUntil(const char *text, std::int64_t &seconds) {
    return dates::parseUntil(text, seconds);
}

// Records with the same start rank by their file, then their line, so the choice of a unit's first
// and last does not depend on chance.
bool operator<(const Order &a, const Order &b) {
    return std::tie(a.started, a.file, a.line) < std::tie(b.started, b.file, b.line);
}

// Each record is counted in `records`, then either left outside the dates, set apart under one
// heading, or added to the groups. Dates are tested first, so a watch record out of range counts
// as outside and not as watch.
void addRecord(Tally &tally, const Record &record, int file, long line) {
    ++tally.records;
    const Settings &settings = tally.settings;
    // Both bounds are inclusive: from 100 to 200, starts at 100 and 200 are kept and 201 is not.
    // Once either bound is set, a record with no start is outside.
    if ((settings.hasSince || settings.hasUntil) &&
        (!record.hasStarted || (settings.hasSince && record.started < settings.since) ||
         (settings.hasUntil && record.started > settings.until))) {
        ++tally.outsideDates;
        return;
    }
    if (record.mode == "watch") {
        ++tally.setApart.watch;
        return;
    }
    if (record.mode == "guide") {
        ++tally.setApart.guide;
        return;
    }
    if (record.refused) {
        ++tally.setApart.refused;
        return;
    }
    if (record.result == Result::Running) {
        ++tally.setApart.running;
        return;
    }
    const Order order{.started = record.hasStarted ? record.started : kNoStart,
                      .file = static_cast<std::int32_t>(file),
                      .line = static_cast<std::uint32_t>(line)};
    const Entry entry{.record = &record,
                      .order = order,
                      .result = counted(record.result, anyFault(record)),
                      .hasDuration = record.hasDuration,
                      .durationS = record.durationS,
                      .checks = record.checks.data(),
                      .checkCount = record.checkCount};
    // The whole takes every record that gets here; days and groups take it again, each with its
    // own units and yields.
    addToGroup(tally, tally.whole, entry);
    if (settings.days) {
        addToGroup(tally, tally.days[dayOf(record)], entry);
    }
    switch (settings.by) {
        case By::None:
            break;
        case By::Station:
            addToGroup(tally, tally.groups[labelOr(record.hasStation, record.station)], entry);
            break;
        case By::Operator:
            addToGroup(tally, tally.groups[labelOr(record.hasOperator, record.operatorName)],
                       entry);
            break;
        case By::Day:
            addToGroup(tally, tally.groups[dayOf(record)], entry);
            break;
        case By::Check:
            // Each check that ran, judged on its own.
            for (int c = 0; c < record.checkCount; ++c) {
                const RecordCheck &check = record.checks[static_cast<std::size_t>(c)];
                if (check.result == Result::NotRun || check.result == Result::Running) {
                    continue;
                }
                // The copy keeps the record and its order, so a unit's first and last still go by
                // the record's start, while result, time and faults are this check's own.
                Entry own = entry;
                own.result = counted(check.result, check.faultCount > 0);
                own.hasDuration = check.hasDuration;
                own.durationS = check.durationS;
                own.checks = &check;
                own.checkCount = 1;
                addToGroup(tally, tally.groups[std::string(check.name)], own);
            }
            break;
    }
}

void addBad(Tally &tally, int file, long line, const Why &why) {
    ++tally.badLines;
    // Every bad line is counted, but only the first kBadNamed are kept with their reasons, which
    // bounds the memory a broken file can take.
    if (tally.bad.size() < static_cast<std::size_t>(kBadNamed)) {
        tally.bad.push_back(BadLine{.file = file, .line = line, .why = why});
    }
}

// Cuts the stream into lines within one buffer and hands each to readLine. On a read error it
// returns false, and records added before the error stay in the tally. The caller closes `in`.
bool readStream(Tally &tally, std::FILE *in, int file) {
    // A line and the padding its reader may use.
    std::vector<char> buffer(std::size_t{1} << 20);
    static Record record;  // large: kept off the stack
    Why why{};
    std::size_t held = 0;  // bytes of the line under way
    long line = 0;
    bool tooLong = false;  // skipping to the end of a line too long to keep
    bool ended = false;
    while (!ended) {
        // `held` is at most kMaxLine here, so even the largest buffer leaves 4096 bytes to read.
        // With no room, fread would return 0 and pass for the end of input.
        if (buffer.size() - held < kLinePadding + 4096) {
            buffer.resize(std::min(buffer.size() * 2, kMaxLine + kLinePadding + 4096));
        }
        const std::size_t room = buffer.size() - held - kLinePadding;
        const std::size_t got = std::fread(buffer.data() + held, 1, room, in);
        if (got < room && std::ferror(in) != 0) {
            return false;
        }
        // Only an empty read is the end, so a short last read is followed by one more pass, which
        // takes a line left without its line end.
        ended = got == 0;
        std::size_t start = 0;
        const std::size_t end = held + got;
        // The held bytes were searched on earlier passes and have no newline, so the search begins
        // at the new ones.
        std::size_t scanFrom = held;
        while (true) {
            char *newline =
                static_cast<char *>(std::memchr(buffer.data() + scanFrom, '\n', end - scanFrom));
            std::size_t length = 0;
            if (newline != nullptr) {
                length = static_cast<std::size_t>(newline - (buffer.data() + start));
            } else if (ended && end > start) {
                length = end - start;  // a last line without its line end
            } else {
                break;
            }
            ++line;
            if (tooLong) {
                tooLong = false;
                say(why, "longer than 1 MiB");
                addBad(tally, file, line, why);
            } else {
                switch (readLine(buffer.data() + start, length, record, why)) {
                    case Line::Record:
                        addRecord(tally, record, file, line);
                        break;
                    case Line::Bad:
                        addBad(tally, file, line, why);
                        break;
                    case Line::Blank:
                        break;
                }
            }
            // Steps over the newline too. A last line without one lands a byte past the end: start
            // 4 and length 6 give 11 where `end` is 10. The step back below keeps `held` from
            // wrapping round.
            start += length + 1;
            scanFrom = start;
            if (newline == nullptr) {
                break;
            }
        }
        if (start > end) {
            start = end;
        }
        held = end - start;
        std::memmove(buffer.data(), buffer.data() + start, held);
        if (held > kMaxLine) {
            // Too long to be a record: dropped, and its end looked for.
            tooLong = true;
            held = 0;
        }
        // The input ended right after a piece of the long line was dropped, so no later bytes led
        // to its being counted above.
        if (ended && tooLong) {
            ++line;
            say(why, "longer than 1 MiB");
            addBad(tally, file, line, why);
        }
    }
    return true;
}

// The nearest-rank percentile, rounded up: of 4 values, p = 50 gives (200 + 99) / 100 = rank 2,
// and p = 95 gives rank 4. Reorders `values`; an empty list gives 0.
double percentile(std::vector<double> &values, int p) {
    if (values.empty()) {
        return 0.0;
    }
    const std::size_t n = values.size();
    std::size_t rank = (static_cast<std::size_t>(p) * n + 99) / 100;
    rank = std::clamp<std::size_t>(rank, 1, n);
    auto nth = values.begin() + static_cast<std::ptrdiff_t>(rank - 1);
    std::nth_element(values.begin(), nth, values.end());
    return *nth;
}

Figures figures(const Tally &tally, Group &group) {
    Figures f;
    f.records = group.records;
    f.units = static_cast<long>(group.units.size());
    f.unserialized = group.unserialized;
    // Records beyond each unit's first: 10 records, 2 of them without a serial, and 5 units make 3
    // retests.
    f.retests = group.records - group.unserialized - f.units;
    f.results = group.results;
    for (const auto &[serial, unit] : group.units) {
        f.passedLast += unit.lastResult == Result::Pass ? 1 : 0;
        f.passedFirst += unit.firstResult == Result::Pass ? 1 : 0;
        // A fault in any of its records makes a unit faulty, even when its last one passed.
        f.faultyUnits += unit.keys.empty() ? 0 : 1;
    }
    f.runTimes = static_cast<long>(group.runTimes.size());
    f.medianS = percentile(group.runTimes, 50);
    f.p95S = percentile(group.runTimes, 95);
    for (std::uint32_t id = 0; id < group.keyUnits.size(); ++id) {
        if (group.keyUnits[id] > 0) {
            f.faults.push_back(FaultRow{.key = id, .units = group.keyUnits[id]});
        }
    }
    // Indexed by key id, so sized for the whole tally, but filled only for this group's rows. Each
    // text is made once here, since the sort may compare it many times.
    std::vector<std::string> texts(tally.keys.size());
    for (const FaultRow &row : f.faults) {
        texts[row.key] = faultText(tally.keys[row.key]);
    }
    // The faults seen on most units come first; equal counts go by text, to give a steady order.
    std::sort(f.faults.begin(), f.faults.end(), [&](const FaultRow &a, const FaultRow &b) {
        return a.units != b.units ? a.units > b.units : texts[a.key] < texts[b.key];
    });
    return f;
}

}  // namespace summary
