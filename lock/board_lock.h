// One program per board: an exclusive lock for a board number, taken before
// the first library call and kept until the process ends. Two programs
// driving one board could make both ports outputs against each other
// through the loopback cable.
//
// Linux: the abstract Unix socket name @dio-board-N, seen by every user of
// the network namespace. Windows: the mutex Global\dio-board-N, seen by
// every session. DIO_LOCK_DIR, when set, is added to the name
// (@dio-board-N-VALUE), so that tests running at once each have their own
// scope.
#ifndef BOARD_LOCK_H
#define BOARD_LOCK_H

#include <array>
#include <cstddef>

namespace board_lock {

enum class Outcome {
    Taken,   // held until the process ends, by any exit or a crash
    InUse,   // another program holds it
    Failed,  // no lock could be made: `reason` says why
};

struct Lock {
    Outcome outcome = Outcome::Failed;
    long holder = 0;  // InUse: the holder's process id; 0 when it cannot be known
    std::array<char, 512> reason{};
};

// Takes the lock of board `board` for the rest of this process's life.
Lock take(int board);

// Why the lock was not taken, as one sentence with neither the program's
// name nor a line end: "board N is in use by another program (process P)",
// or why no lock could be made. Empty when it was taken.
void describe(const Lock &lock, int board, char *text, std::size_t size);

// Takes the lock; when it is not taken, prints "PROGRAM: " and the sentence
// as one line on standard error and returns false.
bool takeOrSay(const char *program, int board);

}  // namespace board_lock

#endif  // BOARD_LOCK_H
