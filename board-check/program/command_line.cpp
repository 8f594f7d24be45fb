// Whole numbers are read by numbers.h's one rule, the tolerance with
// std::from_chars after a check that it is a plain decimal: the C library's
// readers accept signs, spaces, hex, exponents and the locale's decimal
// point, none of which a bench command should mean.
#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "dates.h"
#include "names.h"
#include "numbers.h"
#include "report_writers.h"
#include "utf8.h"

namespace command_line {

namespace {

constexpr int kMaxRepeat = 1000;
constexpr double kMinToleranceMv = 0.001;
constexpr double kMaxToleranceMv = 20000.0;
constexpr std::size_t kShownCharacters = 40;
constexpr long kMaxForSeconds = 8760L * 3600L;  // a year
constexpr unsigned kMaxHoldValue = 255;

// Whether `text` is digits with at most one '.' (none unless `point`), and
// at least one digit. std::from_chars alone would take a leading '-', and
// for a double "inf", "nan" and hex digits after a "0x"-less start.
bool plainDecimal(const char *text, std::size_t length, bool point) {
    // `point` doubles as the allowance left: the first '.' uses it up, so in "1.2.3" the second
    // '.' falls through to the refusal. `digit` refuses "" and ".", which have no wrong character
    // but no number either.
    bool digit = false;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '.' && point) {
            point = false;
        } else if (text[i] >= '0' && text[i] <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

// The Taken of a number read by the one rule.
Taken taken(numbers::Read read) {
    // Any other outcome of the reader becomes Bad, so the callers have three cases to tell apart
    // and no more.
    return read == numbers::Read::Ok         ? Taken::Ok
           : read == numbers::Read::TooLarge ? Taken::TooLarge
                                             : Taken::Bad;
}

// Decimal digits, no leading zero, no more than `limit`.
Taken readCount(const char *text, long limit, long *value) {
    // `*value` is written on Ok alone; after TooLarge or Bad the caller's number stands as it was.
    // `limit` must not be negative, as it is compared unsigned.
    unsigned long number = 0;
    const Taken read = taken(numbers::readNumber(text, std::strlen(text), numbers::Forms::Decimal,
                                                 static_cast<unsigned long>(limit), number));
    if (read == Taken::Ok) {
        *value = static_cast<long>(number);
    }
    return read;
}

// Digits with at most one '.', and at least one digit, read as the nearest
// double; before the point, no leading zero, as in every number. Beyond a
// double's range it is TooLarge; below it (under 1e-308) it is Bad, as 0
// is: no tolerance is that small. The result is read from memory, so x87's
// wider registers never judge it.
Taken readTolerance(const char *text, double *value) {
    // The leading zero rule looks at the second character: "0", "0.5" and ".5" go on, "05" and
    // "00.5" are refused.
    const std::size_t length = std::strlen(text);
    if (!plainDecimal(text, length, true) || (text[0] == '0' && length > 1 && text[1] != '.')) {
        return Taken::Bad;
    }
    double number = 0.0;
    // The fixed format reads no exponent, and plainDecimal has already refused the letters, so
    // both hold to the same plain form.
    const std::from_chars_result read =
        std::from_chars(text, text + length, number, std::chars_format::fixed);
    // std::from_chars gives this one error for both ends of the range and leaves `number` alone,
    // so only the text can tell them apart: 400 nines are too large, while "0." with 400 zeros and
    // a 1 is too small.
    if (read.ec == std::errc::result_out_of_range) {
        // Too large when a digit other than 0 comes before the point.
        for (const char *c = text; *c != '\0' && *c != '.'; ++c) {
            if (*c != '0') {
                return Taken::TooLarge;
            }
        }
        return Taken::Bad;
    }
    // plainDecimal lets "0" and "0.0" through, so zero is refused here. The test of `ptr` makes
    // sure that the whole text was read and not just its start.
    if (read.ec != std::errc{} || read.ptr != text + length || number <= 0.0) {
        return Taken::Bad;
    }
    *value = number;
    return Taken::Ok;
}

// A value as an error message shows it: printable ASCII as it is, any other
// byte as \xNN, cut after 40 characters with "...".
using Shown = std::array<char, kShownCharacters + 8>;

// An escape is never split: with 37 characters written, a byte that needs four would reach 41, so
// the "..." goes in at 37. The 8 spare places in Shown hold the dots and their terminator, which
// end at 44 at the latest.
Shown show(const char *text) {
    Shown shown{};
    std::size_t at = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        const bool printable = byte >= 0x20 && byte <= 0x7E;
        const std::size_t width = printable ? 1 : 4;
        if (at + width > kShownCharacters) {
            std::memcpy(&shown[at], "...", 4);
            return shown;
        }
        if (printable) {
            shown[at] = *c;
        } else {
            // Five places for four characters: the terminator lands on the next free place, and
            // whatever comes after overwrites it.
            static_cast<void>(std::snprintf(&shown[at], 5, "\\x%02X", byte));
        }
        at += width;
    }
    shown[at] = '\0';
    return shown;
}

}  // namespace

// Starts from fresh Options, so nothing read earlier on the line travels with the error: a caller
// finds the action UsageError and the text. With a `value`, the message has to end where a quoted
// word can follow, as in "unknown option " and then "--x" in quotes.
Options usageError(const char *message, const char *value) {
    Options options;
    options.action = Action::UsageError;
    if (value == nullptr) {
        static_cast<void>(std::snprintf(options.error.data(), options.error.size(), "%s", message));
    } else {
        static_cast<void>(std::snprintf(options.error.data(), options.error.size(), "%s\"%s\"",
                                        message, show(value).data()));
    }
    return options;
}

namespace {

// `argument` may run on past `length`, as in --board=3, where the name is 7 characters. Comparing
// the lengths first keeps a mere beginning such as --js from matching --json.
bool nameIs(const char *argument, std::size_t length, const char *name) {
    return std::strlen(name) == length && std::strncmp(argument, name, length) == 0;
}

// What each option does with its value.

Taken takeJson(const char * /*value*/, Options &options) {
    options.json = true;
    return Taken::Ok;
}

Taken takeNoPause(const char * /*value*/, Options &options) {
    options.noPause = true;
    return Taken::Ok;
}

// INT_MAX as the limit is what makes the cast to int lossless. TooLarge is handed on as it is,
// because this option's row has a message of its own for it.
Taken takeBoard(const char *value, Options &options) {
    long number = 0;
    const Taken read = readCount(value, INT_MAX, &number);
    if (read == Taken::Ok) {
        options.board = static_cast<int>(number);
    }
    return read;
}

// Too large and not a number are both Bad here: the row has no `tooLarge` text, and its `needs`
// text already names the range 1 to 1000. readCount accepts 0, so that is refused separately.
Taken takeRepeat(const char *value, Options &options) {
    long number = 0;
    if (readCount(value, kMaxRepeat, &number) != Taken::Ok || number < 1) {
        return Taken::Bad;
    }
    options.repeat = static_cast<int>(number);
    options.repeatGiven = true;
    return Taken::Ok;
}

// Whole seconds, minutes or hours: a number, then s, m or h. Never zero.
Taken readDuration(const char *text, long *seconds) {
    const std::size_t length = std::strlen(text);
    // The shortest duration is one digit and its unit, such as "1s". The test also keeps the look
    // at the last character below from reading before an empty text.
    if (length < 2) {
        return Taken::Bad;
    }
    long scale = 0;
    switch (text[length - 1]) {
        case 's':
            scale = 1;
            break;
        case 'm':
            scale = 60;
            break;
        case 'h':
            scale = 3600;
            break;
        default:
            return Taken::Bad;
    }
    // The limit is divided by the unit before the number is read, so the product further down
    // can't pass a year or overflow: hours stop at 31536000 / 3600 = 8760, minutes at 525600.
    // "8760h" is taken and "8761h" is TooLarge.
    unsigned long value = 0;
    const Taken read =
        taken(numbers::readNumber(text, length - 1, numbers::Forms::Decimal,
                                  static_cast<unsigned long>(kMaxForSeconds / scale), value));
    // Zero reads as Ok, so it has to be turned into Bad here; only a number over the limit keeps
    // its TooLarge.
    if (read != Taken::Ok || value == 0) {
        return read == Taken::TooLarge ? read : Taken::Bad;
    }
    *seconds = static_cast<long>(value) * scale;
    return Taken::Ok;
}

// `forSeconds` changes only on Ok. As zero is never Ok, a value above 0 means that --for was
// given, which is what soak() relies on.
Taken takeFor(const char *value, Options &options) {
    long seconds = 0;
    const Taken read = readDuration(value, &seconds);
    if (read == Taken::Ok) {
        options.forSeconds = seconds;
    }
    return read;
}

// `checkpointGiven` is kept apart from the interval so that parse can refuse the option outside a
// soak run, whatever interval was named.
Taken takeCheckpoint(const char *value, Options &options) {
    long seconds = 0;
    const Taken read = readDuration(value, &seconds);
    if (read == Taken::Ok) {
        options.checkpointSeconds = seconds;
        options.checkpointGiven = true;
    }
    return read;
}

Taken takeUntilFault(const char * /*value*/, Options &options) {
    options.untilFault = true;
    return Taken::Ok;
}

Taken takeTolerance(const char *value, Options &options) {
    double number = 0.0;
    const Taken read = readTolerance(value, &number);
    // Below a microvolt means nothing at the input's 0.3 mV steps; beyond
    // its whole 20 V span any reading would pass.
    if (read == Taken::TooLarge || (read == Taken::Ok && number > kMaxToleranceMv)) {
        return Taken::TooLarge;
    }
    if (read != Taken::Ok || number < kMinToleranceMv) {
        return Taken::Bad;
    }
    options.toleranceMv = number;
    return Taken::Ok;
}

// A label (serial, station, operator) or a report file's path.
template <const char *Options::*Field, bool Label>
Taken takeText(const char *value, Options &options) {
    // A label must pass isLabel, which refuses an empty text too; a path need only be non-empty,
    // and whether it can be written is not looked at here.
    if (Label ? !isLabel(value) : value[0] == '\0') {
        return Taken::Bad;
    }
    // Only the pointer is kept, so the argument's text must outlive the Options. Given twice, the
    // option simply overwrites the field, and the last one counts.
    options.*Field = value;
    return Taken::Ok;
}

Taken takeBy(const char *value, Options &options) {
    constexpr const char *kChoices[] = {"station", "operator", "day", "check"};
    for (const char *choice : kChoices) {
        if (std::strcmp(value, choice) == 0) {
            options.by = choice;
            return Taken::Ok;
        }
    }
    return Taken::Bad;
}

// The date is parsed only to find out whether it is valid: `seconds` is dropped and the text
// itself is kept, so whoever uses the field has to parse it again.
template <const char *Options::*Field>
Taken takeDate(const char *value, Options &options) {
    std::int64_t seconds = 0;
    if (!dates::parseSince(value, seconds)) {
        return Taken::Bad;
    }
    options.*Field = value;
    return Taken::Ok;
}

// The one table behind parsing, error messages and usage text; its order is the order of the help.
// A row without `.value` takes none. `needs` has no closing punctuation, as parse may add ", not "
// and the value, and `tooLarge` ends in ": " because the value follows directly. Rows with an
// `.action` of their own have no `take`: firstAction deals with them, and findOption must never
// return them.
constexpr Option kOptionRows[] = {
    {.name = "--board",
     .value = "N",
     .help = "the board number, 0 or more (default 0)",
     .needs = "--board needs a board number: 0 or more",
     .tooLarge = "--board number too large, the largest is 2147483647: ",
     .take = takeBoard},
    {.name = "--json", .help = "write the report as one JSON document", .take = takeJson},
    {.name = "--no-pause",
     .help = "on Windows, never wait for Enter before exiting",
     .take = takeNoPause},
    {.name = "--repeat",
     .value = "N",
     .help = "run the checks N times, 1 to 1000 (default 1); a fault\n"
             "seen in some passes only is called intermittent",
     .needs = "--repeat needs a count from 1 to 1000",
     .take = takeRepeat},
    {.name = "--tolerance-mv",
     .value = "X",
     .help = "the analog check's tolerance in mV, a decimal number\n"
             "from 0.001 to 20000 such as 20 or 0.5 (default 20)",
     .needs = "--tolerance-mv needs a tolerance in mV from 0.001 to 20000, such as 20 or 0.5",
     .tooLarge = "--tolerance-mv value too large, the largest is 20000: ",
     .take = takeTolerance},
    {.name = "--for",
     .value = "DURATION",
     .help = "run passes until DURATION is up, such as 90s, 10m or 8h;\n"
             "with --repeat, N passes at most",
     .needs = "--for needs a duration such as 90s, 10m or 8h",
     .tooLarge = "--for duration too long, the longest is 8760h: ",
     .take = takeFor},
    {.name = "--until-fault",
     .help = "stop after the first pass that finds a fault; with --for\n"
             "or --repeat, when those end at the latest",
     .take = takeUntilFault},
    {.name = "--checkpoint",
     .value = "DURATION",
     .help = "a soak run rewrites its record files this often, with\n"
             "the result \"running\" (from 1s; default 1m)",
     .needs = "--checkpoint needs a duration such as 30s, 1m or 1h",
     .tooLarge = "--checkpoint interval too long, the longest is 8760h: ",
     .take = takeCheckpoint},
    {.name = "--serial",
     .value = "S",
     .help = "the unit's serial number or label, for the reports",
     .needs = "--serial needs printable text of 1 to 64 characters",
     .take = takeText<&Options::serial, true>},
    {.name = "--station",
     .value = "S",
     .help = "the test station (default: this computer's host name)",
     .needs = "--station needs printable text of 1 to 64 characters",
     .take = takeText<&Options::station, true>},
    {.name = "--operator",
     .value = "S",
     .help = "who ran the test; S is printable text of 1 to 64\n"
             "characters for all three",
     .needs = "--operator needs printable text of 1 to 64 characters",
     .take = takeText<&Options::operatorName, true>},
    {.name = "--json-file",
     .value = "PATH",
     .help = "also write the JSON report to the file PATH",
     .needs = "--json-file needs a file path",
     .take = takeText<&Options::jsonFile, false>},
    {.name = "--junit",
     .value = "PATH",
     .help = "also write the report as JUnit XML, for CI",
     .needs = "--junit needs a file path",
     .take = takeText<&Options::junitFile, false>},
    {.name = "--html",
     .value = "PATH",
     .help = "also write the report as an HTML test record",
     .needs = "--html needs a file path",
     .take = takeText<&Options::htmlFile, false>},
    {.name = "--append",
     .value = "PATH",
     .help = "add the JSON report as one line to the file PATH (JSON\n"
             "Lines); every file is written whole or not at all",
     .needs = "--append needs a file path",
     .take = takeText<&Options::appendFile, false>},
    {.name = "--by",
     .value = "station|operator|day|check",
     .help = "summary: the figures for each station, operator, UTC day\n"
             "or check too",
     .needs = "--by needs station, operator, day or check",
     .take = takeBy},
    {.name = "--since",
     .value = "DATE",
     .help = "summary: only the records started on or after DATE, a UTC\n"
             "day (2026-12-20) or time (2026-12-20T12:05:58Z)",
     .needs = "--since needs a date, YYYY-MM-DD or YYYY-MM-DDTHH:MM:SSZ",
     .take = takeDate<&Options::since>},
    {.name = "--until",
     .value = "DATE",
     .help = "summary: only the records started on or before DATE (a day\n"
             "to its end)",
     .needs = "--until needs a date, YYYY-MM-DD or YYYY-MM-DDTHH:MM:SSZ",
     .take = takeDate<&Options::until>},
    {.name = "--records",
     .value = "DIR",
     .help = "station: write each unit's JSON, JUnit and HTML records\n"
             "into the folder DIR, named from its serial and start time",
     .needs = "--records needs a folder",
     .take = takeText<&Options::recordsFolder, false>},
    {.name = "--help",
     .alias = "-h",
     .help = "print this text and drive nothing",
     .action = Action::Help},
    {.name = "--version", .help = "print the version and drive nothing", .action = Action::Version},
};

// How Windows programs are asked for help; not shown in the usage.
constexpr const char *kWindowsHelp = "/?";

// Stands beside the names in kCheckNames: selectCheck, unknownCheck and the usage text each handle
// it separately.
constexpr const char *kAllChecks = "all";

// The usage text around the tables.
constexpr const char *kAbout =
    "\n"
    "Checks a board's digital wiring, its counter and its analog loop, and\n"
    "reports PASS, FAULT or ERROR for each check.\n"
    "\n"
    "Checks (digital alone when none is named; each named runs once, in this\n"
    "order):\n";
constexpr const char *kAllHelp = "all three";
constexpr const char *kModesAbout =
    "\n"
    "Modes, named first, for a person at the bench (they need a terminal):\n";
constexpr const char *kSafety =
    "\n"
    "WARNING: the checks DRIVE the lines of both ports and the analog outputs.\n"
    "Anything else wired to them is driven too: unplug it first.\n"
    "\n"
    "Wiring: a loopback cable joins line n of port A to line n of port B\n"
    "(n = 0 to 7); line A0 also goes to the counter input; analog output n goes\n"
    "to analog input n (n = 0, 1).\n"
    "\n"
    "Options:\n";
constexpr const char *kEnding =
    "Options that take a value also take it as --board=N; the last one given\n"
    "counts.\n"
    "\n"
    "Exit status: 0 every check passed, 3 a check found a fault, 1 a library\n"
    "call failed or another program holds the board, 2 usage error; stopped\n"
    "by a signal, 128 + its number: 130 SIGINT (Ctrl+C), 143 SIGTERM, 129\n"
    "SIGHUP, 131 SIGQUIT. watch exits 0 when no wire was ever wrong, 3\n"
    "otherwise; hold exits 0 when ended by a key or Ctrl-C.\n";

// Where the help of a table's row starts, counted from the line's start.
constexpr std::size_t kCheckColumn = 12;
// Must leave two spaces after most labels to be of use; putRow moves the help of a wider one to
// the next line.
constexpr std::size_t kOptionColumn = 21;

// The usage text, written once into a fixed buffer.
struct Usage {
    std::array<char, 8192> chars{};
    std::size_t length = 0;

    // One place is always held back for the terminator, so `length` ends at 8191 at most. Text
    // beyond the room is dropped without a sign: a longer help needs a larger array, or the end of
    // the usage goes missing.
    void put(const char *text, std::size_t count) {
        const std::size_t room = chars.size() - 1 - length;
        const std::size_t taken = count < room ? count : room;
        std::memcpy(&chars[length], text, taken);
        length += taken;
    }
    void put(const char *text) { put(text, std::strlen(text)); }
    // The test for room matters for more than speed of filling: once the array is full, put adds
    // nothing, and there is no point in counting the rest of the column down.
    void pad(std::size_t column) {
        while (length < chars.size() - 1 && column > 0) {
            put(" ", 1);
            --column;
        }
    }
};

// "  LABEL    help", the help's further lines under its first; a label too
// wide for its column puts the help on the next line.
void putRow(Usage &text, const char *label1, const char *label2, std::size_t column,
            const char *help) {
    // The width is measured from what was really put, both label parts and the two leading spaces
    // included.
    const std::size_t lineStart = text.length;
    text.put("  ");
    text.put(label1);
    text.put(label2);
    const std::size_t width = text.length - lineStart;
    // At least two spaces must part the label from its help. "  --board N" is 11 wide and gets 10
    // spaces to reach column 21; "  --checkpoint DURATION" is 23 wide, so its help starts on a new
    // line, padded with the full 21.
    if (width + 2 > column) {
        text.put("\n");
        text.pad(column);
    } else {
        text.pad(column - width);
    }
    // `count` leaves out the '\n' and one is put after each piece, so a help text needs no newline
    // at its end to finish its row.
    for (const char *line = help; *line != '\0';) {
        const char *end = std::strchr(line, '\n');
        const std::size_t count =
            end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);
        text.put(line, count);
        text.put("\n");
        if (end == nullptr) {
            break;
        }
        line = end + 1;
        text.pad(column);
    }
}

// Whether `mode` takes the option `name`.
bool takes(const ModeRow &mode, const char *name) {
    // Matched by spelling: a name in a mode's list must be written exactly as in the option table,
    // or parse refuses the option and the synopsis leaves it out.
    for (const char *taken : mode.options) {
        if (std::strcmp(taken, name) == 0) {
            return true;
        }
    }
    return false;
}

// The options that `mode` takes, as "[--name VALUE]" each.
void putSynopsisOptions(Usage &text, const ModeRow &mode) {
    for (const Option &option : kOptions) {
        // --help and --version are left out of every synopsis line, since firstAction accepts them
        // with any mode; the table of options further down still lists them.
        if (option.action != Action::Run || !takes(mode, option.name)) {
            continue;
        }
        text.put(" [");
        text.put(option.name);
        if (option.value != nullptr) {
            text.put(" ");
            text.put(option.value);
        }
        text.put("]");
    }
}

// Synopsis lines come first, one for each mode, then the checks, the modes and the options as
// rows, with the fixed texts between them. A new row in one of the tables shows up here without a
// change to this function.
Usage buildUsage() {
    Usage text;
    for (const ModeRow &mode : kModes) {
        // The row without a name is the plain run of checks and carries "usage: "; the others have
        // seven spaces instead, so that the program's name lines up.
        text.put(mode.name == nullptr ? "usage: board-check" : "       board-check ");
        if (mode.name != nullptr) {
            text.put(mode.name);
        }
        text.put(mode.usage);
        putSynopsisOptions(text, mode);
        text.put(mode.operands);
        text.put("\n");
    }
    text.put(kAbout);
    for (const CheckName &check : kCheckNames) {
        putRow(text, check.name, "", kCheckColumn, check.help);
    }
    putRow(text, kAllChecks, "", kCheckColumn, kAllHelp);
    text.put(kModesAbout);
    for (const ModeRow &mode : kModeNames) {
        putRow(text, mode.name, "", kCheckColumn, mode.help);
    }
    text.put(kSafety);
    for (const Option &option : kOptions) {
        // Joins name and alias, as in "--help, -h", before putRow measures the label; the value is
        // built separately with its leading space, and stays empty for an option without one.
        std::array<char, 64> label{};
        static_cast<void>(std::snprintf(label.data(), label.size(), "%s%s%s", option.name,
                                        option.alias != nullptr ? ", " : "",
                                        option.alias != nullptr ? option.alias : ""));
        std::array<char, 64> value{};
        if (option.value != nullptr) {
            static_cast<void>(std::snprintf(value.data(), value.size(), " %s", option.value));
        }
        putRow(text, label.data(), value.data(), kOptionColumn, option.help);
    }
    text.put(kEnding);
    text.chars[text.length] = '\0';
    return text;
}

// The option named `length` characters of `argument`, nullptr when none;
// --help and --version only as the whole argument.
const Option *findOption(const char *argument, std::size_t length) {
    for (const Option &option : kOptions) {
        // Skipping the rows with another action is why --help=x ends as an unknown option:
        // firstAction matches the whole argument only, and here the row is passed over.
        if (option.action == Action::Run && nameIs(argument, length, option.name)) {
            return &option;
        }
    }
    return nullptr;
}

// Whether `argument` is an option's whole name, with no value.
bool isOptionName(const char *argument) {
    for (const Option &option : kOptions) {
        if (std::strcmp(argument, option.name) == 0) {
            return true;
        }
    }
    return false;
}

// Sets the checks that `name` names; false when it names none.
bool selectCheck(const char *name, Options *options) {
    // The flags in `checks` have the same order as kCheckNames, so one index serves both. Naming a
    // check twice sets the same flag again, and it still runs once.
    const bool all = std::strcmp(name, kAllChecks) == 0;
    bool found = all;
    for (std::size_t i = 0; i < kCheckNames.size(); ++i) {
        if (all || std::strcmp(name, kCheckNames[i].name) == 0) {
            options->checks[i] = true;
            found = true;
        }
    }
    return found;
}

// Adds the choices to the usual message, so that it reads: unknown check "x": use, then the names
// with commas between them, and "or all" at the end.
Options unknownCheck(const char *argument) {
    Options error = usageError("unknown check ", argument);
    std::size_t length = std::strlen(error.error.data());
    const auto add = [&error, &length](const char *text) {
        // The length is measured again after each piece, not taken from snprintf, which returns
        // what it would have written. If the message is cut at the end of the array, `length`
        // stays on the terminator and later pieces add nothing.
        static_cast<void>(
            std::snprintf(&error.error[length], error.error.size() - length, "%s", text));
        length += std::strlen(&error.error[length]);
    };
    add(": use ");
    for (std::size_t i = 0; i < kCheckNames.size(); ++i) {
        add(kCheckNames[i].name);
        // The last name is followed by " or " and not a comma, because kAllChecks comes after the
        // loop.
        add(i + 1 < kCheckNames.size() ? ", " : " or ");
    }
    add(kAllChecks);
    return error;
}

// The Action of the first --help or --version; Run when there is none.
Action firstAction(int argc, const char *const *argv) {
    // Each argument is looked at, even one standing where a value belongs: `--serial -h` prints
    // the help and does not take "-h" for the serial number.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kWindowsHelp) == 0) {
            return Action::Help;
        }
        for (const Option &option : kOptions) {
            if (option.action != Action::Run &&
                (std::strcmp(argv[i], option.name) == 0 ||
                 (option.alias != nullptr && std::strcmp(argv[i], option.alias) == 0))) {
                return option.action;
            }
        }
    }
    return Action::Run;
}

// Walks kModeNames and not kModes, since std::strcmp needs a name and the row of the plain checks
// has none.
const ModeRow *findMode(const char *argument) {
    for (const ModeRow &mode : kModeNames) {
        if (std::strcmp(argument, mode.name) == 0) {
            return &mode;
        }
    }
    return nullptr;
}

// Compares the paths as typed, so a.json and ./a.json differ here. refuseOneFileTwice takes the
// comparison as an argument, so a caller can run the same test with a stricter one.
bool samePath(const char *first, const char *second) { return std::strcmp(first, second) == 0; }

constexpr const char *kHoldNeeds =
    "hold needs PORT=VALUE: port A or B, and a value from 0 to 255 in decimal, or 0x and two "
    "hex digits, such as A=0x08";

// "A=8", "B=255", "A=0x08": the port, an = and a number by the one rule.
Taken readHoldValue(const char *text, Options &options) {
    // The second character is read only when the first is A or B, so an empty text is never read
    // past its terminator. Lower case ports are refused.
    if ((text[0] != 'A' && text[0] != 'B') || text[1] != '=') {
        return Taken::Bad;
    }
    unsigned long value = 0;
    const Taken read = taken(numbers::readNumber(
        text + 2, std::strlen(text + 2), numbers::Forms::DecimalOrHex, kMaxHoldValue, value));
    // Port and value are set together or not at all: "A=256" is TooLarge and leaves both as they
    // were.
    if (read == Taken::Ok) {
        options.holdPort = text[0];
        options.holdValue = static_cast<unsigned>(value);
    }
    return read;
}

}  // namespace

const std::span<const Option> kOptions{kOptionRows};

namespace {

// Ties each report option to the field that holds its path and to what writes it. `option` repeats
// the name from the option table, because refuseOneFileTwice shows it in its message, where the
// earlier row is named first.
constexpr Form kFormRows[] = {
    {.option = "--json-file",
     .path = &Options::jsonFile,
     .what = "JSON report",
     .write = report::writeJson,
     .extension = ".json"},
    {.option = "--junit",
     .path = &Options::junitFile,
     .what = "JUnit report",
     .write = report::writeJunit,
     .extension = ".xml"},
    {.option = "--html",
     .path = &Options::htmlFile,
     .what = "HTML record",
     .write = report::writeHtml,
     .extension = ".html"},
    // JSON Lines: a log that every run adds its JSON report to.
    {.option = "--append",
     .path = &Options::appendFile,
     .what = "report",
     .write = report::writeJson,
     .appends = true},
};

}  // namespace

const std::span<const Form> kForms{kFormRows};

// constexpr: built when compiled, so its initialization cannot throw.
constexpr std::array<CheckName, report::kChecks> kCheckNames = {{
    {report::checkName(report::Check::Digital),
     "drives patterns from port A to port B and back, and names each\n"
     "faulty wire: stuck, open, shorted or crossed"},
    {report::checkName(report::Check::Counter),
     "drives rising edges on line A0 and checks that the counter\n"
     "counts each one, and that clearing it sets it to 0"},
    {report::checkName(report::Check::Analog),
     "sets each analog output and checks that the analog input of\n"
     "the same number follows it within the tolerance"},
}};

// Works from left to right and returns at the first mistake with the Options of usageError. What
// needs the whole line waits until after the loop: the checkpoint rule, the count of operands, the
// default check and the files named twice. A caller has to look at `action` before anything else
// in the result.
Options parse(int argc, const char *const *argv) {
    Options options;
    // The first --help or --version wins over everything else on the line,
    // mistakes included: asking for help must never be refused.
    options.action = firstAction(argc, argv);
    if (options.action != Action::Run) {
        return options;
    }

    // A mode counts only as the very first argument; `first` then skips it, so the loop doesn't
    // meet it as an operand.
    const ModeRow *mode = argc > 1 ? findMode(argv[1]) : nullptr;
    const int first = mode != nullptr ? 2 : 1;
    if (mode == nullptr) {
        // From here on `mode` is never null, but its `name` is for the plain checks, which is why
        // the messages below test it.
        mode = &modeRow(Mode::Checks);
    }
    options.mode = mode->mode;

    int operands = 0;
    for (int i = first; i < argc; ++i) {
        const char *argument = argv[i];
        // Whatever doesn't begin with '-' is an operand, an empty argument included. A file whose
        // name begins with '-' has to be given with a folder, such as ./-log.
        if (argument[0] != '-') {
            // Tested before the mode's own reader sees the argument, so a mode's name is refused
            // even where a FILE is expected: a file called hold has to be written ./hold.
            if (const ModeRow *named = findMode(argument); named != nullptr) {
                std::array<char, 96> notFirst{};
                static_cast<void>(std::snprintf(notFirst.data(), notFirst.size(),
                                                "%s is a mode and comes first: board-check %s%s",
                                                named->name, named->name, named->usage));
                return usageError(notFirst.data(), nullptr);
            }
            if (mode->operand == nullptr) {
                std::array<char, 64> none{};
                static_cast<void>(
                    std::snprintf(none.data(), none.size(), "%s takes no CHECK: ", mode->name));
                return usageError(none.data(), argument);
            }
            Options error;
            // The reader gets the number of operands already accepted, 0 for the first, and on
            // failure fills in `error` itself, which is returned unchanged. The count goes up only
            // after Ok.
            if (mode->operand(argument, operands, options, error) != Taken::Ok) {
                return error;
            }
            ++operands;
            continue;
        }

        const char *equals = std::strchr(argument, '=');
        // Only the first '=' parts name and value, so a path that contains another one arrives
        // whole.
        const std::size_t length =
            equals != nullptr ? static_cast<std::size_t>(equals - argument) : std::strlen(argument);
        const Option *option = findOption(argument, length);
        if (option == nullptr) {
            return usageError("unknown option ", argument);
        }
        if (!takes(*mode, option->name)) {
            // The checks have no name to say: the mode that takes it is said.
            const ModeRow *owner = nullptr;
            // Finds the first named mode that takes the option, to tell someone who left the mode
            // out where the option belongs. It is used only when the plain checks are running.
            for (const ModeRow &row : kModeNames) {
                owner = owner == nullptr && takes(row, option->name) ? &row : owner;
            }
            std::array<char, 96> notHere{};
            static_cast<void>(
                mode->name != nullptr || owner == nullptr
                    ? std::snprintf(notHere.data(), notHere.size(), "%s cannot be used with %s",
                                    option->name, mode->name != nullptr ? mode->name : "the checks")
                    : std::snprintf(notHere.data(), notHere.size(), "%s is for board-check %s",
                                    option->name, owner->name));
            return usageError(notHere.data(), nullptr);
        }
        // --html= gives an empty value, not a missing one: it goes to `take`, which refuses it,
        // and the next argument is not used up.
        const char *value = equals != nullptr ? equals + 1 : nullptr;
        if (option->value == nullptr) {
            if (value != nullptr) {
                std::array<char, 64> noValue{};
                static_cast<void>(std::snprintf(noValue.data(), noValue.size(),
                                                "%s takes no value: ", option->name));
                return usageError(noValue.data(), argument);
            }
        } else if (value == nullptr) {
            // An option where the value should be is a value forgotten, not
            // one meant: `--serial --json` would swallow the --json.
            if (i + 1 >= argc || isOptionName(argv[i + 1])) {
                return usageError(option->needs, nullptr);
            }
            // Moves the loop past the value, so it isn't read again as an operand. A value may
            // begin with '-': `--serial -5` gives the label "-5".
            value = argv[++i];
        }

        const Taken taken = option->take(value, options);
        // An option without a `tooLarge` text falls through to its `needs` text, which then has to
        // name the range.
        if (taken == Taken::TooLarge && option->tooLarge != nullptr) {
            return usageError(option->tooLarge, value);
        }
        // Builds one sentence from the table's text and the value, as in: --repeat needs a count
        // from 1 to 1000, not "0".
        if (taken != Taken::Ok) {
            std::array<char, 128> notThis{};
            static_cast<void>(
                std::snprintf(notThis.data(), notThis.size(), "%s, not ", option->needs));
            return usageError(notThis.data(), value);
        }
    }
    // Only a soak run has checkpoints.
    if (options.checkpointGiven && !soak(options)) {
        return usageError("--checkpoint needs a soak run: --for or --until-fault", nullptr);
    }
    // A reader sees one operand at a time and can't notice that none came; this call, made once
    // with the final count, can.
    if (mode->complete != nullptr) {
        Options error;
        if (mode->complete(operands, options, error) != Taken::Ok) {
            return error;
        }
    }
    // Digital when no check is named: watch's cycles are its patterns too.
    if (std::find(options.checks.begin(), options.checks.end(), true) == options.checks.end()) {
        // Has to wait until all operands are read: set from the start, the flag would add the
        // digital check to a run that names only the counter.
        options.checks[static_cast<std::size_t>(report::Check::Digital)] = true;
    }
    return refuseOneFileTwice(options, samePath);
}

// Takes any number of names, so the index is of no interest; each one adds to the flags already
// set.
Taken readChecks(const char *argument, int /*index*/, Options &options, Options &error) {
    if (!selectCheck(argument, &options)) {
        error = unknownCheck(argument);
        return Taken::Bad;
    }
    return Taken::Ok;
}

// Accepts a single operand. A second one is refused before its value is read, and `named` is a
// throwaway that only picks the wording: after A=8, the name of a check gets "takes no CHECK", and
// B=1 gets "given once".
Taken readHold(const char *argument, int index, Options &options, Options &error) {
    if (index > 0) {
        Options named;
        error = usageError(selectCheck(argument, &named) ? "hold takes no CHECK: "
                                                         : "hold drives one port, given once: ",
                           argument);
        return Taken::Bad;
    }
    const Taken taken = readHoldValue(argument, options);
    if (taken == Taken::TooLarge) {
        // A number over 255 gets its own message, while everything else that can't be read is
        // answered with the full form that hold expects.
        error = usageError("hold value too large, the largest is 255 (0xFF): ", argument);
    } else if (taken != Taken::Ok) {
        std::array<char, 128> notThis{};
        static_cast<void>(std::snprintf(notThis.data(), notThis.size(), "%s, not ", kHoldNeeds));
        error = usageError(notThis.data(), argument);
    }
    return taken;
}

// Keeps the pointers in the order given and opens nothing; the arguments must outlive the Options.
Taken readFile(const char *argument, int /*index*/, Options &options, Options & /*error*/) {
    options.files.push_back(argument);
    return Taken::Ok;
}

// One file is enough, and there is no upper limit. Without this test a summary with no operand
// would go ahead with an empty list.
Taken completeFiles(int operands, Options & /*options*/, Options &error) {
    if (operands == 0) {
        error =
            usageError("summary needs a FILE: a log (--append) or a record (--json-file)", nullptr);
        return Taken::Bad;
    }
    return Taken::Ok;
}

// Only the missing operand is left to catch here, as readHold has already refused a second one.
Taken completeHold(int operands, Options & /*options*/, Options &error) {
    if (operands == 0) {
        error = usageError(kHoldNeeds, nullptr);
        return Taken::Bad;
    }
    return Taken::Ok;
}

// The enum's value is the index, so the rows of kModes must stand in the order of Mode's values; a
// mode added in the middle of one has to go to the same place in the other.
const ModeRow &modeRow(Mode mode) { return kModes[static_cast<std::size_t>(mode)]; }

// Returns the Options unchanged when all is well and a usage error otherwise, so a caller can
// replace its own Options with the result. Options that already carry an error, or ask for the
// help, pass through and keep their action.
Options refuseOneFileTwice(const Options &options, SameFile same) {
    if (options.action != Action::Run) {
        return options;
    }
    // Two forms in one file: the last written would silently replace the
    // other, or the log would get a document that is not one line of it.
    for (std::size_t i = 0; i < kForms.size(); ++i) {
        // Each pair is compared once, as `j` starts behind `i`: four forms make six pairs. A path
        // that wasn't given is null and must be tested before `same` is called.
        const char *first = options.*kForms[i].path;
        for (std::size_t j = i + 1; j < kForms.size(); ++j) {
            const char *second = options.*kForms[j].path;
            if (first != nullptr && second != nullptr && same(first, second)) {
                std::array<char, 64> named{};
                static_cast<void>(std::snprintf(named.data(), named.size(),
                                                "%s and %s name the same file: ", kForms[i].option,
                                                kForms[j].option));
                return usageError(named.data(), first);
            }
        }
    }
    // summary's page must never replace a log it reads.
    for (const char *file : options.files) {
        // Only the HTML path is held against the files read, and each of them is compared,
        // wherever it stands in the list.
        if (options.htmlFile != nullptr && same(options.htmlFile, file)) {
            return usageError("--html names a file that summary reads: ", file);
        }
    }
    return options;
}

// A count of passes alone is no soak run: --repeat 1000 without --for or --until-fault still has
// no use for --checkpoint.
bool soak(const Options &options) { return options.forSeconds > 0 || options.untilFault; }

const char *usage() {
    // Built at the first call and kept, so the pointer returned stays valid for later callers and
    // must not be freed.
    static const Usage text = buildUsage();
    return text.chars.data();
}

// The limit is in characters, not bytes: 64 letters of two bytes each are 128 bytes and still
// pass. An empty text fails at the end, with a count of 0.
bool isLabel(const char *text) {
    constexpr std::size_t kMaxCharacters = 64;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    const std::size_t length = std::strlen(text);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < length; ++characters) {
        const std::size_t sequence = utf8::sequenceLength(&bytes[i], length - i);
        // C1 controls are U+0080 to U+009F: 0xC2 then 0x80 to 0x9F.
        const bool control = sequence == 1
                                 ? bytes[i] < 0x20 || bytes[i] == 0x7F
                                 : sequence == 2 && bytes[i] == 0xC2 && bytes[i + 1] < 0xA0;
        // Must come before the step forward: a sequence of length 0 would leave `i` where it is,
        // and the loop would never end. One control character anywhere refuses the whole label.
        if (sequence == 0 || control) {
            return false;
        }
        i += sequence;
    }
    return characters >= 1 && characters <= kMaxCharacters;
}

// A value beyond the table gives "unknown" and never a null pointer, so the result can go straight
// into a message.
const char *checkName(report::Check check) {
    const auto index = static_cast<std::size_t>(check);
    return index < kCheckNames.size() ? kCheckNames[index].name : "unknown";
}

}  // namespace command_line
