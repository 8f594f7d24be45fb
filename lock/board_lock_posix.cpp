// Linux: a Unix socket bound to the abstract name @dio-board-N and
// listening. An abstract name is no file: no user, report or rm can delete
// or replace it, every user of the network namespace sees the same one, and
// the kernel lets it go when the process ends, however it ends. A second
// program that connects learns the holder's process id from the kernel.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "board_lock.h"

namespace board_lock {

namespace {

// Kept open for the process's life: closing it would let the lock go.
int lockFd = -1;

struct Name {
    sockaddr_un address{};
    socklen_t length = 0;
};

// The board's name, with DIO_LOCK_DIR's value after it when set; false when
// it does not fit a socket's address.
bool nameOf(int board, Name &name) {
    name.address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte and has no end mark: its
    // length is the address's.
    char *text = name.address.sun_path + 1;
    const std::size_t room = sizeof name.address.sun_path - 1;
    const char *scope = std::getenv("DIO_LOCK_DIR");
    const int length = scope != nullptr && scope[0] != '\0'
                           ? std::snprintf(text, room, "dio-board-%d-%s", board, scope)
                           : std::snprintf(text, room, "dio-board-%d", board);
    if (length < 0 || static_cast<std::size_t>(length) >= room) {
        return false;
    }
    name.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                         static_cast<std::size_t>(length));
    return true;
}

// A socket above the standard streams: started with one closed, the
// program would otherwise hold the lock on that stream's number, and
// whatever it later writes there or reopens it as would meet the lock.
int socketAbove(int type) {
    const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd < 0 || fd > STDERR_FILENO) {
        return fd;
    }
    const int above = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    close(fd);
    errno = error;
    return above;
}

Lock failed(const char *what, int error) {
    Lock lock;
    static_cast<void>(std::snprintf(lock.reason.data(), lock.reason.size(), "%s: %s", what,
                                    std::strerror(error)));
    return lock;
}

enum class Asked { Answered, Gone, Unknown };

// Asks the holder of `name` who it is: its process id as the kernel gave it
// when it began to listen (0 from another pid namespace).
Asked askHolder(const Name &name, long &holder) {
    // Never waits: with its queue full of unanswered askers, the holder is
    // not known, but the board is in use all the same.
    const int fd = socketAbove(SOCK_STREAM | SOCK_NONBLOCK);
    if (fd < 0) {
        return Asked::Unknown;
    }
    Asked asked = Asked::Unknown;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&name.address), name.length) == 0) {
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0) {
            holder = credentials.pid;
            asked = Asked::Answered;
        }
    } else if (errno == ECONNREFUSED) {
        // No one listens: the holder has just ended, or has not yet begun.
        asked = Asked::Gone;
    }
    close(fd);
    return asked;
}

}  // namespace

Lock take(int board) {
    Lock lock;
    if (lockFd >= 0) {
        lock.outcome = Outcome::Taken;
        return lock;
    }
    Name name;
    if (!nameOf(board, name)) {
        static_cast<void>(std::snprintf(lock.reason.data(), lock.reason.size(),
                                        "DIO_LOCK_DIR is too long for the lock's name (%zu bytes "
                                        "at most, dio-board-N- included)",
                                        sizeof name.address.sun_path - 2));
        return lock;
    }
    lock.outcome = Outcome::InUse;
    // The holder may end between a refusal and the question of who holds
    // it: then try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = socketAbove(SOCK_STREAM);
        if (fd < 0) {
            return failed("socket", errno);
        }
        if (bind(fd, reinterpret_cast<const sockaddr *>(&name.address), name.length) == 0) {
            // Listening lets a second program connect and ask who holds it.
            if (listen(fd, SOMAXCONN) != 0) {
                const int error = errno;
                close(fd);
                return failed("listen", error);
            }
            lockFd = fd;
            lock.outcome = Outcome::Taken;
            return lock;
        }
        const int error = errno;
        close(fd);
        if (error != EADDRINUSE) {
            return failed("bind", error);
        }
        if (askHolder(name, lock.holder) != Asked::Gone) {
            return lock;
        }
    }
    return lock;
}

}  // namespace board_lock
