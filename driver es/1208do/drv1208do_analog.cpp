// The analog and counter operations.
#include "cbw32.h"
#include "drv1208do.h"
#include "low16.h"

extern "C" {

int drvAIn(int boardNum, int channel, uint16_t *value) {
    return cbAIn(boardNum, channel, DRV_AIN_RANGE, value);
}

int drvAOut(int boardNum, int channel, unsigned int value) {
    // A value past 65535 wraps and is not refused: 65536 goes out as 0 and 0x12345 as 0x2345, so a
    // range check belongs to the caller.
    return cbAOut(boardNum, channel, DRV_AOUT_RANGE, low16(value));
}

int drvCIn32(int boardNum, int counterNum, uint32_t *count) {
    return cbCIn32(boardNum, counterNum, count);
}

int drvCClear(int boardNum, int counterNum) { return cbCClear(boardNum, counterNum); }

}  // extern "C"
