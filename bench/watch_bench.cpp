// watch's share of wall time spent in library calls, with a stand-in
// library whose every call takes 1 ms, as a real board's USB round trip
// does. The rest is watch's own: judging each cycle, reading keys, and
// redrawing the screen (formatted and written out, here to /dev/null).
// Figures only.
//   watch_bench [CYCLES]   (default 60, about 2 s)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "cbw32.h"
#include "watch.h"
#include "watch_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::duration inCalls{};
long callCount = 0;

// Each call sleeps 1 ms, timed from its start to its end.
int call() {
    const Clock::time_point start = Clock::now();
    timespec wait{0, 1000000};
    while (nanosleep(&wait, &wait) != 0) {
    }
    ++callCount;
    inCalls += Clock::now() - start;
    return 0;
}

long cycles = 0;
long keysAsked = 0;
std::FILE *screen = nullptr;

void draw(void * /*context*/, const char *text, int /*rows*/) {
    static_cast<void>(std::fputs(text, screen));
    static_cast<void>(std::fflush(screen));
}

// watch asks for a key before each cycle: q once the cycles are made.
char key(void * /*context*/, int /*waitMs*/) { return keysAsked++ >= cycles ? 'q' : '\0'; }

}  // namespace

extern "C" {
int CBW32_CALL cbDConfigPort(int, int, int) { return call(); }
int CBW32_CALL cbDOut(int, int, uint16_t) { return call(); }
int CBW32_CALL cbDIn(int, int, uint16_t *value) {
    *value = 0;
    return call();
}
int CBW32_CALL cbAIn(int, int, int, uint16_t *value) {
    *value = 0;
    return call();
}
int CBW32_CALL cbAOut(int, int, int, uint16_t) { return call(); }
int CBW32_CALL cbCIn32(int, int, uint32_t *count) {
    *count = 0;
    return call();
}
int CBW32_CALL cbCClear(int, int) { return call(); }
}

int main(int argc, char **argv) {
    cycles = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 60;
    screen = std::fopen("/dev/null", "w");
    if (cycles < 1 || screen == nullptr) {
        static_cast<void>(std::fputs("usage: watch_bench [CYCLES]\n", stderr));
        return 2;
    }
    command_line::Options options;
    options.mode = command_line::Mode::Watch;
    static report::Report report;
    const watch::Console console{nullptr, draw, key};
    const Clock::time_point start = Clock::now();
    watch::watch(options, report, console);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double calls = std::chrono::duration<double>(inCalls).count();
    std::printf(
        "watch, %ld cycles, %ld calls of 1 ms: %.3f s wall, %.3f s in library calls, "
        "%.2f %% in calls, %.2f ms a cycle outside them\n",
        report.cycles, callCount, wall, calls, 100.0 * calls / wall,
        1000.0 * (wall - calls) / static_cast<double>(report.cycles));
    return 0;
}
