// The live file read and the probe file replaced, with POSIX calls.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "simboard_internal.h"

namespace sim {

FileRead readFile(const char *path, char *buffer, std::size_t size, std::size_t &length) {
    // Non-blocking, so that a FIFO at the path cannot hang a call.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    }
    // Asks the open descriptor, not the path, so a rename in between cannot swap the file that was
    // checked. A directory opens for reading but is refused here.
    struct stat status {};
    FileRead outcome =
        fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? FileRead::Whole : FileRead::Failed;
    length = 0;
    while (outcome == FileRead::Whole) {
        // One byte past `size` tells a file that is too long.
        char extra = 0;
        // With size 4096, a file of 4096 bytes fills the buffer and the next read, into extra,
        // returns 0: Whole. With 4097 bytes that read returns 1: TooLong.
        char *at = length < size ? buffer + length : &extra;
        const ssize_t count = read(fd, at, length < size ? size - length : 1);
        // An interrupted read matches no branch here and is repeated.
        if (count < 0 && errno != EINTR) {
            outcome = FileRead::Failed;
        } else if (count == 0) {
            break;
        } else if (count > 0 && length == size) {
            outcome = FileRead::TooLong;
        } else if (count > 0) {
            length += static_cast<std::size_t>(count);
        }
    }
    static_cast<void>(close(fd));
    return outcome;
}

bool replaceFile(const char *path, const char *text, std::size_t length) {
    char temporary[kMaxPath + 32];
    // The temporary stands beside the target, so the rename stays in one directory and a reader
    // sees the old text or the new, never half of it.
    const int written =
        std::snprintf(temporary, sizeof temporary, "%s.%ld.tmp", path, static_cast<long>(getpid()));
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof temporary) {
        return false;
    }
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < length) {
        const ssize_t count = write(fd, text + done, length - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    // close comes first so that it runs even after a short write; its own error also counts as a
    // failure.
    const bool whole = close(fd) == 0 && done == length;
    if (!whole || rename(temporary, path) != 0) {
        static_cast<void>(unlink(temporary));
        return false;
    }
    return true;
}

}  // namespace sim
