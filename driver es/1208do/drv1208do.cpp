#include "drv1208do.h"

namespace {

// The library takes port and analog values 16 bits wide; callers may hold wider ones.
uint16_t low16(unsigned int value) { return static_cast<uint16_t>(value & 0xFFFFU); }

int direction(int isOutput) { return isOutput != 0 ? DRV_OUTPUT : DRV_INPUT; }

}  // namespace

extern "C" {

int drvDConfigPorts(int boardNum, int portAIsOutput, int portBIsOutput) {
    // B is set even when A was refused, so one bad port does not hide the other.
    const int statusA = cbDConfigPort(boardNum, DRV_PORT_A, direction(portAIsOutput));
    const int statusB = cbDConfigPort(boardNum, DRV_PORT_B, direction(portBIsOutput));
    return statusA != 0 ? statusA : statusB;
}

int drvDOut(int boardNum, int portNum, unsigned int value) {
    return cbDOut(boardNum, portNum, low16(value));
}

int drvDIn(int boardNum, int portNum, uint16_t *value) { return cbDIn(boardNum, portNum, value); }

int drvAIn(int boardNum, int channel, uint16_t *value) {
    return cbAIn(boardNum, channel, DRV_AIN_RANGE, value);
}

int drvAOut(int boardNum, int channel, unsigned int value) {
    return cbAOut(boardNum, channel, DRV_AOUT_RANGE, low16(value));
}

int drvCIn32(int boardNum, int counterNum, uint32_t *count) {
    return cbCIn32(boardNum, counterNum, count);
}

int drvCClear(int boardNum, int counterNum) { return cbCClear(boardNum, counterNum); }

}  // extern "C"
