// Report files: each written whole or not at all, and a log that runs add
// one line to. One implementation for POSIX and one for Windows, chosen by
// the build. Paths are UTF-8.
#ifndef BOARD_CHECK_REPORT_FILE_H
#define BOARD_CHECK_REPORT_FILE_H

#include <array>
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

// Adds `write`'s form, one line, to the end of `path` (created if need
// be) while holding a lock on it, so that runs appending at once leave
// every line whole. A failed write is cut off again.
bool append(const char *path, Writer write, const report::Report &report, Reason &reason);

// Whether two paths name one file, as the system would open them, whether
// it is there yet or not.
bool sameFile(const char *first, const char *second);

}  // namespace report_file

#endif  // BOARD_CHECK_REPORT_FILE_H
