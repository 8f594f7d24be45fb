// Report files: each written whole or not at all, and a log that runs add
// one line to. One implementation for POSIX and one for Windows, chosen by
// the build. Paths are UTF-8.
#ifndef BOARD_CHECK_REPORT_FILE_H
#define BOARD_CHECK_REPORT_FILE_H

#include <array>
#include <cstddef>
#include <cstdio>

#include "report.h"

namespace report_file {

using Writer = void (*)(std::FILE *out, const report::Report &report);

// Why a write failed, for one message: the system's own words.
using Reason = std::array<char, 160>;

// Writes `write`'s form of `report` to a new file in the folder of `path`,
// flushes it to the disk and renames it over `path`. When anything fails
// the new file is removed and `path`, if it was there, is left as it was.
bool writeWhole(const char *path, Writer write, const report::Report &report, Reason &reason);

// How long a run waits for the log's lock that another holds: it says so
// by `waiting` after `sayAfterMs`, and gives up after `giveUpAfterMs`. A
// stop request ends the wait at once.
struct LogWait {
    int sayAfterMs = 1000;
    int giveUpAfterMs = 30000;
    void (*waiting)(const char *path, int giveUpAfterMs) = nullptr;
};

// Adds `write`'s form, one line in one write, to the end of `path` (created
// if need be) while holding a lock on it, so that runs appending at once
// leave every line whole. A half line that a writer killed in an earlier
// version, or a crash, left at the end is cut off first; a whole line
// without its line end is ended. A failed write is cut off again.
bool append(const char *path, Writer write, const report::Report &report, const LogWait &wait,
            Reason &reason);

// The bytes after the log's last line end, fed in pieces: whether they are
// a part of a JSON object that never closed, a half line. Anything else (a
// whole object, text of another kind) is left and ended.
struct Tail {
    int depth = 0;
    bool started = false;  // a '{' came first
    bool closed = false;   // and its '}'
    bool other = false;    // something else came first
    bool inString = false;
    bool escaped = false;
};
void scanTail(Tail &tail, const char *bytes, std::size_t count);
bool halfLine(const Tail &tail);

// Writes `write`'s form of `report` whole to a new file in `folder`, named
// `stem` then `extension` ("SN-0042_20261220T120501Z", ".json"), and never
// over a file that is there: a name already taken, in any case of its
// letters, gets "-2", "-3", ... after the stem. `suffix` is the first number
// tried (1: none) and, once written, the one used; `path` the file's path.
bool createNew(const char *folder, const char *stem, const char *extension, Writer write,
               const report::Report &report, int &suffix, std::array<char, report::kMaxPath> &path,
               Reason &reason);

// Whether files can be created in `folder`, found by making one of the
// new files' pattern there and removing it: false, with why, for a folder
// that is not there, a file in its place or one that takes no new file.
bool canCreateIn(const char *folder, Reason &reason);

// Whether two paths name one file, as the system would open them, whether
// it is there yet or not.
bool sameFile(const char *first, const char *second);

}  // namespace report_file

#endif  // BOARD_CHECK_REPORT_FILE_H
