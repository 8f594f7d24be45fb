// The digital operations, apart from the analog and counter ones, so that a
// program that uses only these binds only cbDConfigPort, cbDOut and cbDIn.
#include "drv1208do.h"

#include "cbw32.h"
#include "low16.h"

namespace {

int direction(int isOutput) { return isOutput != 0 ? DRV_OUTPUT : DRV_INPUT; }

}  // namespace

extern "C" {

int drvDConfigPorts(int boardNum, int portAIsOutput, int portBIsOutput) {
    // B is set even when A was refused, so one bad port does not hide the other.
    const int statusA = cbDConfigPort(boardNum, DRV_PORT_A, direction(portAIsOutput));
    const int statusB = cbDConfigPort(boardNum, DRV_PORT_B, direction(portBIsOutput));
    return statusA != 0 ? statusA : statusB;
}

int drvDConfigPort(int boardNum, int portNum, int isOutput) {
    return cbDConfigPort(boardNum, portNum, direction(isOutput));
}

int drvDOut(int boardNum, int portNum, unsigned int value) {
    return cbDOut(boardNum, portNum, low16(value));
}

int drvDIn(int boardNum, int portNum, uint16_t *value) { return cbDIn(boardNum, portNum, value); }

}  // extern "C"
