// The table of modes: a row each, the checks first. A new mode is its row
// here and its own file in modes/.
#include <iterator>

#include "checks_run.h"
#include "command_line.h"
#include "guide.h"
#include "hold.h"
#include "station.h"
#include "summary_run.h"
#include "watch.h"

namespace command_line {

namespace {

// The longest of the lists: --for, --until-fault and --checkpoint stand in no other one. The lists
// are named arrays at namespace scope, so they last for the whole run and a row can refer to its
// own without owning it.
constexpr const char *kChecksOptions[] = {
    "--board",    "--json",        "--no-pause",   "--repeat", "--tolerance-mv",
    "--for",      "--until-fault", "--checkpoint", "--serial", "--station",
    "--operator", "--json-file",   "--junit",      "--html",   "--append",
};

// The checks' list without --repeat, --tolerance-mv, --for, --until-fault and --checkpoint. An
// option added to one list reaches no other mode, so one meant for several must be entered in
// each.
constexpr const char *kWatchOptions[] = {
    "--board",    "--json",      "--no-pause", "--serial", "--station",
    "--operator", "--json-file", "--junit",    "--html",   "--append",
};

// watch's list less --json; the options that name a file or a page are the same.
constexpr const char *kGuideOptions[] = {
    "--board",     "--no-pause", "--serial", "--station", "--operator",
    "--json-file", "--junit",    "--html",   "--append",
};

// No report option at all, neither --json nor a file, and nothing that names a unit or a station.
constexpr const char *kHoldOptions[] = {"--board", "--no-pause"};

// No --board, in step with the Summary row, which leaves .board out while the other five set it.
constexpr const char *kSummaryOptions[] = {"--by", "--since", "--until", "--json", "--html"};
// No --serial, since this mode reads one for each unit as it goes. --records stands here alone.
constexpr const char *kStationOptions[] = {
    "--board", "--station", "--operator", "--repeat", "--tolerance-mv", "--append", "--records",
};

// watch's cycles can run without a console as a soak run; hold has no
// such form.
constexpr ModeRow kModeRows[] = {
    {.mode = Mode::Checks,
     .operands = " [CHECK...]",
     .options = kChecksOptions,
     .operand = readChecks,
     .board = true,
     .run = modes::runChecks},
    {.mode = Mode::Watch,
     .name = "watch",
     .help = "cycles the digital patterns both ways without end on a live\n"
             "screen, for finding a loose wire while wiggling the cable; q,\n"
             "Enter or Ctrl-C ends it and prints the report",
     .options = kWatchOptions,
     .noConsole = "watch needs a terminal, for its screen and its keys; for a run without one "
                  "use --for, such as board-check all --for 10m",
     .board = true,
     .run = modes::runWatch},
    {.mode = Mode::Hold,
     .name = "hold",
     .usage = " PORT=VALUE",
     .help = "drives VALUE on PORT (A or B) alone, the other port an input,\n"
             "and shows what the other port reads, for a meter; q, Enter or\n"
             "Ctrl-C ends it",
     .options = kHoldOptions,
     .operand = readHold,
     .complete = completeHold,
     .noConsole = "hold needs a terminal, for its screen and its keys",
     .board = true,
     .run = modes::runHold},
    {.mode = Mode::Guide,
     .name = "guide",
     .help = "runs the digital check, then asks for the steps that tell the\n"
             "causes left apart (the cable off, a meter on a line while a\n"
             "port holds a pattern) until one is left; q ends it",
     .options = kGuideOptions,
     .noConsole = "guide needs a terminal, for its questions and their answers; for a run "
                  "without one use the plain check, such as board-check digital",
     .board = true,
     .run = modes::runGuide},
    {.mode = Mode::Summary,
     .name = "summary",
     .operands = " FILE...",
     .help = "reads JSON Lines logs (--append) and JSON records (--json-file)\n"
             "and prints the yield, the first-pass yield, the retests and a\n"
             "Pareto of the faults; with --html PATH, also as a page. Needs\n"
             "no board",
     .options = kSummaryOptions,
     .operand = readFile,
     .complete = completeFiles,
     .run = modes::runSummary},
    {.mode = Mode::Station,
     .name = "station",
     .operands = " [CHECK...]",
     .help = "tests unit after unit on a production line: reads each\n"
             "unit's serial (a scanner's line), runs the checks on it, and\n"
             "keeps its records; an empty line or the end of input ends it",
     .options = kStationOptions,
     .operand = readChecks,
     .board = true,
     .run = modes::runStation},
};

}  // namespace

// A view of the rows, not a copy; kModeRows has static storage, so it outlives any use of the
// span.
const std::span<const ModeRow> kModes{kModeRows};
// Leaves out row 0, the checks, which has no .name: six rows give five names, watch to station.
// The Checks row must therefore stay first; with a row put above it, that row would be missing
// here and the nameless one would be among the names. The size comes from the array, so a row
// added at the end needs no change.
const std::span<const ModeRow> kModeNames{&kModeRows[1], std::size(kModeRows) - 1};

}  // namespace command_line
