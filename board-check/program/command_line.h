// board-check's command line:
//   board-check [--board N] [--json] [--no-pause] [--repeat N]
//               [--tolerance-mv X] [--for DURATION] [--until-fault]
//               [--serial S] [--station S] [--operator S] [--json-file PATH]
//               [--junit PATH] [--html PATH] [--append PATH] [CHECK...]
//   board-check watch [--board N] [--json] [--no-pause] [--serial S] ...
//               [--append PATH]
//   board-check hold PORT=VALUE [--board N] [--no-pause]
// CHECK is digital, counter, analog or all; digital when none is named. A
// mode (watch, hold) is named first.
// The options and the checks are each one table (kOptions, kCheckNames):
// the parser, the usage text and the reports' check names all read them.
#ifndef BOARD_CHECK_COMMAND_LINE_H
#define BOARD_CHECK_COMMAND_LINE_H

#include <array>
#include <span>

#include "report.h"

namespace command_line {

enum class Action { Run, Help, Version, UsageError };

// What a run does: the checks, or one of the modes named first.
enum class Mode { Checks, Watch, Hold };

// Which modes take an option: a mask of these.
constexpr unsigned kInChecks = 1U;
constexpr unsigned kInWatch = 2U;
constexpr unsigned kInHold = 4U;
constexpr unsigned kInEveryMode = kInChecks | kInWatch | kInHold;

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
    long forSeconds = 0;  // --for: run passes until this much time is up; 0: not given
    bool untilFault = false;
    // hold: the port to drive ('A' or 'B') and its value, 0 to 255.
    char holdPort = 0;
    unsigned holdValue = 0;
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
    // The modes that take it.
    unsigned modes = kInChecks;
};

// In the order the usage shows them.
extern const std::span<const Option> kOptions;

// One check, in the order of report::Check.
struct CheckName {
    const char *name;  // as the command line, the usage and the reports write it
    const char *help;  // its usage text, '\n' between lines
};
extern const std::array<CheckName, report::kChecks> kCheckNames;

// One mode, in the order of Mode after Checks.
struct ModeName {
    const char *name;   // as the command line writes it, first
    const char *usage;  // what follows the name in its synopsis line, before the options
    const char *help;   // its usage text, '\n' between lines
    unsigned mask;      // kInWatch or kInHold
};
extern const std::array<ModeName, 2> kModeNames;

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
