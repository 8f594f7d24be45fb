/*
 * Turns a refused board lock into one line on standard error: takeOrSay asks take() once, and only
 * on refusal has describe word the outcome into a local buffer.
 */
#include <cstdio>

#include "board_lock.h"

namespace board_lock {

void describe(const Lock &lock, int board, char *text, std::size_t size) {
    switch (lock.outcome) {
        case Outcome::Taken:
            // Needs a size of at least 1, since this store is not bounded by snprintf.
            text[0] = '\0';
            return;
        case Outcome::InUse:
            if (lock.holder > 0) {
                static_cast<void>(
                    std::snprintf(text, size, "board %d is in use by another program (process %ld)",
                                  board, lock.holder));
            } else {
                static_cast<void>(
                    std::snprintf(text, size, "board %d is in use by another program", board));
            }
            return;
        case Outcome::Failed:
            static_cast<void>(std::snprintf(text, size,
                                            "cannot lock board %d against other programs: %s",
                                            board, lock.reason.data()));
            return;
    }
}

bool takeOrSay(const char *program, int board) {
    const Lock lock = take(board);
    if (lock.outcome == Outcome::Taken) {
        return true;
    }
    // Holds the longest sentence: a reason of at most 511 characters plus the fixed words and the
    // board number stays under 768.
    char text[768];
    describe(lock, board, text, sizeof text);
    static_cast<void>(std::fprintf(stderr, "%s: %s\n", program, text));
    return false;
}

}  // namespace board_lock
