// A stand-in driver library for whole-program tests, built as libcbw32.so in
// a folder of its own and put first on the library search path. It logs every
// call, one line each, to the file FAKE_CBW32_LOG, and answers as told:
//   FAKE_CBW32_FAIL   "all": every call returns 5; N: only the Nth call does
//   FAKE_CBW32_VALUE  what a successful cbDIn stores (default 0xFF)
//   FAKE_CBW32_SIGNAL "N:S": signal S (2 SIGINT, 15 SIGTERM) reaches the
//                     program during call N, as a user's Ctrl-C or a kill
//                     would arrive mid-run
//   FAKE_CBW32_DELAY_US each call takes this many microseconds, as on USB
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "call_delay.h"
#include "cbw32.h"
#include "stop_request.h"

namespace {

constexpr int kFailure = 5;

struct Log {
    std::FILE *file = nullptr;
    ~Log() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

Log log;
long callCount = 0;

// Logs one call and returns the status it is told to.
int answer(const char *line) {
    ++callCount;
    if (log.file == nullptr) {
        if (const char *path = std::getenv("FAKE_CBW32_LOG"); path != nullptr) {
            log.file = std::fopen(path, "wb");  // the same bytes on every system
        }
    }
    if (log.file != nullptr) {
        std::fprintf(log.file, "%s\n", line);
        std::fflush(log.file);  // kept whole if the program is killed
    }
    if (const char *delay = std::getenv("FAKE_CBW32_DELAY_US"); delay != nullptr) {
        waitMicroseconds(std::strtol(delay, nullptr, 10));
    }
    if (const char *signal = std::getenv("FAKE_CBW32_SIGNAL"); signal != nullptr) {
        char *rest = nullptr;
        const long call = std::strtol(signal, &rest, 10);
        if (call == callCount && *rest == ':') {
            requestStop(static_cast<int>(std::strtol(rest + 1, nullptr, 10)));
        }
    }
    const char *fail = std::getenv("FAKE_CBW32_FAIL");
    if (fail == nullptr) {
        return 0;
    }
    const bool fails = std::strcmp(fail, "all") == 0 || std::strtol(fail, nullptr, 10) == callCount;
    return fails ? kFailure : 0;
}

}  // namespace

extern "C" {

int CBW32_CALL cbDConfigPort(int boardNum, int portNum, int direction) {
    char line[64];
    std::snprintf(line, sizeof line, "cbDConfigPort %d %d %d", boardNum, portNum, direction);
    return answer(line);
}

int CBW32_CALL cbDOut(int boardNum, int portNum, uint16_t dataValue) {
    char line[64];
    std::snprintf(line, sizeof line, "cbDOut %d %d %u", boardNum, portNum, unsigned{dataValue});
    return answer(line);
}

int CBW32_CALL cbDIn(int boardNum, int portNum, uint16_t *dataValue) {
    char line[64];
    std::snprintf(line, sizeof line, "cbDIn %d %d", boardNum, portNum);
    const int status = answer(line);
    if (status == 0) {
        const char *value = std::getenv("FAKE_CBW32_VALUE");
        *dataValue =
            static_cast<uint16_t>(value != nullptr ? std::strtoul(value, nullptr, 0) : 0xFFU);
    }
    return status;
}

// The rest of the library's calls, so that this one can stand in for it
// whole; reads store 0.
int CBW32_CALL cbAIn(int boardNum, int channel, int range, uint16_t *dataValue) {
    char line[64];
    std::snprintf(line, sizeof line, "cbAIn %d %d %d", boardNum, channel, range);
    *dataValue = 0;
    return answer(line);
}

int CBW32_CALL cbAOut(int boardNum, int channel, int range, uint16_t dataValue) {
    char line[64];
    std::snprintf(line, sizeof line, "cbAOut %d %d %d %u", boardNum, channel, range,
                  unsigned{dataValue});
    return answer(line);
}

int CBW32_CALL cbCIn32(int boardNum, int counterNum, uint32_t *count) {
    char line[64];
    std::snprintf(line, sizeof line, "cbCIn32 %d %d", boardNum, counterNum);
    *count = 0;
    return answer(line);
}

int CBW32_CALL cbCClear(int boardNum, int counterNum) {
    char line[64];
    std::snprintf(line, sizeof line, "cbCClear %d %d", boardNum, counterNum);
    return answer(line);
}

}  // extern "C"
