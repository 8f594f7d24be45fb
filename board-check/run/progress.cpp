/*
 * Turns a run's State into one line of text, built in fixed arrays and returned by value. Text too
 * long for its array is cut by snprintf, never written past the end.
 */
#include "progress.h"

#include <cstdio>

#include "names.h"

namespace progress {

namespace {

using Clock = std::array<char, 32>;

// "0:42", "12:34", "8:20:00": whole seconds, none below 0.
Clock clockOf(double value) {
    // The cast drops the fraction, so 59.9 shows as 0:59.
    const long seconds = value > 0.0 ? static_cast<long>(value) : 0;
    Clock text{};
    if (seconds >= 3600) {
        // 30000 seconds gives 8, then 500 % 60 = 20, then 0: "8:20:00".
        static_cast<void>(std::snprintf(text.data(), text.size(), "%ld:%02ld:%02ld", seconds / 3600,
                                        seconds / 60 % 60, seconds % 60));
    } else {
        static_cast<void>(
            std::snprintf(text.data(), text.size(), "%ld:%02ld", seconds / 60, seconds % 60));
    }
    return text;
}

}  // namespace

Line format(const State &state) {
    const Clock elapsed = clockOf(state.elapsedSeconds);
    std::array<char, 48> left{};
    // Without a limit `left` stays empty and adds nothing to the line. With 9.2 seconds left,
    // 10.199 is cut to 10.
    if (state.leftSeconds >= 0.0) {
        // Up when the pass under way ends: the time left rounds up.
        static_cast<void>(std::snprintf(left.data(), left.size(), ", %s left",
                                        clockOf(state.leftSeconds + 0.999).data()));
    }
    Line line{};
    static_cast<void>(std::snprintf(
        line.data(), line.size(), "board-check: pass %ld, %s, %s elapsed%s, %d %s so far",
        state.pass, report::checkName(state.check), elapsed.data(), left.data(), state.faults,
        state.faults == 1 ? "fault" : "faults"));
    return line;
}

}  // namespace progress
