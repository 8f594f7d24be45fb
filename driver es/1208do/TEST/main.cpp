// Digital I/O test: port A drives all eight lines high, port B reads them
// back, 1000 times, on one console row that each cycle writes over. With a
// loopback cable from A to B every cycle reads 000000FF.
//
// Exit status: 0 when every library call returned 0, 1 otherwise. The run
// itself never stops on a failure.
#include <cstdio>

#include "console.h"
#include "drv1208do.h"

namespace {

constexpr int kBoard = 0;
constexpr unsigned int kAllLinesHigh = 255;
constexpr unsigned int kCycles = 1000;

void printStatusLine(unsigned int cycle, uint16_t value) {
    char line[32];
    // The buffer holds the longest line there can be; nothing is cut.
    static_cast<void>(std::snprintf(line, sizeof line, "%5u : %8.8X\r", cycle,
                                    static_cast<unsigned int>(value) & 0xFFFFU));
    for (const char *c = line; *c != '\0'; ++c) {
        consolePutChar(*c);
    }
}

}  // namespace

int main() {
    bool allCallsOk = drvDConfigPorts(kBoard, 1, 0) == 0;

    // Starts at 0 so a failed read shows 0, never stale memory; it is not
    // reset between cycles.
    uint16_t value = 0;
    for (unsigned int cycle = 0; cycle < kCycles; ++cycle) {
        const int outStatus = drvDOut(kBoard, DRV_PORT_A, kAllLinesHigh);
        const int inStatus = drvDIn(kBoard, DRV_PORT_B, &value);
        allCallsOk = allCallsOk && outStatus == 0 && inStatus == 0;
        printStatusLine(cycle, value);
    }
    return allCallsOk ? 0 : 1;
}
