// Digital I/O test: port A drives all eight lines high, port B reads them
// back, 1000 times, on one console row that each cycle writes over. With a
// loopback cable from A to B every cycle reads 000000FF.
//
// Exit status: 0 when every library call returned 0, 1 otherwise, also
// when another program holds the board. The run itself never stops on a
// failure. Asked for help, or given any argument, it
// prints its usage instead and leaves the board alone.
#include <cstdio>
#include <cstring>

#include "board_lock.h"
#include "console.h"
#include "drv1208do.h"

namespace {

constexpr int kBoard = 0;
constexpr unsigned int kAllLinesHigh = 255;
constexpr unsigned int kCycles = 1000;
constexpr int kUsageError = 2;

constexpr const char *kUsage =
    "usage: dio-test\n"
    "\n"
    "Tests the digital I/O of board 0: makes port A an output and port B an\n"
    "input, then 1000 times drives all eight lines of port A high and reads\n"
    "port B back.\n"
    "\n"
    "Wire it with a loopback cable: each line of port A to the line of the\n"
    "same number on port B.\n"
    "\n"
    "One console row shows the cycle and the value read, written over each\n"
    "cycle, and ends as \"  999 : 000000FF\" when all eight lines follow\n"
    "port A. Any other value points at a line that is open, shorted or stuck.\n"
    "\n"
    "Exit status: 0 when every library call succeeded, 1 when one failed or\n"
    "another program was using the board (then it makes no call).\n"
    "--help, -h or /? alone prints this text and exits 0; any other\n"
    "arguments print it and exit 2. Neither drives anything.\n";

bool asksForHelp(const char *argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0 ||
           std::strcmp(argument, "/?") == 0;
}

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

int main(int argc, char **argv) {
    // Arguments are never a test run: on a bench, port A's lines may be wired
    // to something that must not be driven by a mistyped command.
    if (argc > 1) {
        const bool help = argc == 2 && asksForHelp(argv[1]);
        static_cast<void>(std::fputs(kUsage, help ? stdout : stderr));
        return help ? 0 : kUsageError;
    }

    // Another program on the board could drive port B against port A.
    if (!board_lock::takeOrSay("dio-test", kBoard)) {
        return 1;
    }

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
