// The live file read and the probe file replaced, with Win32 calls.
#include <cstdio>

#include <windows.h>

#include "simboard_internal.h"

namespace sim {

FileRead readFile(const char *path, char *buffer, std::size_t size, std::size_t &length) {
    // Shared for deleting too, so that a test's rename over it never fails.
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A missing directory counts like a missing file; any other error, such as denied access,
        // is Failed.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing
                                                                              : FileRead::Failed;
    }
    // Pipes and consoles can be opened like files but could block a read, so only disk files go
    // on.
    FileRead outcome = GetFileType(file) == FILE_TYPE_DISK ? FileRead::Whole : FileRead::Failed;
    length = 0;
    while (outcome == FileRead::Whole) {
        // One byte past `size` tells a file that is too long.
        char extra = 0;
        // Once the buffer is full, one byte is asked for into extra: 0 bytes back means the file
        // fits exactly, 1 means TooLong, and length stays at size.
        char *at = length < size ? buffer + length : &extra;
        DWORD count = 0;
        if (ReadFile(file, at, length < size ? static_cast<DWORD>(size - length) : 1, &count,
                     nullptr) == 0) {
            outcome = FileRead::Failed;
        } else if (count == 0) {
            break;
        } else if (length == size) {
            outcome = FileRead::TooLong;
        } else {
            length += count;
        }
    }
    CloseHandle(file);
    return outcome;
}

bool replaceFile(const char *path, const char *text, std::size_t length) {
    char temporary[kMaxPath + 32];
    // The process id keeps two programs that write the same probe file from sharing a temporary.
    const int written = std::snprintf(temporary, sizeof temporary, "%s.%lu.tmp", path,
                                      static_cast<unsigned long>(GetCurrentProcessId()));
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof temporary) {
        return false;
    }
    // Share mode 0 keeps others from opening the half-written temporary.
    const HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD count = 0;
    const bool whole =
        WriteFile(file, text, static_cast<DWORD>(length), &count, nullptr) != 0 && count == length;
    // CloseHandle is tested first so that it runs whatever the write did, and because the move and
    // the delete need the handle gone: it was opened without sharing.
    if (CloseHandle(file) == 0 || !whole ||
        MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING) == 0) {
        DeleteFileA(temporary);
        return false;
    }
    return true;
}

}  // namespace sim
