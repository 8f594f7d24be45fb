#include "simboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cbw32.h"

namespace {

constexpr int kBoard = 0;
constexpr int kPortA = 10;
constexpr int kPortB = 11;
constexpr int kOutput = 1;
constexpr int kInput = 2;
constexpr int kLoopback = -1;
constexpr int kLines = 8;
constexpr int kAnalogInputs = 8;
constexpr int kAnalogOutputs = 2;
constexpr int kAnalogInputRange = 1;    // -10 V to +10 V
constexpr int kAnalogOutputRange = 0;   // -5 V to +5 V
constexpr uint16_t kZeroVolts = 32768;  // mid-scale in either range
constexpr int kMaxOffset = 10000;       // mV
constexpr int kCounter = 0;

struct Port {
    int direction = kInput;
    uint8_t latch = 0;
    uint32_t writes = 0;  // since the reset; a flaky wire opens on every third
};

// One port's line faults, bit n for line n.
struct LineFaults {
    uint8_t stuckLow = 0;
    uint8_t stuckHigh = 0;
    uint8_t noDrive = 0;
    uint8_t readsLow = 0;
    uint8_t readsHigh = 0;
};

struct Faults {
    LineFaults a;
    LineFaults b;
    uint8_t open = 0;             // wire n broken
    uint8_t flaky = 0;            // wire n broken after every third write
    uint8_t shorts[kLines] = {};  // bit m of shorts[n]: wires n and m touch
    // The line of B that wire n's end at A's line n reaches.
    uint8_t reaches[kLines] = {0, 1, 2, 3, 4, 5, 6, 7};
    bool counterOpen = false;
    bool counterNoClear = false;
    bool analogOpen[kAnalogOutputs] = {};
    int analogOffset[kAnalogOutputs] = {};  // mV; 0 for none
    bool analogSwap = false;
};

constexpr int kPoints = 2 * kLines;

// The nodes of the points, each a mask of its points.
struct Wiring {
    uint16_t nodes[kPoints];
    int count;
};

// The cable's states, each with its wiring.
constexpr int kCableWhole = 0;
constexpr int kCableFlakyOpen = 1;  // flaky wires open
constexpr int kNoCable = 2;         // port B held
constexpr int kWirings = 3;

struct Board {
    bool settingsRead = false;
    int settingStatus = SIM_NO_ERROR;  // non-zero: every call fails with it
    int portBPattern = kLoopback;
    bool pullUp = false;
    Faults faults;
    Port a;
    Port b;
    Wiring wirings[kWirings] = {};
    uint16_t levels = 0;  // at each point, since the last change
    uint16_t analogOutputs[kAnalogOutputs] = {kZeroVolts, kZeroVolts};
    uint32_t count = 0;
};

Board board;

// Parses "0".."255" or "0x00".."0xFF" exactly; returns -1 for anything else.
int parsePattern(const char *text) {
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    if (*text == '\0') {
        return -1;
    }
    int value = 0;
    for (; *text != '\0'; ++text) {
        int digit = -1;
        if (*text >= '0' && *text <= '9') {
            digit = *text - '0';
        } else if (base == 16 && *text >= 'a' && *text <= 'f') {
            digit = *text - 'a' + 10;
        } else if (base == 16 && *text >= 'A' && *text <= 'F') {
            digit = *text - 'A' + 10;
        }
        if (digit < 0 || digit >= base) {
            return -1;
        }
        value = value * base + digit;
        if (value > 0xFF) {
            return -1;
        }
    }
    return value;
}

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

// One line on stderr: the setting, its value made clean, what is wrong with
// it (`problem`, may be empty) and the forms it accepts.
void settingError(const char *name, const char *text, const char *problem, const char *accepted) {
    char shown[kShownChars + 1];
    char cut[48] = "";
    if (!escape(text, shown)) {
        static_cast<void>(std::snprintf(cut, sizeof cut, "... (%lu bytes)",
                                        static_cast<unsigned long>(std::strlen(text))));
    }
    static_cast<void>(std::fprintf(stderr, "dio simulated board: %s=\"%s\"%s is not valid%s; %s.\n",
                                   name, shown, cut, problem, accepted));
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
    const int sign = take(c, "+") ? 1 : take(c, "-") ? -1 : 0;
    if (sign == 0 || atEnd(c) || *c.at == '0') {
        return "an offset is a sign and 1 to 10000 mV";
    }
    int value = 0;
    while (!atEnd(c)) {
        const int digit = takeDigit(c, 9);
        if (digit < 0 || value * 10 + digit > kMaxOffset) {
            return "an offset is a sign and 1 to 10000 mV";
        }
        value = value * 10 + digit;
    }
    if (offset != 0) {
        return kRepeated;
    }
    offset = sign * value;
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

// One item of DIO_SIM_FAULTS; returns what is wrong with it, or nullptr.
// `cable`: the loopback cable is there for wire faults to apply to.
const char *parseFaultItem(Cursor c, bool cable, Faults &faults) {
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

// Reads a whole list into `faults`; false, with the message given, if any
// item is malformed.
bool parseFaults(const char *text, bool cable, Faults &faults) {
    int item = 1;
    for (const char *start = text;; ++item) {
        const char *comma = std::strchr(start, ',');
        const char *end = comma != nullptr ? comma : start + std::strlen(start);
        if (const char *problem = parseFaultItem(Cursor{start, end}, cable, faults)) {
            char where[96];
            static_cast<void>(std::snprintf(where, sizeof where, " (item %d: %s)", item, problem));
            settingError("DIO_SIM_FAULTS", text, where,
                         "use comma-separated items, no spaces: "
                         "A<n>|B<n>:stuck=0|stuck=1|no-drive|reads=0|reads=1, "
                         "wire<n>:open|flaky, wire<n>-<m>:short|swap, counter:open|no-clear, "
                         "analog<n>:open|offset=+<mV>|offset=-<mV>, analog0-1:swap "
                         "(n, m 0 to 7; analog 0 or 1; mV 1 to 10000)");
            return false;
        }
        if (comma == nullptr) {
            return true;
        }
        start = comma + 1;
    }
}

// The digital lines as electrical nodes. Point p is bit p of a mask: A's
// line ends a0..a7 are bits 0 to 7, B's b0..b7 bits 8 to 15.
bool bit(unsigned value, int n) { return ((value >> static_cast<unsigned>(n)) & 1U) != 0; }

void join(uint16_t (&nodeOf)[kPoints], int p, int q) {
    const auto joined = static_cast<uint16_t>(nodeOf[p] | nodeOf[q]);
    for (int i = 0; i < kPoints; ++i) {
        if (bit(joined, i)) {
            nodeOf[i] = joined;
        }
    }
}

// Step 2, the cable: the nodes it makes of the points with the `broken`
// wires joining nothing, or with no cable at all.
Wiring wire(bool cable, unsigned broken, const Faults &faults) {
    uint16_t nodeOf[kPoints];
    for (int p = 0; p < kPoints; ++p) {
        nodeOf[p] = static_cast<uint16_t>(1U << static_cast<unsigned>(p));
    }
    for (int w = 0; cable && w < kLines; ++w) {
        if (!bit(broken, w)) {
            join(nodeOf, w, kLines + faults.reaches[w]);
        }
        for (int m = w + 1; m < kLines; ++m) {
            if (bit(faults.shorts[w], m)) {
                join(nodeOf, w, m);  // at A's connector
            }
        }
    }
    Wiring wiring{};
    unsigned seen = 0;
    for (int p = 0; p < kPoints; ++p) {
        if (!bit(seen, p)) {
            wiring.nodes[wiring.count++] = nodeOf[p];
            seen |= nodeOf[p];
        }
    }
    return wiring;
}

// The cable's nodes change only with the settings: made once for each of
// its states.
void wireUp() {
    const Faults &faults = board.faults;
    board.wirings[kCableWhole] = wire(true, faults.open, faults);
    board.wirings[kCableFlakyOpen] = wire(true, faults.open | faults.flaky, faults);
    board.wirings[kNoCable] = wire(false, 0, faults);
}

// A flaky wire is open after every third write to a port that drives it.
bool onThirdWrite(const Port &port) {
    return port.direction == kOutput && port.writes != 0 && port.writes % 3 == 0;
}

// Step 1 for one port: the points it drives, and those it drives low.
void drive(const Port &port, uint8_t noDrive, unsigned shift, unsigned &driven,
           unsigned &drivenLow) {
    if (port.direction == kOutput) {
        const unsigned points = ~static_cast<unsigned>(noDrive) & 0xFFU;
        driven |= points << shift;
        drivenLow |= (points & ~static_cast<unsigned>(port.latch)) << shift;
    }
}

// The level at every point, in the documented order: driving ends, the
// cable's nodes and their AND, stuck lines, and the pull on what is left.
uint16_t levels() {
    const Faults &faults = board.faults;
    const bool held = board.portBPattern != kLoopback;
    unsigned driven = 0;
    unsigned drivenLow = 0;
    drive(board.a, faults.a.noDrive, 0, driven, drivenLow);
    drive(board.b, faults.b.noDrive, kLines, driven, drivenLow);
    if (held) {
        // No cable: an outside driver holds B's points at the pattern.
        driven |= 0xFF00U;
        drivenLow |= (~static_cast<unsigned>(board.portBPattern) & 0xFFU) << 8U;
    }
    const unsigned stuckLow = faults.a.stuckLow | static_cast<unsigned>(faults.b.stuckLow) << 8U;
    const unsigned stuckHigh = faults.a.stuckHigh | static_cast<unsigned>(faults.b.stuckHigh) << 8U;
    const Wiring &wiring = held ? board.wirings[kNoCable]
                           : onThirdWrite(board.a) || onThirdWrite(board.b)
                               ? board.wirings[kCableFlakyOpen]
                               : board.wirings[kCableWhole];
    unsigned result = 0;
    for (int i = 0; i < wiring.count; ++i) {
        const unsigned node = wiring.nodes[i];
        bool high = board.pullUp;
        if ((node & stuckLow) != 0) {
            high = false;
        } else if ((node & stuckHigh) != 0) {
            high = true;
        } else if ((node & driven) != 0) {
            high = (node & drivenLow) == 0;  // a low wins where levels meet
        }
        result |= high ? node : 0U;
    }
    return static_cast<uint16_t>(result);
}

// Takes the levels after a change of the board, counting a rising edge at
// a0, where the counter's input wire is tapped.
void settle() {
    const unsigned before = board.levels;
    board.levels = levels();
    if (!bit(before, 0) && bit(board.levels, 0) && !board.faults.counterOpen) {
        ++board.count;
    }
}

// Step 4: what a port reads. An output reads back its latch; an input its
// points, but for lines whose input stage is stuck.
uint8_t lines(int portNum) {
    const bool isA = portNum == kPortA;
    const Port &port = isA ? board.a : board.b;
    if (port.direction == kOutput) {
        return port.latch;
    }
    const LineFaults &faults = isA ? board.faults.a : board.faults.b;
    const unsigned seen = isA ? board.levels & 0xFFU : board.levels >> 8U;
    return static_cast<uint8_t>((seen & ~static_cast<unsigned>(faults.readsLow)) |
                                faults.readsHigh);
}

// Reads every setting, so that a message names each malformed one.
void readSettings() {
    board.settingsRead = true;
    board.portBPattern = kLoopback;
    board.pullUp = false;
    board.faults = Faults{};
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
        board.portBPattern = parsePattern(pattern);
        if (board.portBPattern < 0) {
            board.portBPattern = kLoopback;
            settingError("DIO_SIM_PORTB", pattern, "",
                         "use 0 to 255 in decimal or 0x00 to 0xFF in hex, or leave it "
                         "unset for the loopback cable from port A");
            malformed = true;
        }
    }

    const char *pull = std::getenv("DIO_SIM_PULL");
    if (!isUnset(pull) && std::strcmp(pull, "down") != 0) {
        if (std::strcmp(pull, "up") == 0) {
            board.pullUp = true;
        } else {
            settingError("DIO_SIM_PULL", pull, "",
                         "use \"down\" or \"up\" for what an undriven line reads, or leave it "
                         "unset for down");
            malformed = true;
        }
    }

    // Wire faults need the cable: a malformed DIO_SIM_PORTB has been named
    // already, so the list is read as if it were unset.
    const char *faults = std::getenv("DIO_SIM_FAULTS");
    if (!isUnset(faults) && !parseFaults(faults, board.portBPattern == kLoopback, board.faults)) {
        board.faults = Faults{};
        malformed = true;
    }

    // A malformed setting wins over an absent board: the user asked for
    // something the simulator did not understand.
    board.settingStatus = malformed ? SIM_BAD_SETTING : absent ? SIM_NO_BOARD : SIM_NO_ERROR;
    wireUp();
    board.levels = levels();  // where the counter starts from: no edge
}

// Checks every call makes first: the settings, and the board number.
int checkBoard(int boardNum) {
    if (!board.settingsRead) {
        readSettings();
    }
    if (board.settingStatus != SIM_NO_ERROR) {
        return board.settingStatus;
    }
    return boardNum == kBoard ? SIM_NO_ERROR : SIM_BAD_BOARD;
}

Port *findPort(int portNum) {
    if (portNum == kPortA) {
        return &board.a;
    }
    if (portNum == kPortB) {
        return &board.b;
    }
    return nullptr;
}

// round(mV * 65536 / 20000): the counts of `mV` at the input's 20 V span.
// mV * 2048 / 625 is never half-way, so rounding half away from zero is
// exact.
int offsetCounts(int mV) {
    const int scaled = mV * 2048;
    return (scaled + (scaled >= 0 ? 312 : -312)) / 625;
}

// The output's voltage, -5 V + 10 V * out / 65536, seen through the input's
// -10 V to +10 V: (v + 10 V) / 20 V * 65536 = 16384 + out / 2.
uint16_t analogInput(int channel) {
    if (channel >= kAnalogOutputs || board.faults.analogOpen[channel]) {
        return kZeroVolts;
    }
    const int source = board.faults.analogSwap ? 1 - channel : channel;
    const int offset = board.faults.analogOffset[channel];
    int counts = 16384 + board.analogOutputs[source] / 2;
    if (offset != 0) {
        counts += offsetCounts(offset);
        counts = counts < 0 ? 0 : counts > 0xFFFF ? 0xFFFF : counts;
    }
    return static_cast<uint16_t>(counts);
}

}  // namespace

extern "C" {

int CBW32_CALL cbDConfigPort(int boardNum, int portNum, int direction) {
    if (const int status = checkBoard(boardNum); status != SIM_NO_ERROR) {
        return status;
    }
    Port *port = findPort(portNum);
    if (port == nullptr) {
        return SIM_BAD_PORT;
    }
    if (direction != kOutput && direction != kInput) {
        return SIM_BAD_DIRECTION;
    }
    port->direction = direction;
    settle();
    return SIM_NO_ERROR;
}

int CBW32_CALL cbDOut(int boardNum, int portNum, uint16_t dataValue) {
    if (const int status = checkBoard(boardNum); status != SIM_NO_ERROR) {
        return status;
    }
    Port *port = findPort(portNum);
    if (port == nullptr) {
        return SIM_BAD_PORT;
    }
    if (port->direction != kOutput) {
        return SIM_PORT_IS_INPUT;
    }
    if (dataValue > 0xFF) {
        return SIM_BAD_VALUE;
    }
    port->latch = static_cast<uint8_t>(dataValue);
    ++port->writes;
    settle();
    return SIM_NO_ERROR;
}

int CBW32_CALL cbDIn(int boardNum, int portNum, uint16_t *dataValue) {
    if (const int status = checkBoard(boardNum); status != SIM_NO_ERROR) {
        return status;
    }
    const Port *port = findPort(portNum);
    if (port == nullptr) {
        return SIM_BAD_PORT;
    }
    if (dataValue == nullptr) {
        return SIM_BAD_POINTER;
    }
    *dataValue = lines(portNum);
    return SIM_NO_ERROR;
}

int CBW32_CALL cbAIn(int boardNum, int channel, int range, uint16_t *dataValue) {
    if (const int status = checkBoard(boardNum); status != SIM_NO_ERROR) {
        return status;
    }
    if (channel < 0 || channel >= kAnalogInputs) {
        return SIM_BAD_CHANNEL;
    }
    if (range != kAnalogInputRange) {
        return SIM_BAD_RANGE;
    }
    if (dataValue == nullptr) {
        return SIM_BAD_POINTER;
    }
    *dataValue = analogInput(channel);
    return SIM_NO_ERROR;
}

int CBW32_CALL cbAOut(int boardNum, int channel, int range, uint16_t dataValue) {
    if (const int status = checkBoard(boardNum); status != SIM_NO_ERROR) {
        return status;
    }
    if (channel < 0 || channel >= kAnalogOutputs) {
        return SIM_BAD_CHANNEL;
    }
    if (range != kAnalogOutputRange) {
        return SIM_BAD_RANGE;
    }
    board.analogOutputs[channel] = dataValue;
    return SIM_NO_ERROR;
}

int CBW32_CALL cbCIn32(int boardNum, int counterNum, uint32_t *count) {
    if (const int status = checkBoard(boardNum); status != SIM_NO_ERROR) {
        return status;
    }
    if (counterNum != kCounter) {
        return SIM_BAD_COUNTER;
    }
    if (count == nullptr) {
        return SIM_BAD_POINTER;
    }
    *count = board.count;
    return SIM_NO_ERROR;
}

int CBW32_CALL cbCClear(int boardNum, int counterNum) {
    if (const int status = checkBoard(boardNum); status != SIM_NO_ERROR) {
        return status;
    }
    if (counterNum != kCounter) {
        return SIM_BAD_COUNTER;
    }
    if (!board.faults.counterNoClear) {
        board.count = 0;
    }
    return SIM_NO_ERROR;
}

const char *simIdentify(void) { return "dio-test simulated board"; }

void simReset(void) { board = Board{}; }

int simHoldPortB(int pattern) {
    if (pattern < kLoopback || pattern > 0xFF) {
        return SIM_BAD_VALUE;
    }
    if (!board.settingsRead) {
        readSettings();
    }
    board.portBPattern = pattern;
    settle();
    return SIM_NO_ERROR;
}

int simDirection(int portNum) {
    const Port *port = findPort(portNum);
    return port == nullptr ? -1 : port->direction;
}

int simLatch(int portNum) {
    const Port *port = findPort(portNum);
    return port == nullptr ? -1 : port->latch;
}

int simAnalogOutput(int channel) {
    return channel >= 0 && channel < kAnalogOutputs ? board.analogOutputs[channel] : -1;
}

void simSetCount(uint32_t count) { board.count = count; }

}  // extern "C"
