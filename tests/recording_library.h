// For tests that run a whole program against the recording driver library
// (tests/fake_library): a folder of the test's own for its call log, the
// environment that puts the library first on the search path, and the log
// read back. FAKE_LIBRARY_DIR names the library's folder.
#ifndef RECORDING_LIBRARY_H
#define RECORDING_LIBRARY_H

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"

// The log's lines, one a call.
inline std::vector<std::string> readLog(const std::string &path) {
    std::vector<std::string> result;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

class RecordingLibraryTest : public ::testing::Test {
protected:
    run::Environment withFake(run::Environment extra = {}) const {
        extra.emplace_back("LD_LIBRARY_PATH", FAKE_LIBRARY_DIR);
        extra.emplace_back("FAKE_CBW32_LOG", logPath);
        return extra;
    }

    run::TempDir work;
    std::string logPath = work.path + "/calls.log";
};

#endif  // RECORDING_LIBRARY_H
