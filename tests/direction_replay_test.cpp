// The direction replay that the whole-program tests rely on: it must flag a
// port made an output while the other is, or may be, one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "direction_replay.h"

namespace {

// One run of the replay: log and refused go to bothOutputs, and the sentence it returns must equal
// found in full, call text included.
struct ReplayCase {
    const char *name;
    std::vector<std::string> log;
    // Counts from 1, as the replay numbers its calls; 0 matches no call, so each direction set in
    // the log takes effect.
    long refused;
    const char *found;  // "" when the replay must find nothing
};

// A refused call keeps the port's earlier state: with call 3 refused, A stays the output that call
// 2 made it, so call 4 reports "is one". A port never set successfully reports "may be one"
// instead.
const ReplayCase kReplayCases[] = {
    {"no calls", {}, 0, ""},
    {"inputs first, then one output",
     {"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2", "cbDOut 0 10 5", "cbDConfigPort 0 10 1"},
     0,
     ""},
    {"the turn: A in, then B out",
     {"cbDConfigPort 0 11 2", "cbDConfigPort 0 10 1", "cbDConfigPort 0 10 2",
      "cbDConfigPort 0 11 1"},
     0,
     ""},
    {"an output before the other port was set",
     {"cbDConfigPort 0 10 1", "cbDConfigPort 0 11 2"},
     0,
     "call 1 (cbDConfigPort 0 10 1) makes A an output while B may be one"},
    {"A refused its input, then B out",
     {"cbDConfigPort 0 11 2", "cbDConfigPort 0 10 1", "cbDConfigPort 0 10 2",
      "cbDConfigPort 0 11 1"},
     3,
     "call 4 (cbDConfigPort 0 11 1) makes B an output while A is one"},
    {"refused safe start leaves B unknown",
     {"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2", "cbDConfigPort 0 10 1"},
     2,
     "call 3 (cbDConfigPort 0 10 1) makes A an output while B may be one"},
    {"a refused output changes nothing",
     {"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2", "cbDConfigPort 0 10 1",
      "cbDConfigPort 0 11 1"},
     3,
     ""},
    {"an unknown port",
     {"cbDConfigPort 0 12 2"},
     0,
     "call 1 (cbDConfigPort 0 12 2) is not a port direction this replay knows"},
};

TEST(DirectionReplay, FindsTheFirstOutputWhileTheOtherPortMayDrive) {
    for (const ReplayCase &c : kReplayCases) {
        // Names the case in a failure message, since all cases share one assertion.
        SCOPED_TRACE(c.name);
        // Compares text, not pointers, as the left side is a std::string; a mismatch lets later
        // cases run.
        EXPECT_EQ(replay::bothOutputs(c.log, c.refused), c.found);
    }
}

}  // namespace
