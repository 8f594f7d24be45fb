// Windows: files opened by their wide names, so that a path outside the
// ANSI code page works; a temporary file beside the target, flushed to the
// disk and moved over it; the log under LockFileEx, each line in one
// write.
#include <cerrno>
#include <cstring>
#include <cwchar>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "report_file.h"
#include "stop_request.h"

namespace report_file {

namespace {

constexpr int kWideMax = 32768;
using Wide = std::array<wchar_t, kWideMax>;

void noteError(Reason &reason, DWORD error) {
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, reason.data(), static_cast<DWORD>(reason.size()), nullptr);
    if (length == 0) {
        static_cast<void>(std::snprintf(reason.data(), reason.size(), "Windows error %lu", error));
        return;
    }
    // One line: the system's text ends in ".\r\n".
    for (DWORD i = length; i > 0 && (reason[i - 1] == '\r' || reason[i - 1] == '\n' ||
                                     reason[i - 1] == ' ' || reason[i - 1] == '.');
         --i) {
        reason[i - 1] = '\0';
    }
}

bool widen(const char *path, Wide &wide) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), kWideMax) > 0;
}

// A stdio stream over `handle`, which it then owns.
std::FILE *streamOf(HANDLE handle) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE *file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
    }
    return file;
}

// Writes, flushes and puts it on the disk; the file stays open.
bool writeAll(std::FILE *file, HANDLE handle, Writer write, const report::Report &report) {
    write(file, report);
    return std::fflush(file) == 0 && std::ferror(file) == 0 && FlushFileBuffers(handle) != 0;
}

// A device (NUL, CON, a COM port) or a pipe is written into: it cannot be
// moved over. True when `target` is one, with `written` and `reason` its
// outcome; false for a file on a disk or nothing there.
bool wroteIntoDevice(const Wide &target, Writer write, const report::Report &report, bool &written,
                     Reason &reason) {
    HANDLE handle = CreateFileW(target.data(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        CloseHandle(handle);
        return false;
    }
    std::FILE *file = streamOf(handle);
    if (file == nullptr) {
        written = false;
        noteError(reason, GetLastError());
        return true;
    }
    write(file, report);
    written = std::fflush(file) == 0 && std::ferror(file) == 0;
    const DWORD error = GetLastError();
    if (std::fclose(file) != 0) {
        written = false;
    }
    if (!written) {
        noteError(reason, error != 0 ? error : ERROR_WRITE_FAULT);
    }
    return true;
}

// The full path Windows opens for `path`: `.\`, `/`, trailing dots and
// spaces taken away.
bool fullPath(const char *path, Wide &full) {
    static Wide wide;
    if (!widen(path, wide)) {
        return false;
    }
    const DWORD length = GetFullPathNameW(wide.data(), kWideMax, full.data(), nullptr);
    return length > 0 && length < kWideMax;
}

// The log's lock, waited for as `wait` says: asked again every 50 ms, the
// wait said after a while and given up after a longer one, or at a stop
// request (Ctrl-C).
bool lockLog(HANDLE handle, OVERLAPPED &whole, const char *path, const LogWait &wait,
             Reason &reason) {
    const ULONGLONG start = GetTickCount64();
    bool said = false;
    for (;;) {
        if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                       MAXDWORD, &whole) != 0) {
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            noteError(reason, error);
            return false;
        }
        if (checks::stopRequest.load() != 0) {
            noteError(reason, ERROR_OPERATION_ABORTED);
            return false;
        }
        const ULONGLONG waited = GetTickCount64() - start;
        if (!said && waited >= static_cast<ULONGLONG>(wait.sayAfterMs) && wait.waiting != nullptr) {
            wait.waiting(path, wait.giveUpAfterMs);
            said = true;
        }
        if (waited >= static_cast<ULONGLONG>(wait.giveUpAfterMs)) {
            static_cast<void>(std::snprintf(reason.data(), reason.size(),
                                            "another program held its lock for %d s",
                                            wait.giveUpAfterMs / 1000));
            return false;
        }
        Sleep(50);
    }
}

bool readAt(HANDLE handle, LONGLONG at, char *bytes, DWORD count) {
    LARGE_INTEGER place{};
    place.QuadPart = at;
    DWORD read = 0;
    return SetFilePointerEx(handle, place, nullptr, FILE_BEGIN) != 0 &&
           ReadFile(handle, bytes, count, &read, nullptr) != 0 && read == count;
}

// A half line at the end of the log, `end` bytes long, which a writer
// killed in its midst or a crash left, is cut off: a JSON Lines reader
// would see garbage there for good. A whole line without its end (from
// another writer) would take the new line into it: it is ended. `end`
// becomes the log's length after that.
bool mendEnd(HANDLE handle, LARGE_INTEGER &end) {
    static char piece[4096];
    LONGLONG lineStart = end.QuadPart;
    bool found = false;
    while (lineStart > 0 && !found) {
        const auto count = static_cast<DWORD>(lineStart < 4096 ? lineStart : 4096);
        if (!readAt(handle, lineStart - count, piece, count)) {
            return false;
        }
        DWORD i = count;
        while (i > 0 && piece[i - 1] != '\n') {
            --i;
        }
        found = i > 0;
        lineStart -= count - i;
    }
    if (lineStart == end.QuadPart) {
        return true;
    }
    Tail tail;
    for (LONGLONG at = lineStart; at < end.QuadPart;) {
        const auto count = static_cast<DWORD>(end.QuadPart - at < 4096 ? end.QuadPart - at : 4096);
        if (!readAt(handle, at, piece, count)) {
            return false;
        }
        scanTail(tail, piece, count);
        at += count;
    }
    LARGE_INTEGER place{};
    if (halfLine(tail)) {
        place.QuadPart = lineStart;
        if (SetFilePointerEx(handle, place, nullptr, FILE_BEGIN) == 0 ||
            SetEndOfFile(handle) == 0) {
            return false;
        }
        end = place;
        return true;
    }
    DWORD written = 0;
    if (SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) == 0 ||
        WriteFile(handle, "\n", 1, &written, nullptr) == 0 || written != 1) {
        return false;
    }
    ++end.QuadPart;
    return true;
}

// New files of a writer are open, shared with no one, while it lives: one
// of our pattern that can be deleted was left by a writer that was killed.
// (Not by age: a writer on a slow disk would lose the file it is writing.)
void removeLeftovers(const Wide &target, std::size_t folderLength) {
    static Wide pattern;
    static Wide leftover;
    if (_snwprintf(pattern.data(), kWideMax - 1, L"%.*ls*.board-check-*-*.tmp",
                   static_cast<int>(folderLength), target.data()) < 0) {
        return;
    }
    pattern[kWideMax - 1] = L'\0';
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern.data(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            _snwprintf(leftover.data(), kWideMax - 1, L"%.*ls%ls", static_cast<int>(folderLength),
                       target.data(), found.cFileName) >= 0) {
            leftover[kWideMax - 1] = L'\0';
            DeleteFileW(leftover.data());
        }
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
}

// Where the folder ends in `target`: the length up to its last separator.
std::size_t folderLengthOf(const Wide &target) {
    std::size_t folderLength = 0;
    for (std::size_t i = 0; target[i] != L'\0'; ++i) {
        if (target[i] == L'\\' || target[i] == L'/' || target[i] == L':') {
            folderLength = i + 1;
        }
    }
    return folderLength;
}

// Makes a new file for `target` in its folder, shared with no one while it
// is open; its name in `temporary`. "name.board-check-1234-0.tmp": the same
// volume, so the move is a rename; the process number and a count keep it
// unique. A name near the longest a folder takes (255) leaves no room for
// the marks after it: the new file takes what fits of it, cut between
// letters. INVALID_HANDLE_VALUE with the last error when it cannot.
HANDLE makeTemporary(const Wide &target, std::size_t folderLength, Wide &temporary) {
    const wchar_t *name = target.data() + folderLength;
    std::size_t nameLength = std::wcslen(name);
    constexpr std::size_t kNameRoom = 255 - sizeof ".board-check-4294967295-99.tmp";
    if (nameLength > kNameRoom) {
        nameLength = kNameRoom;
        if (name[nameLength] >= 0xDC00 && name[nameLength] < 0xE000) {
            --nameLength;
        }
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        const int length =
            _snwprintf(temporary.data(), kWideMax - 1, L"%.*ls%.*ls.board-check-%lu-%d.tmp",
                       static_cast<int>(folderLength), target.data(), static_cast<int>(nameLength),
                       name, GetCurrentProcessId(), attempt);
        if (length < 0) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return INVALID_HANDLE_VALUE;
        }
        temporary[kWideMax - 1] = L'\0';
        handle = CreateFileW(temporary.data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    return handle;
}

// Writes `write`'s form into the new file whole, on the disk, and closes
// it; `error` is why when it fails.
bool writeAndClose(HANDLE handle, Writer write, const report::Report &report, DWORD &error) {
    std::FILE *file = streamOf(handle);
    bool written = file != nullptr && writeAll(file, handle, write, report);
    error = GetLastError();
    if (file != nullptr && std::fclose(file) != 0 && written) {
        written = false;
        error = GetLastError();
    }
    return written;
}

}  // namespace

bool sameFile(const char *first, const char *second) {
    static Wide one;
    static Wide other;
    if (!fullPath(first, one) || !fullPath(second, other)) {
        return std::strcmp(first, second) == 0;
    }
    // Names differ in case alone on the same file.
    return CompareStringOrdinal(one.data(), -1, other.data(), -1, TRUE) == CSTR_EQUAL;
}

bool writeWhole(const char *path, Writer write, const report::Report &report, Reason &reason) {
    static Wide target;
    static Wide temporary;
    if (!widen(path, target)) {
        noteError(reason, GetLastError());
        return false;
    }
    if (bool written = false; wroteIntoDevice(target, write, report, written, reason)) {
        return written;
    }
    const std::size_t folderLength = folderLengthOf(target);
    removeLeftovers(target, folderLength);
    HANDLE handle = makeTemporary(target, folderLength, temporary);
    if (handle == INVALID_HANDLE_VALUE) {
        noteError(reason, GetLastError());
        return false;
    }
    DWORD error = 0;
    bool written = writeAndClose(handle, write, report, error);
    if (written && MoveFileExW(temporary.data(), target.data(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        written = false;
        error = GetLastError();
    }
    if (!written) {
        noteError(reason, error != 0 ? error : ERROR_WRITE_FAULT);
        DeleteFileW(temporary.data());
    }
    return written;
}

bool createNew(const char *folder, const char *stem, const char *extension, Writer write,
               const report::Report &report, int &suffix, std::array<char, report::kMaxPath> &path,
               Reason &reason) {
    // Written whole under a temporary name first, of the pattern whose
    // leftovers are removed, then moved to its name without
    // MOVEFILE_REPLACE_EXISTING, which fails on a file that is there in any
    // case of its letters.
    static Wide first;
    static Wide temporary;
    static Wide target;
    std::array<char, report::kMaxPath + 32> narrow{};
    const int length =
        std::snprintf(narrow.data(), narrow.size(), "%s/%s%s", folder, stem, extension);
    if (length < 0 || static_cast<std::size_t>(length) >= narrow.size() ||
        !widen(narrow.data(), first)) {
        noteError(reason, ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    const std::size_t folderLength = folderLengthOf(first);
    removeLeftovers(first, folderLength);
    HANDLE handle = makeTemporary(first, folderLength, temporary);
    if (handle == INVALID_HANDLE_VALUE) {
        noteError(reason, GetLastError());
        return false;
    }
    DWORD error = 0;
    bool written = writeAndClose(handle, write, report, error);
    bool named = false;
    for (constexpr int kMostSuffixes = 1000; written && !named && suffix < kMostSuffixes;
         ++suffix) {
        const int used = suffix == 1 ? std::snprintf(path.data(), path.size(), "%s/%s%s", folder,
                                                     stem, extension)
                                     : std::snprintf(path.data(), path.size(), "%s/%s-%d%s", folder,
                                                     stem, suffix, extension);
        if (used < 0 || static_cast<std::size_t>(used) >= path.size() ||
            !widen(path.data(), target)) {
            written = false;
            error = ERROR_FILENAME_EXCED_RANGE;
            break;
        }
        named = MoveFileExW(temporary.data(), target.data(), MOVEFILE_WRITE_THROUGH) != 0;
        if (!named && GetLastError() != ERROR_ALREADY_EXISTS &&
            GetLastError() != ERROR_FILE_EXISTS) {
            written = false;
            error = GetLastError();
        }
        if (named) {
            break;
        }
    }
    if (!named) {
        noteError(reason, written ? ERROR_FILE_EXISTS : (error != 0 ? error : ERROR_WRITE_FAULT));
        DeleteFileW(temporary.data());
        return false;
    }
    return true;
}

bool canCreateIn(const char *folder, Reason &reason) {
    static Wide probe;
    static Wide temporary;
    std::array<char, report::kMaxPath + 32> narrow{};
    const int length = std::snprintf(narrow.data(), narrow.size(), "%s/records", folder);
    if (length < 0 || static_cast<std::size_t>(length) >= narrow.size() ||
        !widen(narrow.data(), probe)) {
        noteError(reason, ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    HANDLE handle = makeTemporary(probe, folderLengthOf(probe), temporary);
    if (handle == INVALID_HANDLE_VALUE) {
        noteError(reason, GetLastError());
        return false;
    }
    CloseHandle(handle);
    DeleteFileW(temporary.data());
    return true;
}

bool append(const char *path, Writer write, const report::Report &report, const LogWait &wait,
            Reason &reason) {
    static Wide target;
    if (!widen(path, target)) {
        noteError(reason, GetLastError());
        return false;
    }
    if (bool written = false; wroteIntoDevice(target, write, report, written, reason)) {
        return written;
    }
    HANDLE handle = CreateFileW(target.data(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        noteError(reason, GetLastError());
        return false;
    }
    // The whole file's range: every other run waits here until this one
    // has written its line.
    OVERLAPPED whole{};
    LARGE_INTEGER before{};
    LARGE_INTEGER zero{};
    if (!lockLog(handle, whole, path, wait, reason)) {
        CloseHandle(handle);
        return false;
    }
    if (SetFilePointerEx(handle, zero, &before, FILE_END) == 0 || !mendEnd(handle, before)) {
        noteError(reason, GetLastError());
        UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole);
        CloseHandle(handle);
        return false;
    }
    SetFilePointerEx(handle, before, nullptr, FILE_BEGIN);
    std::FILE *file = streamOf(handle);
    // The whole line in the stream's buffer, and out in one write when it
    // is flushed: a writer killed between two writes left half a line.
    static char line[1 << 20];
    if (file != nullptr) {
        static_cast<void>(std::setvbuf(file, line, _IOFBF, sizeof line));
    }
    const bool written = file != nullptr && writeAll(file, handle, write, report);
    const DWORD error = GetLastError();
    if (file != nullptr) {
        if (!written) {
            // No part of a line stays.
            static_cast<void>(std::fflush(file));
            if (SetFilePointerEx(handle, before, nullptr, FILE_BEGIN) != 0) {
                SetEndOfFile(handle);
            }
        }
        UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole);
        std::fclose(file);
    }
    if (!written) {
        noteError(reason, error != 0 ? error : ERROR_WRITE_FAULT);
    }
    return written;
}

}  // namespace report_file
