// station, a mode for a production line: it reads a unit's serial (a
// scanner types it as a line), runs the chosen checks on the unit, keeps
// its records and a tally, and asks for the next, until an empty line, the
// end of input or Ctrl-C at the prompt. The board's lock is held for the
// whole session; between units the board is at rest.
#ifndef BOARD_CHECK_STATION_H
#define BOARD_CHECK_STATION_H

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "command_line.h"
#include "report.h"

namespace modes {
struct Program;
}

namespace station {

// A unit's record files are named "SN-0042_20261220T120501Z": the serial's
// bytes that any file name can carry (letters, digits, "-", "_", "." and
// UTF-8 beyond ASCII), "_" for each other byte and for a leading ".", then
// its start in UTC. The name has no folder in it, so it stays in DIR.
using Stem = std::array<char, 160>;
Stem recordStem(const char *serial, std::int64_t startedMs);

// What is known of a serial's earlier records: the station's log, then
// this session's units.
struct Earlier {
    int records = 0;
    std::int64_t lastStartedMs = 0;
    report::Verdict last = report::Verdict::Pass;
    bool firstPassed = false;  // its first record ever passed
};
using History = std::map<std::string, Earlier>;

// The session's units: for each serial tested, whether its first record
// ever passed and whether its last one here did.
struct Tested {
    bool firstPassed = false;
    bool lastPassed = false;
};
using Session = std::map<std::string, Tested>;

// "3 units: 2 passed, 1 failed; yield 66.7%, first-pass yield 33.3%"
using Line = std::array<char, 128>;
Line tally(const Session &session);

// "SN-0042 was tested at 12:05 (FAULT); test it again? [y/n] ", the day
// before the time when it was not today (UTC).
Line retestQuestion(const char *serial, const Earlier &earlier, std::int64_t nowMs);

}  // namespace station

namespace modes {

// The session on standard input and output; its exit status: 0, or 1 when
// a library call failed, a record could not be written or the board could
// not be put back at rest.
int runStation(const command_line::Options &options, report::Report &report,
               const Program &program);

}  // namespace modes

#endif  // BOARD_CHECK_STATION_H
