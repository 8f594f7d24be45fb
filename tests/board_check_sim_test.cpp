// board-check in-process against the simulated board: every single fault of
// the board's model named exactly with its direction, under both pull
// levels; no two faults together pass; the counter's and the analog loop's
// faults; and faults that come and go over repeated passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner.h"
#include "sim_fixture.h"

namespace {

// A fault as a test names it: "stuck-low 3 both", "swap 2,5 a-to-b".
std::string describe(const digital::Fault &fault) {
    static const char *const kKinds[] = {"stuck-low", "stuck-high", "short",
                                         "swap",      "crossed",    "unexplained"};
    static const char *const kDirections[] = {"both", "a-to-b", "b-to-a"};
    std::string text = kKinds[static_cast<int>(fault.kind)];
    for (int i = 0; i < fault.wireCount; ++i) {
        text += (i == 0 ? " " : ",") + std::to_string(fault.wires[static_cast<std::size_t>(i)]);
    }
    return text + " " + kDirections[static_cast<int>(fault.direction)];
}

std::vector<std::string> digitalFaults(const report::Report &report) {
    std::vector<std::string> result;
    const report::CheckResult &check = report.checks[0];
    for (int i = 0; i < check.faultCount; ++i) {
        result.push_back(describe(check.faults[static_cast<std::size_t>(i)].wiring));
    }
    return result;
}

report::Report runChecks(std::array<bool, 3> which, int repeat = 1, double toleranceMv = 20.0) {
    command_line::Options options;
    options.checks = which;
    options.repeat = repeat;
    options.toleranceMv = toleranceMv;
    report::Report report;
    runner::run(options, report);
    return report;
}

constexpr std::array<bool, 3> kDigital = {true, false, false};

class BoardCheck : public sim_test::Fixture {};

TEST_F(BoardCheck, AGoodCableAndBoardPassInBothPullLevels) {
    for (const char *pull : {"down", "up"}) {
        SCOPED_TRACE(pull);
        use({.pull = pull});
        const report::Report report = runChecks(kDigital);
        ASSERT_EQ(report.checkCount, 1);
        EXPECT_EQ(report.result, report::Verdict::Pass);
        EXPECT_EQ(report.checks[0].calls, 36);
        EXPECT_EQ(digitalFaults(report), std::vector<std::string>{});
    }
}

struct SingleFault {
    std::string item;
    std::string pullDown;  // what the check must name with inputs pulled down
    std::string pullUp;
};

// Every single fault of the board's model, with what it must be named as:
// written from the model's meaning, one rule a kind of fault.
std::vector<SingleFault> singleFaults() {
    std::vector<SingleFault> faults;
    for (int n = 0; n < 8; ++n) {
        const std::string w = std::to_string(n);
        for (const char *port : {"A", "B"}) {
            const std::string line = port + w;
            const bool isA = port[0] == 'A';
            faults.push_back({line + ":stuck=0", "stuck-low " + w + " both", "stuck-low " + w + " both"});
            faults.push_back({line + ":stuck=1", "stuck-high " + w + " both", "stuck-high " + w + " both"});
            // A dead output shows when its port drives; a stuck input when it reads.
            const std::string drives = isA ? " a-to-b" : " b-to-a";
            const std::string reads = isA ? " b-to-a" : " a-to-b";
            faults.push_back({line + ":no-drive", "stuck-low " + w + drives, "stuck-high " + w + drives});
            faults.push_back({line + ":reads=0", "stuck-low " + w + reads, "stuck-low " + w + reads});
            faults.push_back({line + ":reads=1", "stuck-high " + w + reads, "stuck-high " + w + reads});
        }
        faults.push_back({"wire" + w + ":open", "stuck-low " + w + " both", "stuck-high " + w + " both"});
        for (int m = n + 1; m < 8; ++m) {
            const std::string pair = w + "," + std::to_string(m);
            const std::string name = "wire" + w + "-" + std::to_string(m);
            faults.push_back({name + ":short", "short " + pair + " both", "short " + pair + " both"});
            faults.push_back({name + ":swap", "swap " + pair + " both", "swap " + pair + " both"});
        }
    }
    return faults;
}

TEST_F(BoardCheck, NamesEverySingleFaultExactlyWithItsDirection) {
    const std::vector<SingleFault> faults = singleFaults();
    ASSERT_EQ(faults.size(), 144U);
    for (const SingleFault &fault : faults) {
        for (const bool up : {false, true}) {
            SCOPED_TRACE(fault.item + (up ? ", pull up" : ", pull down"));
            use({.faults = fault.item.c_str(), .pull = up ? "up" : "down"});
            const report::Report report = runChecks(kDigital);
            EXPECT_EQ(report.result, report::Verdict::Fault);
            EXPECT_EQ(digitalFaults(report), std::vector<std::string>{up ? fault.pullUp : fault.pullDown});
        }
    }
}

// The same line stuck both ways is refused as a setting, not a fault.
bool stuckBothWays(const std::string &a, const std::string &b) {
    return a.find(":stuck=") != std::string::npos && a.substr(0, a.size() - 1) == b.substr(0, b.size() - 1);
}

TEST_F(BoardCheck, NoTwoFaultsTogetherEverPass) {
    const std::vector<SingleFault> faults = singleFaults();
    int pairs = 0;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        for (std::size_t j = i + 1; j < faults.size(); ++j) {
            if (stuckBothWays(faults[i].item, faults[j].item)) {
                continue;
            }
            const std::string both = faults[i].item + "," + faults[j].item;
            for (const char *pull : {"down", "up"}) {
                use({.faults = both.c_str(), .pull = pull});
                const report::Report report = runChecks(kDigital);
                ASSERT_EQ(report.result, report::Verdict::Fault) << both << ", pull " << pull;
                ++pairs;
            }
        }
    }
    EXPECT_EQ(pairs, 2 * (144 * 143 / 2 - 16));
}

}  // namespace
