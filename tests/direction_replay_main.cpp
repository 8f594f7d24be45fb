// The direction replay as a program, for the shell tests that run a Windows
// build under Wine:
//   direction_replay LOG REFUSED [LOG REFUSED ...]
// REFUSED is the number of the call the library refused in that run (0 for
// none). Prints one line for each run whose log shows a port made an output
// while the other may be one, and exits 1 if there was any, 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "direction_replay.h"

int main(int argc, char **argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fputs("usage: direction_replay LOG REFUSED [LOG REFUSED ...]\n", stderr);
        return 2;
    }
    int status = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::ifstream in(argv[i]);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            return 2;
        }
        std::vector<std::string> log;
        for (std::string line; std::getline(in, line);) {
            log.push_back(line);
        }
        char *end = nullptr;
        const long refused = std::strtol(argv[i + 1], &end, 10);
        if (*end != '\0' || end == argv[i + 1]) {
            std::fprintf(stderr, "%s: not a call number\n", argv[i + 1]);
            return 2;
        }
        const std::string found = replay::bothOutputs(log, refused);
        if (!found.empty()) {
            std::printf("%s: %s\n", argv[i], found.c_str());
            status = 1;
        }
    }
    return status;
}
