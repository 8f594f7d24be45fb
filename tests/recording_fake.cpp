/*
 * Replaces the driver library's functions in a test executable. Each function packs its arguments
 * into a call record and passes it to one helper, which stores it and yields the next queued
 * status. The reading functions then fill the caller's variable from a preset value. The lists,
 * values and hook are global, so tests must reset them between cases.
 */
#include "recording_fake.h"

#include "cbw32.h"

namespace {

// A read stores its value only when the call succeeds, as a library would.
int record(fake::Call call) {
    fake::calls.push_back(std::move(call));
    // The hook runs before the status is taken, so it can look at the call just stored and even
    // queue the status this same call returns.
    if (fake::afterCall != nullptr) {
        fake::afterCall();
    }
    if (fake::statuses.empty()) {
        return 0;
    }
    const int status = fake::statuses.front();
    fake::statuses.pop_front();
    return status;
}

}  // namespace

extern "C" {

int CBW32_CALL cbDConfigPort(int boardNum, int portNum, int direction) {
    return record({"cbDConfigPort", boardNum, portNum, direction, 0, nullptr});
}

int CBW32_CALL cbDOut(int boardNum, int portNum, uint16_t dataValue) {
    return record({"cbDOut", boardNum, portNum, -1, dataValue, nullptr});
}

int CBW32_CALL cbDIn(int boardNum, int portNum, uint16_t *dataValue) {
    const int status = record({"cbDIn", boardNum, portNum, -1, 0, dataValue});
    if (status == 0) {
        *dataValue = fake::value16;
    }
    return status;
}

int CBW32_CALL cbAIn(int boardNum, int channel, int range, uint16_t *dataValue) {
    const int status = record({"cbAIn", boardNum, channel, range, 0, dataValue});
    if (status == 0) {
        *dataValue = fake::value16;
    }
    return status;
}

int CBW32_CALL cbAOut(int boardNum, int channel, int range, uint16_t dataValue) {
    return record({"cbAOut", boardNum, channel, range, dataValue, nullptr});
}

int CBW32_CALL cbCIn32(int boardNum, int counterNum, uint32_t *count) {
    const int status = record({"cbCIn32", boardNum, counterNum, -1, 0, count});
    if (status == 0) {
        *count = fake::value32;
    }
    return status;
}

int CBW32_CALL cbCClear(int boardNum, int counterNum) {
    return record({"cbCClear", boardNum, counterNum, -1, 0, nullptr});
}

}  // extern "C"
