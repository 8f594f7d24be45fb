// The fixed sets of readings the digital diagnosis is timed over, the same
// for board_check_bench and diagnosis_times: read from the simulated board
// (linked in), or made up.
#ifndef BENCH_READING_SETS_H
#define BENCH_READING_SETS_H

#include <vector>

#include "diagnosis.h"

namespace reading_sets {

// What the digital check read.
struct Read {
    digital::Readings aToB{};
    digital::Readings bToA{};
    digital::Idle idle{};
};

// Every single fault of the simulated board, under both pulls (288).
std::vector<Read> singleReadings();

// Every single fault and every pair of them that the simulated board
// accepts, under both pulls (20,480).
std::vector<Read> pairReadings();

// A fixed sample of 300 sets of three faults, under both pulls (600).
std::vector<Read> threeReadings();

// 2,000 readings of random bytes, which nothing fits.
std::vector<Read> randomReadings();

// 765 readings one good cable away from several lines reading alike, one
// way or both: many shorts to try.
std::vector<Read> alikeReadings();

// Sets a setting of the simulated board, or with nullptr removes it
// (reading_sets_posix.cpp, reading_sets_win32.cpp).
void setSimSetting(const char *name, const char *value);

}  // namespace reading_sets

#endif
