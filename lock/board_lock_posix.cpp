// POSIX: a write lock (fcntl) on a file named for the board. The system lets
// it go when the process ends, however it ends, and tells a second program
// which process holds it.
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board_lock.h"

namespace board_lock {

namespace {

// Kept open for the process's life: closing it would let the lock go.
int lockFd = -1;

constexpr const char *kSharedFolder = "/run/lock";

// Opens (or makes) the board's lock file in `folder`; -1 with errno set.
int openIn(const char *folder, int board) {
    char path[PATH_MAX];
    const int length = std::snprintf(path, sizeof path, "%s/dio-board-%d.lock", folder, board);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // The shared folder is writable by every user: follow no link planted
    // there, and never wait on a FIFO put in the file's place.
    const int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    // Started with a standard stream closed, the program would take the
    // lock file for that stream and write its messages into it: keep the
    // lock above them.
    if (fd <= STDERR_FILENO) {
        const int above = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int error = errno;
        close(fd);
        errno = error;
        return above;
    }
    // Every user's programs lock the same file, whatever the maker's umask.
    if (status.st_uid == geteuid()) {
        static_cast<void>(fchmod(fd, 0666));
    }
    return fd;
}

bool worthTryingElsewhere(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENOENT ||
           error == ENOTDIR;
}

// The folder as one clean line shows it: control bytes as \xNN, and cut
// short enough that the reason after it always fits.
Lock failed(const char *folder, int error) {
    constexpr std::size_t kShown = 200;
    Lock lock;
    std::array<char, kShown + 8> shown{};
    std::size_t at = 0;
    for (const char *c = folder; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        const bool control = byte < 0x20 || byte == 0x7F;
        // Not within a UTF-8 letter's bytes.
        if (at + 4 > kShown && (byte & 0xC0U) != 0x80U) {
            std::memcpy(&shown[at], "...", 4);
            break;
        }
        if (control) {
            static_cast<void>(std::snprintf(&shown[at], 5, "\\x%02X", byte));
            at += 4;
        } else {
            shown[at++] = *c;
        }
    }
    static_cast<void>(std::snprintf(lock.reason.data(), lock.reason.size(), "%s: %s", shown.data(),
                                    std::strerror(error)));
    return lock;
}

}  // namespace

Lock take(int board) {
    if (lockFd >= 0) {
        Lock lock;
        lock.outcome = Outcome::Taken;
        return lock;
    }
    const char *folder = std::getenv("DIO_LOCK_DIR");
    int fd = -1;
    if (folder != nullptr && folder[0] != '\0') {
        fd = openIn(folder, board);
    } else {
        folder = kSharedFolder;
        fd = openIn(folder, board);
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        if (fd < 0 && worthTryingElsewhere(errno) && runtime != nullptr && runtime[0] == '/') {
            folder = runtime;
            fd = openIn(folder, board);
        }
    }
    if (fd < 0) {
        return failed(folder, errno);
    }

    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    Lock lock;
    lock.outcome = Outcome::InUse;
    // The holder may end between a refusal and the question of who holds
    // it: then try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (fcntl(fd, F_SETLK, &request) == 0) {
            lockFd = fd;
            lock.outcome = Outcome::Taken;
            return lock;
        }
        if (errno != EACCES && errno != EAGAIN) {
            const int error = errno;
            close(fd);
            return failed(folder, error);
        }
        struct flock holder = request;
        if (fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK) {
            lock.holder = holder.l_pid;  // 0 from another pid namespace
            break;
        }
    }
    close(fd);
    return lock;
}

}  // namespace board_lock
