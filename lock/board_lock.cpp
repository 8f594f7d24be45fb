#include <cstdio>

#include "board_lock.h"

namespace board_lock {

void describe(const Lock &lock, const char *program, int board, char *line, std::size_t size) {
    switch (lock.outcome) {
        case Outcome::Taken:
            line[0] = '\0';
            return;
        case Outcome::InUse:
            if (lock.holder > 0) {
                static_cast<void>(std::snprintf(
                    line, size, "%s: board %d is in use by another program (process %ld)\n",
                    program, board, lock.holder));
            } else {
                static_cast<void>(std::snprintf(
                    line, size, "%s: board %d is in use by another program\n", program, board));
            }
            return;
        case Outcome::Failed:
            static_cast<void>(std::snprintf(line, size,
                                            "%s: cannot lock board %d against other programs: %s\n",
                                            program, board, lock.reason.data()));
            return;
    }
}

bool takeOrSay(const char *program, int board) {
    const Lock lock = take(board);
    if (lock.outcome == Outcome::Taken) {
        return true;
    }
    char line[768];
    describe(lock, program, board, line, sizeof line);
    static_cast<void>(std::fputs(line, stderr));
    return false;
}

}  // namespace board_lock
