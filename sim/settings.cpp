// The settings' grammar: the environment's values read into the board's
// settings, and the one line that names a malformed value.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numbers.h"
#include "simboard.h"
#include "simboard_internal.h"

namespace sim {

int parsePattern(const char *text) {
    unsigned long value = 0;
    const numbers::Read read =
        numbers::readNumber(text, std::strlen(text), numbers::Forms::DecimalOrHex, 0xFF, value);
    return read == numbers::Read::Ok ? static_cast<int>(value) : -1;
}

namespace {

constexpr unsigned kMaxOffset = 10000;  // mV

bool isUnset(const char *text) { return text == nullptr || *text == '\0'; }

constexpr std::size_t kShownChars = 64;

// Puts `text` into `shown` as it may appear in one clean line: printable
// ASCII as it is, every other byte as \xNN. Stops before the first character
// or escape that would pass kShownChars; returns whether all of it fitted.
bool escape(const char *text, char (&shown)[kShownChars + 1]) {
    static const char kHex[] = "0123456789abcdef";
    std::size_t used = 0;
    for (; *text != '\0'; ++text) {
        const auto byte = static_cast<unsigned char>(*text);
        const bool printable = byte >= 0x20 && byte <= 0x7E;
        const std::size_t width = printable ? 1 : 4;
        if (used + width > kShownChars) {
            shown[used] = '\0';
            return false;
        }
        if (printable) {
            shown[used] = *text;
        } else {
            shown[used] = '\\';
            shown[used + 1] = 'x';
            shown[used + 2] = kHex[byte >> 4U];
            shown[used + 3] = kHex[byte & 0xFU];
        }
        used += width;
    }
    shown[used] = '\0';
    return true;
}

// A value as a message shows it: made clean, and where it was cut, marked
// with its length.
struct Shown {
    char text[kShownChars + 1];
    char cut[48];
};

Shown show(const char *text) {
    Shown shown{};
    if (!escape(text, shown.text)) {
        static_cast<void>(std::snprintf(shown.cut, sizeof shown.cut, "... (%lu bytes)",
                                        static_cast<unsigned long>(std::strlen(text))));
    }
    return shown;
}

// One line on stderr: `label`, the value made clean and quoted, `tail`, what
// is wrong with it (`problem`, may be empty) and the forms it accepts.
void badValue(const char *label, const char *text, const char *tail, const char *problem,
              const char *accepted) {
    const Shown shown = show(text);
    static_cast<void>(std::fprintf(stderr,
                                   "dio simulated board: %s\"%s\"%s%s is not valid%s; %s.\n", label,
                                   shown.text, shown.cut, tail, problem, accepted));
}

// The line for a setting NAME=value.
void settingError(const char *name, const char *text, const char *problem, const char *accepted) {
    char label[48];
    static_cast<void>(std::snprintf(label, sizeof label, "%s=", name));
    badValue(label, text, "", problem, accepted);
}

// The fault list's grammar, one item at a time, read through a cursor.
struct Cursor {
    const char *at;
    const char *end;
};

bool atEnd(const Cursor &c) { return c.at == c.end; }

// Takes `word` if the item goes on with it.
bool take(Cursor &c, const char *word) {
    const std::size_t length = std::strlen(word);
    if (static_cast<std::size_t>(c.end - c.at) < length || std::strncmp(c.at, word, length) != 0) {
        return false;
    }
    c.at += length;
    return true;
}

// Takes `word` if it is all that is left of the item; otherwise leaves the
// cursor where it was, so that the next alternative sees the same text.
bool takeLast(Cursor &c, const char *word) {
    Cursor rest = c;
    if (!take(rest, word) || !atEnd(rest)) {
        return false;
    }
    c = rest;
    return true;
}

// Takes one digit from 0 to `last`; returns it, or -1.
int takeDigit(Cursor &c, int last) {
    if (atEnd(c) || *c.at < '0' || *c.at > '0' + last) {
        return -1;
    }
    return *c.at++ - '0';
}

const char *const kUnknown = "not a fault this board knows";
const char *const kRepeated = "given twice";

const char *addBit(uint8_t &mask, int line) {
    const auto bit = static_cast<uint8_t>(1U << static_cast<unsigned>(line));
    if ((mask & bit) != 0) {
        return kRepeated;
    }
    mask = static_cast<uint8_t>(mask | bit);
    return nullptr;
}

// A line held at one level: at the other one too is a contradiction.
const char *addLevel(uint8_t &low, uint8_t &high, int line, int level, const char *both) {
    const uint8_t other = level == 0 ? high : low;
    if (((other >> line) & 1U) != 0) {
        return both;
    }
    return addBit(level == 0 ? low : high, line);
}

// "<n>:stuck=0" and the rest, after the port's letter.
const char *parseLineItem(Cursor c, LineFaults &faults) {
    const int line = takeDigit(c, kLines - 1);
    if (line < 0 || !take(c, ":")) {
        return kUnknown;
    }
    if (take(c, "stuck=")) {
        const int level = takeDigit(c, 1);
        return level < 0 || !atEnd(c) ? kUnknown
                                      : addLevel(faults.stuckLow, faults.stuckHigh, line, level,
                                                 "the line is stuck both ways");
    }
    if (take(c, "reads=")) {
        const int level = takeDigit(c, 1);
        return level < 0 || !atEnd(c) ? kUnknown
                                      : addLevel(faults.readsLow, faults.readsHigh, line, level,
                                                 "the line reads both ways");
    }
    if (takeLast(c, "no-drive")) {
        return addBit(faults.noDrive, line);
    }
    return kUnknown;
}

// "<n>:open", "<n>:flaky", "<n>-<m>:short" or "<n>-<m>:swap", after "wire".
const char *parseWireItem(Cursor c, Faults &faults) {
    const int n = takeDigit(c, kLines - 1);
    if (n < 0) {
        return kUnknown;
    }
    if (take(c, ":")) {
        if (takeLast(c, "open")) {
            return addBit(faults.open, n);
        }
        if (takeLast(c, "flaky")) {
            return addBit(faults.flaky, n);
        }
        return kUnknown;
    }
    const int m = take(c, "-") ? takeDigit(c, kLines - 1) : -1;
    if (m < 0 || !take(c, ":")) {
        return kUnknown;
    }
    const bool isShort = takeLast(c, "short");
    if (!isShort && !takeLast(c, "swap")) {
        return kUnknown;
    }
    if (n == m) {
        return "a wire cannot pair with itself";
    }
    if (isShort) {
        addBit(faults.shorts[m], n);
        return addBit(faults.shorts[n], m);
    }
    if (faults.reaches[n] == m) {
        return kRepeated;
    }
    if (faults.reaches[n] != n || faults.reaches[m] != m) {
        return "a wire is already crossed with another";
    }
    faults.reaches[n] = static_cast<uint8_t>(m);
    faults.reaches[m] = static_cast<uint8_t>(n);
    return nullptr;
}

// "+120", "-35": a sign and 1 to 10000 mV, no leading zero.
const char *parseOffset(Cursor c, int &offset) {
    const char *const wrong = "an offset is a sign and 1 to 10000 mV";
    const int sign = take(c, "+") ? 1 : take(c, "-") ? -1 : 0;
    unsigned long value = 0;
    if (sign == 0 ||
        numbers::readNumber(c.at, static_cast<std::size_t>(c.end - c.at), numbers::Forms::Decimal,
                            kMaxOffset, value) != numbers::Read::Ok ||
        value == 0) {
        return wrong;
    }
    if (offset != 0) {
        return kRepeated;
    }
    offset = sign * static_cast<int>(value);
    return nullptr;
}

// "<n>:open", "<n>:offset=<+-mV>" or "<n>-<m>:swap", after "analog".
const char *parseAnalogItem(Cursor c, Faults &faults) {
    const int n = takeDigit(c, kAnalogOutputs - 1);
    if (n < 0) {
        return kUnknown;
    }
    if (take(c, "-")) {
        const int m = takeDigit(c, kAnalogOutputs - 1);
        if (m < 0 || !takeLast(c, ":swap")) {
            return kUnknown;
        }
        if (n == m) {
            return "an analog wire cannot pair with itself";
        }
        if (faults.analogSwap) {
            return kRepeated;
        }
        faults.analogSwap = true;
        return nullptr;
    }
    if (takeLast(c, ":open")) {
        if (faults.analogOpen[n]) {
            return kRepeated;
        }
        faults.analogOpen[n] = true;
        return nullptr;
    }
    if (take(c, ":offset=")) {
        return parseOffset(c, faults.analogOffset[n]);
    }
    return kUnknown;
}

constexpr const char *kFaultsAccepted =
    "use comma-separated items, no spaces, of the forms the simulated board's guide lists "
    "(docs/simulator.md)";

// What is wrong with a fault list: its item's number and problem.
using ListProblem = char[96];

// Reads a whole list into `faults`; false, with what is wrong in `problem`,
// if any item is malformed.
bool parseFaults(const char *text, bool cable, Faults &faults, ListProblem &problem) {
    int item = 1;
    for (const char *start = text;; ++item) {
        const char *comma = std::strchr(start, ',');
        const char *end = comma != nullptr ? comma : start + std::strlen(start);
        if (const char *wrong = parseFaultItem(start, end, cable, faults)) {
            static_cast<void>(std::snprintf(problem, sizeof problem, "item %d: %s", item, wrong));
            return false;
        }
        if (comma == nullptr) {
            return true;
        }
        start = comma + 1;
    }
}

// A path from the environment into `path`; false, with its line, when it
// does not fit.
bool readPath(const char *name, char (&path)[kMaxPath + 1]) {
    const char *text = std::getenv(name);
    if (isUnset(text)) {
        return true;
    }
    if (std::strlen(text) > kMaxPath) {
        settingError(name, text, " (a path of more than 4096 bytes)",
                     "use a shorter path, or leave it unset");
        return false;
    }
    std::memcpy(path, text, std::strlen(text) + 1);
    return true;
}

constexpr const char *kLiveAccepted =
    "use lines cable=in, cable=out or faults= with a list as DIO_SIM_FAULTS takes, "
    "each name once";

// What is wrong with one line of the live file, or nullptr; `problem` holds
// a fault list's problem, which the list's own forms then explain.
const char *parseLiveLine(const char *line, std::size_t length, bool cable, LiveSetting &live,
                          bool (&named)[2], ListProblem &problem) {
    if (length == 0) {
        return "an empty line";
    }
    if (std::memchr(line, '\0', length) != nullptr) {
        return "a NUL byte";
    }
    const char *const kCable = "cable=";
    const char *const kFaults = "faults=";
    if (std::strncmp(line, kCable, std::strlen(kCable)) == 0) {
        const char *value = line + std::strlen(kCable);
        const bool in = std::strcmp(value, "in") == 0;
        if (!in && std::strcmp(value, "out") != 0) {
            return "the cable is in or out";
        }
        if (!cable) {
            return "no cable to take off or put back, since DIO_SIM_PORTB takes it away";
        }
        if (named[0]) {
            return kRepeated;
        }
        named[0] = true;
        live.cableOff = !in;
        return nullptr;
    }
    if (std::strncmp(line, kFaults, std::strlen(kFaults)) == 0) {
        if (named[1]) {
            return kRepeated;
        }
        named[1] = true;
        live.faults = Faults{};
        const char *list = line + std::strlen(kFaults);
        if (!isUnset(list) && !parseFaults(list, cable, live.faults, problem)) {
            return problem;
        }
        return nullptr;
    }
    return "not a setting of this file";
}

}  // namespace

const char *parseFaultItem(const char *begin, const char *end, bool cable, Faults &faults) {
    Cursor c{begin, end};
    if (atEnd(c)) {
        return "empty";
    }
    if (take(c, "A")) {
        return parseLineItem(c, faults.a);
    }
    if (take(c, "B")) {
        return parseLineItem(c, faults.b);
    }
    if (take(c, "wire")) {
        return cable ? parseWireItem(c, faults)
                     : "a wire fault needs the cable, which DIO_SIM_PORTB takes away";
    }
    if (take(c, "counter:")) {
        if (takeLast(c, "open")) {
            const bool repeated = faults.counterOpen;
            faults.counterOpen = true;
            return repeated ? kRepeated : nullptr;
        }
        if (takeLast(c, "no-clear")) {
            const bool repeated = faults.counterNoClear;
            faults.counterNoClear = true;
            return repeated ? kRepeated : nullptr;
        }
        return kUnknown;
    }
    if (take(c, "analog")) {
        return parseAnalogItem(c, faults);
    }
    return kUnknown;
}

// Every setting is read, so that a message names each malformed one.
Settings readSettings() {
    Settings settings;
    bool malformed = false;
    bool absent = false;

    const char *presence = std::getenv("DIO_SIM_BOARD");
    if (!isUnset(presence) && std::strcmp(presence, "present") != 0) {
        if (std::strcmp(presence, "absent") == 0) {
            absent = true;
        } else {
            settingError("DIO_SIM_BOARD", presence, "",
                         "use \"present\" or \"absent\", or leave it unset");
            malformed = true;
        }
    }

    const char *pattern = std::getenv("DIO_SIM_PORTB");
    if (!isUnset(pattern)) {
        settings.portBPattern = parsePattern(pattern);
        if (settings.portBPattern < 0) {
            settings.portBPattern = kLoopback;
            settingError("DIO_SIM_PORTB", pattern, "",
                         "use 0 to 255 in decimal with no leading zero, or 0x00 to 0xFF, or "
                         "leave it unset for the loopback cable from port A");
            malformed = true;
        }
    }

    const char *pull = std::getenv("DIO_SIM_PULL");
    if (!isUnset(pull) && std::strcmp(pull, "down") != 0) {
        if (std::strcmp(pull, "up") == 0) {
            settings.pull = Pull::Up;
        } else if (std::strcmp(pull, "none") == 0) {
            settings.pull = Pull::None;
        } else {
            settingError("DIO_SIM_PULL", pull, "",
                         "use \"down\", \"up\" or \"none\" for what an undriven line reads, "
                         "or leave it unset for down");
            malformed = true;
        }
    }

    // Wire faults need the cable: a malformed DIO_SIM_PORTB has been named
    // already, so the list is read as if it were unset.
    const char *faults = std::getenv("DIO_SIM_FAULTS");
    ListProblem problem;
    if (!isUnset(faults) &&
        !parseFaults(faults, settings.portBPattern == kLoopback, settings.faults, problem)) {
        char where[sizeof problem + 4];
        static_cast<void>(std::snprintf(where, sizeof where, " (%s)", problem));
        settingError("DIO_SIM_FAULTS", faults, where, kFaultsAccepted);
        settings.faults = Faults{};
        malformed = true;
    }

    // Read here, and only looked at before and after a call when set.
    malformed = !readPath("DIO_SIM_LIVE", settings.livePath) || malformed;
    malformed = !readPath("DIO_SIM_PROBE_FILE", settings.probePath) || malformed;

    // A malformed setting wins over an absent board: the user asked for
    // something the simulator did not understand.
    settings.status = malformed ? SIM_BAD_SETTING : absent ? SIM_NO_BOARD : SIM_NO_ERROR;
    return settings;
}

bool parseLive(const char *text, std::size_t length, bool cable, LiveSetting &live) {
    bool named[2] = {};  // cable=, faults=
    int number = 1;
    for (std::size_t start = 0; start < length; ++number) {
        const void *newline = std::memchr(text + start, '\n', length - start);
        const std::size_t end =
            newline != nullptr ? static_cast<std::size_t>(static_cast<const char *>(newline) - text)
                               : length;
        char line[kMaxLiveText + 1];
        std::memcpy(line, text + start, end - start);
        line[end - start] = '\0';
        ListProblem problem = "";
        if (const char *wrong = parseLiveLine(line, end - start, cable, live, named, problem)) {
            char label[48];
            static_cast<void>(std::snprintf(label, sizeof label, "DIO_SIM_LIVE line %d, ", number));
            char where[sizeof problem + 4];
            static_cast<void>(std::snprintf(where, sizeof where, " (%s)", wrong));
            badValue(label, line, ",", where, wrong == problem ? kFaultsAccepted : kLiveAccepted);
            return false;
        }
        start = end + 1;
    }
    return true;
}

void fileError(const char *name, const char *path, const char *problem) {
    const Shown shown = show(path);
    static_cast<void>(std::fprintf(stderr, "dio simulated board: %s=\"%s\"%s %s.\n", name,
                                   shown.text, shown.cut, problem));
}

}  // namespace sim
