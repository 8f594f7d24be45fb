// Windows: a named mutex in the Global namespace, which every session of the
// machine sees. The system closes it when the process ends, however it ends.
// Windows tells no one which process holds a mutex.
#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "board_lock.h"

namespace board_lock {

namespace {

// Kept for the process's life: closing it would let the lock go.
HANDLE lockMutex = nullptr;

}  // namespace

Lock take(int board) {
    Lock lock;
    if (lockMutex != nullptr) {
        lock.outcome = Outcome::Taken;
        return lock;
    }
    char name[MAX_PATH];
    const char *scope = std::getenv("DIO_LOCK_DIR");
    int length = 0;
    if (scope != nullptr && scope[0] != '\0') {
        length = std::snprintf(name, sizeof name, "Global\\dio-board-%d-%s", board, scope);
    } else {
        length = std::snprintf(name, sizeof name, "Global\\dio-board-%d", board);
    }
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof name) {
        static_cast<void>(std::snprintf(lock.reason.data(), lock.reason.size(),
                                        "DIO_LOCK_DIR is too long for a mutex's name"));
        return lock;
    }
    // A name has one backslash, after its namespace.
    for (char *c = name + sizeof "Global\\" - 1; *c != '\0'; ++c) {
        if (*c == '\\') {
            *c = '/';
        }
    }
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) {
        const DWORD error = GetLastError();
        // Made by another user's program, which holds it.
        if (error == ERROR_ACCESS_DENIED) {
            lock.outcome = Outcome::InUse;
            return lock;
        }
        static_cast<void>(std::snprintf(lock.reason.data(), lock.reason.size(),
                                        "mutex %s: Windows error %lu", name,
                                        static_cast<unsigned long>(error)));
        return lock;
    }
    const DWORD wait = WaitForSingleObject(mutex, 0);
    // Abandoned: its holder ended without letting go; it is ours now.
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
        lockMutex = mutex;
        lock.outcome = Outcome::Taken;
        return lock;
    }
    CloseHandle(mutex);
    lock.outcome = Outcome::InUse;
    return lock;
}

}  // namespace board_lock
