// POSIX: a temporary file beside the target, locked while it is written,
// fsync and renameat(2); the log
// under flock(2), opened with O_APPEND, each line in one write(2).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "report_file.h"
#include "stop_request.h"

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

// A new file's name: ".NAME.board-check-XXXXXX", the target's name (what
// fits of it, cut between letters) hidden, and six random letters.
constexpr const char kMark[] = ".board-check-";
constexpr std::size_t kRandomLetters = 6;
using Temporary = std::array<char, NAME_MAX + 1>;

bool ofOurPattern(const char *name) {
    const std::size_t length = std::strlen(name);
    constexpr std::size_t kTail = sizeof kMark - 1 + kRandomLetters;
    if (name[0] != '.' || length < kTail + 2 ||
        std::strncmp(name + length - kTail, kMark, sizeof kMark - 1) != 0) {
        return false;
    }
    for (std::size_t i = length - kRandomLetters; i < length; ++i) {
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) {
            return false;
        }
    }
    return true;
}

// New files of a writer hold a lock while it lives: one of our pattern
// whose lock can be taken was left by a writer that was killed, and is
// removed. (Not by age: a writer stopped with Ctrl-Z, or on a slow disk,
// would lose the file it is still writing.)
void removeLeftovers(int folderFd) {
    const int listFd = dup(folderFd);
    DIR *list = listFd < 0 ? nullptr : fdopendir(listFd);
    if (list == nullptr) {
        if (listFd >= 0) {
            static_cast<void>(close(listFd));
        }
        return;
    }
    rewinddir(list);
    while (const dirent *entry = readdir(list)) {
        if (!ofOurPattern(entry->d_name)) {
            continue;
        }
        const int fd =
            openat(folderFd, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat opened {};
        struct stat named {};
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            static_cast<void>(unlinkat(folderFd, entry->d_name, 0));
        }
        static_cast<void>(close(fd));
    }
    static_cast<void>(closedir(list));
}

// Makes and locks a new file for `name` in the folder; its name in
// `temporary`. -1 with errno when it cannot.
int makeTemporary(int folderFd, const char *name, Temporary &temporary) {
    std::size_t nameLength = std::strlen(name);
    constexpr std::size_t kNameRoom = NAME_MAX - 1 - (sizeof kMark - 1) - kRandomLetters;
    if (nameLength > kNameRoom) {
        nameLength = kNameRoom;
        while (nameLength > 0 && (static_cast<unsigned char>(name[nameLength]) & 0xC0U) == 0x80U) {
            --nameLength;
        }
    }
    constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<unsigned char, kRandomLetters> random{};
        if (getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
            return -1;
        }
        std::array<char, kRandomLetters + 1> letters{};
        for (std::size_t i = 0; i < kRandomLetters; ++i) {
            letters[i] = kLetters[random[i] % (sizeof kLetters - 1)];
        }
        static_cast<void>(std::snprintf(temporary.data(), temporary.size(), ".%.*s%s%s",
                                        static_cast<int>(nameLength), name, kMark, letters.data()));
        const int fd =
            openat(folderFd, temporary.data(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            return -1;
        }
        // Another run may have taken it for a leftover in the moment
        // before the lock: then it is gone, and another name is made.
        struct stat made {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &made) == 0 && made.st_nlink > 0) {
            return fd;
        }
        static_cast<void>(close(fd));
    }
    errno = EEXIST;
    return -1;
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

// The log's lock, waited for as `wait` says: the wait is said after a
// while, and given up after a longer one, or at a stop request. An alarm
// every tenth of a second wakes the wait to look at the time (each one, not
// only a first that could come before the wait began).
extern "C" void onAlarm(int /*signal*/) {}

bool lockLog(int fd, const char *path, const LogWait &wait, Reason &reason) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    if (errno != EWOULDBLOCK) {
        noteError(reason, errno);
        return false;
    }
    struct sigaction alarm {};
    alarm.sa_handler = onAlarm;
    sigemptyset(&alarm.sa_mask);
    struct sigaction earlier {};
    sigaction(SIGALRM, &alarm, &earlier);
    constexpr itimerval kTicks{{0, 100000}, {0, 100000}};
    setitimer(ITIMER_REAL, &kTicks, nullptr);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool said = false;
    bool locked = false;
    int error = 0;
    while (!locked && error == 0) {
        if (flock(fd, LOCK_EX) == 0) {
            locked = true;
        } else if (errno != EINTR || checks::stopRequest.load() != 0) {
            error = errno;
        } else {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long long waited =
                (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
            if (!said && waited >= wait.sayAfterMs && wait.waiting != nullptr) {
                wait.waiting(path, wait.giveUpAfterMs);
                said = true;
            }
            if (waited >= wait.giveUpAfterMs) {
                error = ETIMEDOUT;
            }
        }
    }
    constexpr itimerval kNone{};
    setitimer(ITIMER_REAL, &kNone, nullptr);
    sigaction(SIGALRM, &earlier, nullptr);
    if (error == ETIMEDOUT) {
        static_cast<void>(std::snprintf(reason.data(), reason.size(),
                                        "another program held its lock for %d s",
                                        wait.giveUpAfterMs / 1000));
    } else if (error != 0) {
        noteError(reason, error);
    }
    return locked;
}

// A half line at the end of the log, `end` bytes long, which a writer
// killed in its midst or a crash left, is cut off: a JSON Lines reader
// would see garbage there for good. A whole line without its end (from
// another writer) would take the new line into it: it is ended. `end`
// becomes the log's length after that.
bool mendEnd(int fd, off_t &end, int &error) {
    std::array<char, 4096> piece{};
    // Back to the last line end, or the start.
    off_t lineStart = end;
    bool found = false;
    while (lineStart > 0 && !found) {
        const auto count =
            static_cast<std::size_t>(std::min<off_t>(lineStart, static_cast<off_t>(piece.size())));
        if (pread(fd, piece.data(), count, lineStart - static_cast<off_t>(count)) !=
            static_cast<ssize_t>(count)) {
            error = errno != 0 ? errno : EIO;
            return false;
        }
        std::size_t i = count;
        while (i > 0 && piece[i - 1] != '\n') {
            --i;
        }
        found = i > 0;
        lineStart -= static_cast<off_t>(count - i);
    }
    if (lineStart == end) {
        return true;
    }
    Tail tail;
    for (off_t at = lineStart; at < end;) {
        const auto count =
            static_cast<std::size_t>(std::min<off_t>(end - at, static_cast<off_t>(piece.size())));
        if (pread(fd, piece.data(), count, at) != static_cast<ssize_t>(count)) {
            error = errno != 0 ? errno : EIO;
            return false;
        }
        scanTail(tail, piece.data(), count);
        at += static_cast<off_t>(count);
    }
    if (halfLine(tail)) {
        if (ftruncate(fd, lineStart) != 0) {
            error = errno;
            return false;
        }
        end = lineStart;
        return true;
    }
    if (::write(fd, "\n", 1) != 1) {
        error = errno != 0 ? errno : EIO;
        // Only the line end was added, if anything: the log is as it was.
        const bool cut = ftruncate(fd, end) == 0;
        static_cast<void>(cut);
        return false;
    }
    ++end;
    return true;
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
    // The new file is made private; a report is for others to read,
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
    // Beside the target, so that the rename stays in one file system, and
    // made in its folder by name alone, so that a path near the longest
    // the system takes leaves room for it.
    Folder folder;
    if (!folderOf(path, folder)) {
        noteError(reason, ENAMETOOLONG);
        return false;
    }
    const char *slash = std::strrchr(path, '/');
    const char *name = slash == nullptr ? path : slash + 1;
    const int folderFd = open(folder.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        noteError(reason, errno);
        return false;
    }
    removeLeftovers(folderFd);
    Temporary temporary{};
    const int fd = makeTemporary(folderFd, name, temporary);
    if (fd < 0) {
        noteError(reason, errno);
        static_cast<void>(close(folderFd));
        return false;
    }
    // The lock stays with this copy until the rename: while it is held, no
    // other run takes the file for one a killed writer left.
    const int lockFd = dup(fd);
    static_cast<void>(fchmod(fd, mode));
    std::FILE *file = lockFd < 0 ? nullptr : fdopen(fd, "wb");
    if (file == nullptr) {
        noteError(reason, errno);
        static_cast<void>(close(fd));
        static_cast<void>(unlinkat(folderFd, temporary.data(), 0));
        static_cast<void>(close(folderFd));
        if (lockFd >= 0) {
            static_cast<void>(close(lockFd));
        }
        return false;
    }
    bool written = writeAll(file, write, report);
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && renameat(folderFd, temporary.data(), folderFd, name) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        // An errno of 0: a short write that set none.
        noteError(reason, error != 0 ? error : EIO);
        static_cast<void>(unlinkat(folderFd, temporary.data(), 0));
    } else {
        // The folder's entry for the new name reaches the disk too.
        static_cast<void>(fsync(folderFd));
    }
    static_cast<void>(close(lockFd));
    static_cast<void>(close(folderFd));
    return written;
}

namespace {

// Whether `folder` holds `name` in any case of its letters: a name that
// differs in case alone is taken too, as it would be on Windows.
bool takenInAnyCase(const char *folder, const char *name) {
    DIR *entries = opendir(folder);
    if (entries == nullptr) {
        return false;
    }
    bool taken = false;
    while (const dirent *entry = readdir(entries)) {
        if (strcasecmp(entry->d_name, name) == 0) {
            taken = true;
            break;
        }
    }
    static_cast<void>(closedir(entries));
    return taken;
}

// The name with `suffix` after the stem; false when it does not fit.
bool suffixed(const char *folder, const char *stem, const char *extension, int suffix,
              std::array<char, report::kMaxPath> &path, const char *&name) {
    const int folderLength = std::snprintf(path.data(), path.size(), "%s/", folder);
    const int length =
        suffix == 1 ? std::snprintf(path.data(), path.size(), "%s/%s%s", folder, stem, extension)
                    : std::snprintf(path.data(), path.size(), "%s/%s-%d%s", folder, stem, suffix,
                                    extension);
    name = path.data() + folderLength;
    return folderLength > 0 && length > 0 && static_cast<std::size_t>(length) < path.size();
}

}  // namespace

bool createNew(const char *folder, const char *stem, const char *extension, Writer write,
               const report::Report &report, int &suffix, std::array<char, report::kMaxPath> &path,
               Reason &reason) {
    // Written whole under a temporary name first, then given its own by
    // linkat(2), which fails rather than replace a file that is there.
    const int folderFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        noteError(reason, errno);
        return false;
    }
    std::array<char, NAME_MAX + 1> first{};
    static_cast<void>(std::snprintf(first.data(), first.size(), "%s%s", stem, extension));
    removeLeftovers(folderFd);
    Temporary temporary{};
    const int fd = makeTemporary(folderFd, first.data(), temporary);
    // The lock stays with this copy until the file has its name.
    const int lockFd = fd < 0 ? -1 : dup(fd);
    const mode_t mask = umask(0);
    umask(mask);
    std::FILE *file = nullptr;
    if (lockFd >= 0) {
        static_cast<void>(fchmod(fd, 0666 & ~mask));
        file = fdopen(fd, "wb");
    }
    bool written = file != nullptr && writeAll(file, write, report);
    int error = errno;
    if (file == nullptr && fd >= 0) {
        static_cast<void>(close(fd));
    } else if (file != nullptr && std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    bool named = false;
    for (constexpr int kMostSuffixes = 1000; written && suffix < kMostSuffixes; ++suffix) {
        const char *name = nullptr;
        if (!suffixed(folder, stem, extension, suffix, path, name)) {
            written = false;
            error = ENAMETOOLONG;
        } else if (!takenInAnyCase(folder, name)) {
            named = linkat(folderFd, temporary.data(), folderFd, name, 0) == 0;
            if (!named && errno != EEXIST) {
                written = false;
                error = errno;
            }
        }
        if (named || !written) {
            break;
        }
    }
    if (fd >= 0) {
        static_cast<void>(unlinkat(folderFd, temporary.data(), 0));
    }
    if (named) {
        // The folder's entry for the new name reaches the disk too.
        static_cast<void>(fsync(folderFd));
    } else {
        noteError(reason, written ? EEXIST : (error != 0 ? error : EIO));
    }
    if (lockFd >= 0) {
        static_cast<void>(close(lockFd));
    }
    static_cast<void>(close(folderFd));
    return named;
}

bool canCreateIn(const char *folder, Reason &reason) {
    const int folderFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        noteError(reason, errno);
        return false;
    }
    Temporary temporary{};
    const int fd = makeTemporary(folderFd, "records", temporary);
    if (fd < 0) {
        noteError(reason, errno);
    } else {
        static_cast<void>(unlinkat(folderFd, temporary.data(), 0));
        static_cast<void>(close(fd));
    }
    static_cast<void>(close(folderFd));
    return fd >= 0;
}

bool append(const char *path, Writer write, const report::Report &report, const LogWait &wait,
            Reason &reason) {
    // A pipe or a device takes the line as it comes: it has no end to seek
    // or cut, and a pipe with no reader would block the open.
    struct stat existing {};
    if (stat(path, &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        return writeInto(path, write, report, reason);
    }
    // Read too, to see how the log ends; a log this user may only write
    // is written all the same.
    int fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    const bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES) {
        fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        noteError(reason, errno);
        return false;
    }
    // The whole line first, so that it goes out in one write: a writer
    // killed between two writes left half a line.
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *memory = open_memstream(&text, &size);
    if (memory == nullptr) {
        noteError(reason, errno);
        static_cast<void>(close(fd));
        return false;
    }
    write(memory, report);
    int error = std::fclose(memory) == 0 ? 0 : errno;
    bool written = false;
    off_t before = -1;
    if (error == 0 && lockLog(fd, path, wait, reason)) {
        if ((before = lseek(fd, 0, SEEK_END)) < 0) {
            error = errno;
        } else if (readable && !mendEnd(fd, before, error)) {
            before = -1;
        } else if (const ssize_t count = ::write(fd, text, size);
                   count != static_cast<ssize_t>(size)) {
            // An errno of 0: a short write, which sets none.
            error = count < 0 ? errno : 0;
        } else {
            written = fsync(fd) == 0;
            error = errno;
        }
        if (!written && before >= 0) {
            // No part of a line stays; if even that fails, the message says
            // the log could not be written.
            const bool cut = ftruncate(fd, before) == 0;
            static_cast<void>(cut);
        }
        if (!written) {
            noteError(reason, error != 0 ? error : EIO);
        }
    } else if (error != 0) {
        noteError(reason, error);
    }
    std::free(text);
    // Closing releases the lock.
    if (close(fd) != 0 && written) {
        written = false;
        noteError(reason, errno);
    }
    return written;
}

}  // namespace report_file
