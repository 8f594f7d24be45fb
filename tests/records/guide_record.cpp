// Writes the hand-built guide report of guide_fixture.h as a record, for
// the record tests' consumers: guide_record junit|html PATH [contradicted].
#include <cstdio>
#include <cstring>

#include "guide_fixture.h"
#include "report_writers.h"

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "contradicted") != 0)) {
        static_cast<void>(
            std::fputs("usage: guide_record junit|html PATH [contradicted]\n", stderr));
        return 2;
    }
    const bool junit = std::strcmp(argv[1], "junit") == 0;
    if (!junit && std::strcmp(argv[1], "html") != 0) {
        static_cast<void>(std::fputs("guide_record: the form is junit or html\n", stderr));
        return 2;
    }
    std::FILE *out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    (junit ? report::writeJunit : report::writeHtml)(out, guideReport(argc == 4));
    return std::fclose(out) == 0 ? 0 : 1;
}
