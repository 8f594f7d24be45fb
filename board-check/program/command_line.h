// board-check's command line:
//   board-check [--board N] [--json] [--no-pause] [--repeat N]
//               [--tolerance-mv X] [--for DURATION] [--until-fault]
//               [--serial S] [--station S] [--operator S] [--json-file PATH]
//               [--junit PATH] [--html PATH] [--append PATH] [CHECK...]
//   board-check watch [--board N] [--json] [--no-pause] [--serial S] ...
//               [--append PATH]
//   board-check hold PORT=VALUE [--board N] [--no-pause]
//   board-check summary [--by station|operator|day|check] [--since DATE]
//               [--until DATE] [--json] [--html PATH] FILE...
// CHECK is digital, counter, analog or all; digital when none is named. A
// mode (watch, hold) is named first.
// The options, the checks and the modes are each one table (kOptions,
// kCheckNames, kModes): the parser, the usage text, main and the reports'
// check names all read them.
#ifndef BOARD_CHECK_COMMAND_LINE_H
#define BOARD_CHECK_COMMAND_LINE_H

#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "report.h"

namespace modes {
struct Program;
}

namespace command_line {

enum class Action { Run, Help, Version, UsageError };

// What a run does: the checks, or one of the modes named first; the rows
// of kModes, in this order.
enum class Mode { Checks, Watch, Hold, Guide, Summary, Station };

struct Options {
    Action action = Action::Run;
    int board = 0;
    bool json = false;
    bool noPause = false;
    Mode mode = Mode::Checks;
    int repeat = 1;
    bool repeatGiven = false;  // soak runs have no pass limit without it
    double toleranceMv = 20.0;
    // The unit, station and operator: printable UTF-8 of 1 to 64
    // characters, or null when not given. They point into argv.
    const char *serial = nullptr;
    const char *station = nullptr;
    const char *operatorName = nullptr;
    // Report files beside standard output; null when not asked for.
    const char *jsonFile = nullptr;
    const char *junitFile = nullptr;
    const char *htmlFile = nullptr;
    const char *appendFile = nullptr;
    // station: the folder each unit's JSON, JUnit and HTML records go to.
    const char *recordsFolder = nullptr;
    long forSeconds = 0;  // --for: run passes until this much time is up; 0: not given
    bool untilFault = false;
    // --checkpoint: how often a soak run rewrites its record files.
    long checkpointSeconds = 60;
    bool checkpointGiven = false;
    // hold: the port to drive ('A' or 'B') and its value, 0 to 255.
    char holdPort = 0;
    unsigned holdValue = 0;
    // summary: --by's choice (nullptr: none), --since and --until as given,
    // each a day or a start, and the records' files; they point into argv.
    const char *by = nullptr;
    const char *since = nullptr;
    const char *until = nullptr;
    std::vector<const char *> files;
    // Which checks to run; they run in the order of report::Check.
    std::array<bool, report::kChecks> checks{};
    // UsageError: what was wrong, one line without a newline.
    std::array<char, 256> error{};
};

// What an option's reader made of its value.
enum class Taken { Ok, Bad, TooLarge };

// One option of the command line: a row of kOptions, written with
// designated initializers; what a row leaves out is nullptr (or Run).
struct Option {
    const char *name = nullptr;   // "--board"
    const char *alias = nullptr;  // another spelling the usage shows ("-h")
    const char *value = nullptr;  // the value it takes as the usage shows it ("N"); none: nullptr
    // Its usage text, '\n' between lines: the usage indents each line under
    // the first and wraps none.
    const char *help = nullptr;
    // Help or Version: wins over everything else on the line.
    Action action = Action::Run;
    // The usage error for a missing or Bad value; a Bad one is followed by
    // ", not "VALUE"".
    const char *needs = nullptr;
    // The usage error, followed by "VALUE", for a TooLarge value; nullptr:
    // `needs` serves.
    const char *tooLarge = nullptr;
    // Applies the value (nullptr for an option that takes none), leaving
    // the options as they were unless it returns Ok.
    Taken (*take)(const char *value, Options &options) = nullptr;
};

// In the order the usage shows them.
extern const std::span<const Option> kOptions;

// A report file's form, a row of kForms: the option that names the file,
// what it writes and its writer, in the order main writes them.
struct Form {
    const char *option = nullptr;          // a row of kOptions: "--json-file"
    const char *Options::*path = nullptr;  // where the option keeps the file's path
    const char *what = nullptr;            // as a message names it: "JSON report"
    void (*write)(std::FILE *out, const report::Report &report) = nullptr;
    bool appends = false;  // adds the report as one line to the file, not the file whole
    // A station unit's record of this form is named with it: ".json".
    // nullptr: a unit has none of its own.
    const char *extension = nullptr;
};
extern const std::span<const Form> kForms;

// One check, in the order of report::Check.
struct CheckName {
    const char *name;  // as the command line, the usage and the reports write it
    const char *help;  // its usage text, '\n' between lines
};
extern const std::array<CheckName, report::kChecks> kCheckNames;

// One row of kModes: a mode, everything the command line and main know of
// it. A row leaves out what it does not need (nullptr, or false).
struct ModeRow {
    Mode mode = Mode::Checks;
    const char *name = nullptr;  // as the command line writes it, first; the checks: none
    const char *usage = "";      // what follows the name in its synopsis line, before the options
    const char *operands = "";   // what follows the options in it
    const char *help = nullptr;  // its usage text, '\n' between lines; the checks: none
    std::span<const char *const> options{};  // the options it takes, by name
    // Reads the operand `argument`, the `index`th of the line (from 0): Ok,
    // or Bad with `error` set to the usage error. nullptr: it takes none.
    Taken (*operand)(const char *argument, int index, Options &options, Options &error) = nullptr;
    // After the last argument, given how many operands there were: as
    // `operand`. nullptr: nothing is missing.
    Taken (*complete)(int operands, Options &options, Options &error) = nullptr;
    // Needs a console, for its screen and its keys: the message when there
    // is none; nullptr when it needs none.
    const char *noConsole = nullptr;
    bool board = false;  // needs the board: its lock and the driver library
    // Runs it, once the console and the board it needs are there; its exit
    // status.
    int (*run)(const Options &options, report::Report &report,
               const modes::Program &program) = nullptr;
};
// A row by the name the command line's tests give it.
using ModeName = ModeRow;

// Every mode, the checks first, in the order of Mode; the modes named by a
// word, the rows after the checks.
extern const std::span<const ModeRow> kModes;
extern const std::span<const ModeRow> kModeNames;

// The row of `mode`: kModes is in the order of Mode.
const ModeRow &modeRow(Mode mode);

// A usage error: `message`, followed by "VALUE" when `value` is not null.
Options usageError(const char *message, const char *value);

// The operand readers of the rows: the checks' CHECK words, hold's
// PORT=VALUE, and summary's FILE...
Taken readChecks(const char *argument, int index, Options &options, Options &error);
Taken readHold(const char *argument, int index, Options &options, Options &error);
Taken readFile(const char *argument, int index, Options &options, Options &error);
Taken completeHold(int operands, Options &options, Options &error);
Taken completeFiles(int operands, Options &options, Options &error);

// Whether any soak option (--for, --until-fault) was given.
bool soak(const Options &options);

// Parses argv[1] to argv[argc - 1].
Options parse(int argc, const char *const *argv);

// Whether two report paths name one file.
using SameFile = bool (*)(const char *first, const char *second);

// `options`, or a usage error when two of its report files are one file by
// `same`. parse compares the paths' text; the program asks the system too,
// for `r.json` and `./r.json`, a link, or on Windows `R.JSON`.
Options refuseOneFileTwice(const Options &options, SameFile same);

// The usage text, ending in a newline.
const char *usage();

// A check's name, as kCheckNames gives it.
const char *checkName(report::Check check);

// True when `text` is printable UTF-8 of 1 to 64 characters: no control
// characters (C0, DEL, C1), no bytes that are not UTF-8.
bool isLabel(const char *text);

}  // namespace command_line

#endif  // BOARD_CHECK_COMMAND_LINE_H
