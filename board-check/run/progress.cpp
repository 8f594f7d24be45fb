#include "progress.h"

#include <cstdio>

#include "names.h"

namespace progress {

Line format(const State &state) {
    const long seconds = state.elapsedSeconds > 0.0 ? static_cast<long>(state.elapsedSeconds) : 0;
    std::array<char, 32> elapsed{};
    if (seconds >= 3600) {
        static_cast<void>(std::snprintf(elapsed.data(), elapsed.size(), "%ld:%02ld:%02ld",
                                        seconds / 3600, seconds / 60 % 60, seconds % 60));
    } else {
        static_cast<void>(
            std::snprintf(elapsed.data(), elapsed.size(), "%ld:%02ld", seconds / 60, seconds % 60));
    }
    Line line{};
    static_cast<void>(std::snprintf(line.data(), line.size(),
                                    "board-check: pass %ld, %s, %s elapsed, %d %s so far",
                                    state.pass, report::checkName(state.check), elapsed.data(),
                                    state.faults, state.faults == 1 ? "fault" : "faults"));
    return line;
}

}  // namespace progress
