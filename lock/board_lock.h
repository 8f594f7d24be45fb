// One program per board: an exclusive lock for a board number, taken before
// the first library call and kept until the process ends. Two programs
// driving one board could make both ports outputs against each other
// through the loopback cable.
//
// Linux: an advisory lock on the file dio-board-N.lock in /run/lock, the
// lock folder every user shares, or in $XDG_RUNTIME_DIR where /run/lock
// cannot be written. Windows: the mutex Global\dio-board-N, seen by every
// session. DIO_LOCK_DIR, when set, is the only folder used (and, on Windows,
// part of the mutex's name), so that tests running at once each have their
// own.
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

// The line to print when the lock was not taken, with its newline:
// "PROGRAM: board N is in use by another program (process P)", or why no
// lock could be made.
void describe(const Lock &lock, const char *program, int board, char *line, std::size_t size);

// Takes the lock; when it is not taken, prints the one line on standard
// error and returns false.
bool takeOrSay(const char *program, int board);

}  // namespace board_lock

#endif  // BOARD_LOCK_H
