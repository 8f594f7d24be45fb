/*
 * Adds up the named logs into one tally and puts out its figures. The options become the tally's
 * settings first, since reading works on the same tally; then each file is streamed into it in
 * turn, and the total is printed as JSON or text. The HTML page, when asked for, is written last
 * from that tally. A file that fails is reported on stderr and makes the exit status 1, but the
 * others are still read and the figures still printed.
 */
#include "summary_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "report_format.h"
#include "summary.h"

namespace modes {

namespace {

// No name, or one that matches no choice, gives None. The null test must stay ahead of strcmp.
summary::By byOf(const char *name) {
    constexpr summary::By kChoices[] = {summary::By::Station, summary::By::Operator,
                                        summary::By::Day, summary::By::Check};
    for (const summary::By by : kChoices) {
        if (name != nullptr && std::strcmp(name, summary::byName(by)) == 0) {
            return by;
        }
    }
    return summary::By::None;
}

void sayFile(const char *what, const char *path, const char *why) {
    static_cast<void>(std::fprintf(stderr, "board-check: could not %s ", what));
    report_format::putShown(stderr, path, std::strlen(path));
    static_cast<void>(std::fprintf(stderr, ": %s\n", why));
}

// The page writer hands back the pointer that runSummary gave it, so `tally` must point to a
// summary::Tally.
void writeHtml(std::FILE *out, void *tally) {
    summary::writeHtml(out, *static_cast<summary::Tally *>(tally));
}

}  // namespace

int runSummary(const command_line::Options &options, report::Report & /*report*/,
               const Program &program) {
    auto tally = std::make_unique<summary::Tally>();
    summary::Settings &settings = tally->settings;
    settings.by = byOf(options.by);
    // The command line took only dates that read.
    settings.hasSince =
        options.since != nullptr && summary::parseSince(options.since, settings.since);
    settings.hasUntil =
        options.until != nullptr && summary::parseUntil(options.until, settings.until);
    settings.days = options.htmlFile != nullptr;
    int status = 0;
    for (const char *path : options.files) {
        // Taken before the path is added, so it is the new entry's place: 0 for the first file. A
        // file that cannot be opened keeps its entry, and later indexes still match.
        const int index = static_cast<int>(tally->files.size());
        tally->files.emplace_back(path);
        // Cleared so that an old error is not given as this file's reason; if the open or the read
        // fails without setting errno, ENOENT or EIO stands in.
        errno = 0;
        std::FILE *in = program.openToRead(path);
        if (in == nullptr) {
            sayFile("read", path, std::strerror(errno != 0 ? errno : ENOENT));
            status = 1;
            continue;
        }
        if (!summary::readStream(*tally, in, index)) {
            sayFile("read", path, std::strerror(errno != 0 ? errno : EIO));
            status = 1;
        }
        static_cast<void>(std::fclose(in));
    }
    if (options.json) {
        summary::writeJson(stdout, *tally);
    } else {
        summary::writeText(stdout, *tally);
    }
    if (!wroteStandardOutput("the summary")) {
        status = 1;
    }
    std::array<char, 160> reason{};
    if (options.htmlFile != nullptr &&
        !program.writePage(options.htmlFile, writeHtml, tally.get(), reason)) {
        sayFile("write the HTML summary to", options.htmlFile, reason.data());
        status = 1;
    }
    return status;
}

}  // namespace modes
