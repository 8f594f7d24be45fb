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
constexpr int kAnalogInputs = 8;
constexpr int kAnalogOutputs = 2;
constexpr int kAnalogInputRange = 1;    // -10 V to +10 V
constexpr int kAnalogOutputRange = 0;   // -5 V to +5 V
constexpr uint16_t kZeroVolts = 32768;  // mid-scale in either range
constexpr int kCounter = 0;

struct Port {
    int direction = kInput;
    uint8_t latch = 0;
};

struct Board {
    bool settingsRead = false;
    int settingStatus = SIM_NO_ERROR;  // non-zero: every call fails with it
    int portBPattern = kLoopback;
    Port a;
    Port b;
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

// Reads every setting, so that a message names each malformed one.
void readSettings() {
    board.settingsRead = true;
    board.portBPattern = kLoopback;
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

    // A malformed setting wins over an absent board: the user asked for
    // something the simulator did not understand.
    board.settingStatus = malformed ? SIM_BAD_SETTING : absent ? SIM_NO_BOARD : SIM_NO_ERROR;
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

// What an input port's lines carry: the pattern held on B, or through the
// cable whatever the other port drives.
uint8_t inputLines(int portNum) {
    if (portNum == kPortB && board.portBPattern != kLoopback) {
        return static_cast<uint8_t>(board.portBPattern);
    }
    if (board.portBPattern != kLoopback) {
        return 0;  // the cable is gone: A's lines are undriven
    }
    const Port &other = portNum == kPortA ? board.b : board.a;
    return other.direction == kOutput ? other.latch : 0;
}

uint8_t lines(int portNum) {
    const Port &port = portNum == kPortA ? board.a : board.b;
    return port.direction == kOutput ? port.latch : inputLines(portNum);
}

bool counterInput() { return (lines(kPortA) & 1U) != 0; }

// Counts a rising edge of port A's line 0 across a change of the ports.
void countEdge(bool before) {
    if (!before && counterInput()) {
        ++board.count;
    }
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
    const bool before = counterInput();
    port->direction = direction;
    countEdge(before);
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
    const bool before = counterInput();
    port->latch = static_cast<uint8_t>(dataValue);
    countEdge(before);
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
    // The output's voltage, -5 V + 10 V * out / 65536, seen through the
    // input's -10 V to +10 V: (v + 10 V) / 20 V * 65536 = 16384 + out / 2.
    *dataValue = channel < kAnalogOutputs
                     ? static_cast<uint16_t>(16384U + board.analogOutputs[channel] / 2U)
                     : kZeroVolts;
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
    board.count = 0;
    return SIM_NO_ERROR;
}

void simReset(void) { board = Board{}; }

int simHoldPortB(int pattern) {
    if (pattern < kLoopback || pattern > 0xFF) {
        return SIM_BAD_VALUE;
    }
    if (!board.settingsRead) {
        readSettings();
    }
    const bool before = counterInput();
    board.portBPattern = pattern;
    countEdge(before);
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
