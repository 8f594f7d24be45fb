// POSIX: a temporary file beside the target, fsync and rename(2); the log
// under flock(2), opened with O_APPEND.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "checks.h"
#include "report_file.h"

namespace report_file {

namespace {

void noteError(Reason &reason, int error) {
    static_cast<void>(std::snprintf(reason.data(), reason.size(), "%s", std::strerror(error)));
}

// Writes, flushes and syncs; the file stays open.
bool writeAll(std::FILE *file, Writer write, const report::Report &report) {
    write(file, report);
    return std::fflush(file) == 0 && std::ferror(file) == 0 && fsync(fileno(file)) == 0;
}

using Folder = std::array<char, report::kMaxPath + 8>;

// The folder that `path` names its file in: "." for a bare name, "/" at the
// root. False when it does not fit.
bool folderOf(const char *path, Folder &folder) {
    folder = Folder{};
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        folder[0] = '.';
        return true;
    }
    const auto length = static_cast<std::size_t>(slash - path);
    if (length + 1 >= folder.size()) {
        return false;
    }
    std::memcpy(folder.data(), path, length == 0 ? 1 : length);
    return true;
}

// The folder's entry for the new name reaches the disk too.
void syncFolder(const char *path) {
    Folder folder;
    if (!folderOf(path, folder)) {
        return;
    }
    const int fd = open(folder.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        static_cast<void>(fsync(fd));
        static_cast<void>(close(fd));
    }
}

// A path that is there but no regular file (a pipe, a terminal,
// /dev/stdout) is written into, as a shell's redirection would: renaming
// over it would put a plain file in place of the device or the pipe. A
// pipe that no program reads is refused rather than waited on.
bool writeInto(const char *path, Writer write, const report::Report &report, Reason &reason) {
    const int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO) {
        static_cast<void>(
            std::snprintf(reason.data(), reason.size(), "no program reads that pipe"));
        return false;
    }
    if (fd < 0) {
        noteError(reason, errno);
        return false;
    }
    // The whole report first, then written out: a stop (Ctrl-C) while a
    // reader that does not read keeps the pipe full ends the write, where
    // a stream would wait again for each of its pieces.
    char *text = nullptr;
    std::size_t size = 0;
    const int flags = fcntl(fd, F_GETFL);
    std::FILE *memory = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
                            ? nullptr
                            : open_memstream(&text, &size);
    if (memory == nullptr) {
        noteError(reason, errno);
        static_cast<void>(close(fd));
        return false;
    }
    write(memory, report);
    bool written = std::fclose(memory) == 0;
    int error = errno;
    for (std::size_t done = 0; written && done < size;) {
        const ssize_t count = ::write(fd, text + done, size - done);
        if (count < 0) {
            written = false;
            error = errno;
        } else {
            done += static_cast<std::size_t>(count);
            // A stop that came once part of it was out ends the write with
            // what it had: writing the rest would wait again.
            if (done < size && checks::stopRequest.load() != 0) {
                written = false;
                error = EINTR;
            }
        }
    }
    std::free(text);
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        noteError(reason, error != 0 ? error : EIO);
    }
    return written;
}

// Where `path` is: the file itself when it is there (through any link),
// else its folder and its name in it.
struct Place {
    struct stat file {};
    const char *name = nullptr;  // nullptr when the file is there
};

bool find(const char *path, Place &place) {
    if (stat(path, &place.file) == 0) {
        return true;
    }
    Folder folder;
    if (!folderOf(path, folder)) {
        return false;
    }
    const char *slash = std::strrchr(path, '/');
    place.name = slash == nullptr ? path : slash + 1;
    return stat(folder.data(), &place.file) == 0;
}

}  // namespace

bool sameFile(const char *first, const char *second) {
    Place one;
    Place other;
    if (!find(first, one) || !find(second, other)) {
        return std::strcmp(first, second) == 0;
    }
    const bool bothNamed = one.name != nullptr && other.name != nullptr;
    const bool neitherNamed = one.name == nullptr && other.name == nullptr;
    // A pipe or a terminal takes both forms one after the other, and
    // replaces neither: /dev/stdout and /dev/stderr may be one terminal.
    if (neitherNamed && !S_ISREG(one.file.st_mode)) {
        return std::strcmp(first, second) == 0;
    }
    return (neitherNamed || (bothNamed && std::strcmp(one.name, other.name) == 0)) &&
           one.file.st_dev == other.file.st_dev && one.file.st_ino == other.file.st_ino;
}

bool writeWhole(const char *path, Writer write, const report::Report &report, Reason &reason) {
    struct stat existing {};
    const bool there = stat(path, &existing) == 0;
    if (there && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        return writeInto(path, write, report, reason);
    }
    // mkstemp makes the new file private; a report is for others to read,
    // as any new file would be, or as the earlier file was (a private
    // record stays private).
    const mode_t mask = umask(0);
    umask(mask);
    const mode_t mode = there && S_ISREG(existing.st_mode) ? existing.st_mode & 0777 : 0666 & ~mask;
    // A link is followed: the file it names is replaced, never the link
    // (as root, /dev/stdout's link to a redirected standard output).
    std::array<char, PATH_MAX> resolved{};
    if (realpath(path, resolved.data()) != nullptr) {
        path = resolved.data();
    } else if (const int error = errno; lstat(path, &existing) == 0 && S_ISLNK(existing.st_mode)) {
        // A link to nothing, or in a loop: the rename would put a file in
        // the link's place.
        noteError(reason, error);
        return false;
    }
    // "folder/.name.XXXXXX": beside the target, so that rename stays in one
    // file system, and hidden while it is being written.
    std::array<char, report::kMaxPath + 16> temporary{};
    const char *slash = std::strrchr(path, '/');
    const std::size_t folderLength =
        slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
    // A name near the longest a folder takes leaves no room for the marks
    // around it: the new file takes what fits of it, cut between letters.
    const char *name = path + folderLength;
    std::size_t nameLength = std::strlen(name);
    constexpr std::size_t kNameRoom = NAME_MAX - sizeof ".XXXXXX";
    if (nameLength > kNameRoom) {
        nameLength = kNameRoom;
        while (nameLength > 0 && (static_cast<unsigned char>(name[nameLength]) & 0xC0U) == 0x80U) {
            --nameLength;
        }
    }
    const int length =
        std::snprintf(temporary.data(), temporary.size(), "%.*s.%.*s.XXXXXX",
                      static_cast<int>(folderLength), path, static_cast<int>(nameLength), name);
    if (length < 0 || static_cast<std::size_t>(length) >= temporary.size()) {
        noteError(reason, ENAMETOOLONG);
        return false;
    }
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        noteError(reason, errno);
        return false;
    }
    static_cast<void>(fchmod(fd, mode));
    std::FILE *file = fdopen(fd, "wb");
    if (file == nullptr) {
        noteError(reason, errno);
        static_cast<void>(close(fd));
        static_cast<void>(unlink(temporary.data()));
        return false;
    }
    bool written = writeAll(file, write, report);
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.data(), path) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        // An errno of 0: a short write that set none.
        noteError(reason, error != 0 ? error : EIO);
        static_cast<void>(unlink(temporary.data()));
        return false;
    }
    syncFolder(path);
    return true;
}

bool append(const char *path, Writer write, const report::Report &report, Reason &reason) {
    // A pipe or a device takes the line as it comes: it has no end to seek
    // or cut, and a pipe with no reader would block the open.
    struct stat existing {};
    if (stat(path, &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        return writeInto(path, write, report, reason);
    }
    // Read too, to see how the log ends; a log this user may only write
    // is written all the same.
    int fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES) {
        fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        noteError(reason, errno);
        return false;
    }
    int error = 0;
    bool written = false;
    off_t before = -1;
    std::FILE *file = nullptr;
    if (flock(fd, LOCK_EX) != 0 || (before = lseek(fd, 0, SEEK_END)) < 0 ||
        (file = fdopen(fd, "ab")) == nullptr) {
        error = errno;
    } else {
        // A last line without its line end (from another writer) would
        // take this report into it: end it first.
        char last = '\n';
        if (before > 0 && pread(fd, &last, 1, before - 1) == 1 && last != '\n') {
            static_cast<void>(std::fputc('\n', file));
        }
        written = writeAll(file, write, report);
        error = errno;
    }
    if (!written && before >= 0) {
        // No part of a line stays; if even that fails, the message says
        // the log could not be written.
        const bool cut = ftruncate(fd, before) == 0;
        static_cast<void>(cut);
    }
    // Closing releases the lock.
    if (file != nullptr) {
        if (std::fclose(file) != 0 && written) {
            written = false;
            error = errno;
        }
    } else {
        static_cast<void>(close(fd));
    }
    if (!written) {
        noteError(reason, error != 0 ? error : EIO);
    }
    return written;
}

}  // namespace report_file
