// A station's record file, created new beside names that are taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "report.h"
#include "report_file.h"
#include "run_program.h"

namespace {
void writeMark(std::FILE *out, const report::Report &report) {
    static_cast<void>(std::fprintf(out, "record of %s\n", report.serial.data()));
}

std::string contents(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Station, ARecordFileIsCreatedNewNeverOverANameTakenInAnyCase) {
    const run::TempDir folder;
    { std::ofstream(folder.path + "/sn-1_20261220T120501Z.JSON") << "earlier\n"; }
    static report::Report report;
    std::snprintf(report.serial.data(), report.serial.size(), "SN-1");
    int suffix = 1;
    std::array<char, report::kMaxPath> path{};
    report_file::Reason reason{};
    ASSERT_TRUE(report_file::createNew(folder.path.c_str(), "SN-1_20261220T120501Z", ".json",
                                       writeMark, report, suffix, path, reason))
        << reason.data();
    EXPECT_EQ(suffix, 2);
    EXPECT_EQ(std::string(path.data()), folder.path + "/SN-1_20261220T120501Z-2.json");
    EXPECT_EQ(contents(path.data()), "record of SN-1\n");
    EXPECT_EQ(contents(folder.path + "/sn-1_20261220T120501Z.JSON"), "earlier\n");

    // The next form of the same unit starts at that suffix.
    ASSERT_TRUE(report_file::createNew(folder.path.c_str(), "SN-1_20261220T120501Z", ".xml",
                                       writeMark, report, suffix, path, reason));
    EXPECT_EQ(std::string(path.data()), folder.path + "/SN-1_20261220T120501Z-2.xml");

    // A folder that is not there is a failure with the system's words, and
    // leaves nothing behind.
    suffix = 1;
    EXPECT_FALSE(report_file::createNew((folder.path + "/none").c_str(), "SN-1", ".json", writeMark,
                                        report, suffix, path, reason));
    EXPECT_STRNE(reason.data(), "");
}

}  // namespace
