// The seven exported calls of the driver library, and the back door for
// tests, over one simulated board.
#include "simboard.h"

#include "cbw32.h"
#include "simboard_internal.h"

using namespace sim;

namespace {

// Drives one shared simulated board through calls that each check the board, then their arguments,
// then act, and end by writing the probe file if one is set. Settings load lazily, so the first
// call after load or a reset also builds the wiring. Changes to the digital ports go through
// settle(), which works out the line levels and counts a rising edge at a0. The back door reaches
// the same board but skips the per-call checks and the probe.
constexpr int kBoard = 0;
constexpr int kAnalogInputs = 8;
constexpr int kAnalogInputRange = 1;   // -10 V to +10 V
constexpr int kAnalogOutputRange = 0;  // -5 V to +5 V
constexpr int kCounter = 0;

Board board;

// The settings, read on the first call after load or simReset.
void readOnce() {
    if (!board.settingsRead) {
        board.settingsRead = true;
        // The settings must be in place before wireUp(), which builds the nodes from their faults.
        // The copy of the faults keeps the environment's own set apart from later changes to the
        // settings.
        board.settings = readSettings();
        board.live.environmentFaults = board.settings.faults;
        wireUp(board);
    }
}

// Checks every call makes first: the settings, the live file, and the board
// number.
int checkBoard(int boardNum) {
    readOnce();
    // A malformed setting fails every call, whatever its board number, until simReset() has the
    // settings read again.
    if (board.settings.status != SIM_NO_ERROR) {
        return board.settings.status;
    }
    if (board.settings.livePath[0] != '\0') {
        if (const int status = followLive(board); status != SIM_NO_ERROR) {
            return status;
        }
    }
    // The board number comes last, so even a call for a wrong board follows the live file first.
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

// The calls themselves; each exported call wraps one.

int configPort(int boardNum, int portNum, int direction) {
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
    // The latch survives a change of direction. With latch 1, pull down and no faults, turning
    // port A from input to output raises a0 and counts one edge.
    settle(board);
    return SIM_NO_ERROR;
}

int writePort(int boardNum, int portNum, uint16_t dataValue) {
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
    // Counted before settle(), which looks at the new total: flaky wires open on write 3, close on
    // write 4 and open again on write 6. Writing an unchanged value counts too.
    ++port->writes;
    settle(board);
    return SIM_NO_ERROR;
}

int readPort(int boardNum, int portNum, uint16_t *dataValue) {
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
    *dataValue = lines(board, portNum);
    return SIM_NO_ERROR;
}

int readAnalog(int boardNum, int channel, int range, uint16_t *dataValue) {
    if (const int status = checkBoard(boardNum); status != SIM_NO_ERROR) {
        return status;
    }
    // All eight channels are accepted, but only the first kAnalogOutputs are looped back; the
    // others read mid-scale, 32768.
    if (channel < 0 || channel >= kAnalogInputs) {
        return SIM_BAD_CHANNEL;
    }
    if (range != kAnalogInputRange) {
        return SIM_BAD_RANGE;
    }
    if (dataValue == nullptr) {
        return SIM_BAD_POINTER;
    }
    *dataValue = analogInput(board, channel);
    return SIM_NO_ERROR;
}

int writeAnalog(int boardNum, int channel, int range, uint16_t dataValue) {
    if (const int status = checkBoard(boardNum); status != SIM_NO_ERROR) {
        return status;
    }
    if (channel < 0 || channel >= kAnalogOutputs) {
        return SIM_BAD_CHANNEL;
    }
    if (range != kAnalogOutputRange) {
        return SIM_BAD_RANGE;
    }
    // No settle() here: the loop is worked out when an input is read. Without faults, 65535
    // written reads back as 16384 + 32767 = 49151.
    board.analogOutputs[channel] = dataValue;
    return SIM_NO_ERROR;
}

int readCounter(int boardNum, int counterNum, uint32_t *count) {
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

int clearCounter(int boardNum, int counterNum) {
    if (const int status = checkBoard(boardNum); status != SIM_NO_ERROR) {
        return status;
    }
    if (counterNum != kCounter) {
        return SIM_BAD_COUNTER;
    }
    // With this fault the call still reports success; only a later read shows the count was kept.
    if (!board.settings.faults.counterNoClear) {
        board.count = 0;
    }
    return SIM_NO_ERROR;
}

// What every call does last: the probe file, when one is asked for.
int done(int status) {
    // Reached on failure as well, since the wrapped call has already run to produce `status`.
    if (board.settings.probePath[0] != '\0') {
        writeProbe(board);
    }
    return status;
}

}  // namespace

extern "C" {

int CBW32_CALL cbDConfigPort(int boardNum, int portNum, int direction) {
    return done(configPort(boardNum, portNum, direction));
}
int CBW32_CALL cbDOut(int boardNum, int portNum, uint16_t dataValue) {
    return done(writePort(boardNum, portNum, dataValue));
}
int CBW32_CALL cbDIn(int boardNum, int portNum, uint16_t *dataValue) {
    return done(readPort(boardNum, portNum, dataValue));
}
int CBW32_CALL cbAIn(int boardNum, int channel, int range, uint16_t *dataValue) {
    return done(readAnalog(boardNum, channel, range, dataValue));
}
int CBW32_CALL cbAOut(int boardNum, int channel, int range, uint16_t dataValue) {
    return done(writeAnalog(boardNum, channel, range, dataValue));
}
int CBW32_CALL cbCIn32(int boardNum, int counterNum, uint32_t *count) {
    return done(readCounter(boardNum, counterNum, count));
}
int CBW32_CALL cbCClear(int boardNum, int counterNum) {
    return done(clearCounter(boardNum, counterNum));
}

const char *simIdentify(void) { return "dio-test simulated board"; }

// Clearing settingsRead along with the rest is what makes the next call read the environment and
// wire the board afresh.
void simReset(void) { board = Board{}; }

int simHoldPortB(int pattern) {
    // kLoopback is -1, so one range check admits both the patterns and the value that restores the
    // cable.
    if (pattern < kLoopback || pattern > 0xFF) {
        return SIM_BAD_VALUE;
    }
    // Read first, or the next call would load the settings over the held pattern.
    readOnce();
    board.settings.portBPattern = pattern;
    // Putting the cable back can raise a0 and so count an edge.
    settle(board);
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
    // Counts run from 0 to 65535, so -1 cannot be mistaken for one.
    return channel >= 0 && channel < kAnalogOutputs ? board.analogOutputs[channel] : -1;
}

// Leaves the levels alone, so the next rising edge adds to this value; from 0xFFFFFFFF it wraps to
// 0.
void simSetCount(uint32_t count) { board.count = count; }

}  // extern "C"
