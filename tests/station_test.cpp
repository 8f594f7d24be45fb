// The station's own pieces: the names of a unit's record files, its tally
// and its retest question.
#include <gtest/gtest.h>

#include <string>

#include "report.h"
#include "station.h"

namespace {

// 2026-12-20T12:05:01Z, in ms since 1970.
constexpr std::int64_t kNoonMs = 1797768301000;

TEST(Station, ARecordIsNamedFromTheSerialsCarriableBytesAndTheStart) {
    const struct {
        const char *serial;
        const char *stem;
    } cases[] = {
        {"SN-0042", "SN-0042_20261220T120501Z"},
        {"lot.7_a", "lot.7_a_20261220T120501Z"},
        // No separator, no drive, no hidden file, nothing a file name on
        // Windows refuses.
        {"../etc/passwd", "_._etc_passwd_20261220T120501Z"},
        {"a\\b:c*d?e\"f<g>h|i j", "a_b_c_d_e_f_g_h_i_j_20261220T120501Z"},
        {".x", "_x_20261220T120501Z"},
        // UTF-8 beyond ASCII is carried as it is.
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9_20261220T120501Z"},
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(station::recordStem(c.serial, kNoonMs).data(), c.stem) << c.serial;
    }
}

TEST(Station, ALongSerialIsCutBetweenLettersSoTheNameFitsAFolderEntry) {
    std::string serial;
    for (int i = 0; i < 64; ++i) {
        serial += "\xF0\x9F\x98\x80";  // 4 bytes each
    }
    const std::string stem = station::recordStem(serial.c_str(), kNoonMs).data();
    // 128 bytes of the serial: 32 whole letters.
    EXPECT_EQ(stem, serial.substr(0, 128) + "_20261220T120501Z");
}

TEST(Station, TheTallyCountsUnitsByTheirLastAndFirstResults) {
    station::Session session;
    EXPECT_STREQ(station::tally(session).data(),
                 "0 units: 0 passed, 0 failed; yield 0.0%, first-pass yield 0.0%");
    session["SN-1"] = {.firstPassed = true, .lastPassed = true};
    EXPECT_STREQ(station::tally(session).data(),
                 "1 unit: 1 passed, 0 failed; yield 100.0%, first-pass yield 100.0%");
    // Failed first, passed on its retest; and one that failed.
    session["SN-2"] = {.firstPassed = false, .lastPassed = true};
    session["SN-3"] = {.firstPassed = false, .lastPassed = false};
    EXPECT_STREQ(station::tally(session).data(),
                 "3 units: 2 passed, 1 failed; yield 66.7%, first-pass yield 33.3%");
}

TEST(Station, TheRetestQuestionGivesTheDayOnlyWhenItWasNotToday) {
    station::Earlier earlier{.records = 1,
                             .lastStartedMs = kNoonMs,
                             .last = report::Verdict::Fault,
                             .firstPassed = false};
    EXPECT_STREQ(station::retestQuestion("SN-0042", earlier, kNoonMs + 3600000).data(),
                 "SN-0042 was tested at 12:05 (FAULT); test it again? [y/n] ");
    earlier.last = report::Verdict::Pass;
    EXPECT_STREQ(station::retestQuestion("SN-0042", earlier, kNoonMs + 86400000).data(),
                 "SN-0042 was tested at 2026-12-20 12:05 (PASS); test it again? [y/n] ");
}

}  // namespace
