// What the live screens of watch and hold show, as text: pure code, so a
// test can read it whole.
#ifndef BOARD_CHECK_WATCH_SCREEN_H
#define BOARD_CHECK_WATCH_SCREEN_H

#include <array>
#include <cstdint>

#include "diagnosis.h"

namespace watch_screen {

// Every row is padded to this width, so that a row drawn over a longer one
// leaves nothing of it behind.
constexpr int kWidth = 78;
using Screen = std::array<char, 2048>;

struct Watch {
    int board = 0;
    long cycles = 0;  // cycles made so far
    double seconds = 0.0;
    // What the last cycle read, and in how many cycles each wire has read
    // wrong since the start.
    digital::Readings lastAToB{};
    digital::Readings lastBToA{};
    std::array<long, digital::kWires> cyclesWrong{};
};

// The watch screen; `rows` gets its number of rows.
Screen watch(const Watch &screen, int &rows);

struct Hold {
    int board = 0;
    char driven = 'A';  // the port that drives
    unsigned value = 0;
    bool haveRead = false;
    std::uint8_t read = 0;  // what the other port read last
};

Screen hold(const Hold &screen, int &rows);

// Wire n's state in one cycle: "good", or what it read wrong.
std::array<char, 64> wireState(const digital::Readings &aToB, const digital::Readings &bToA,
                               int wire);

}  // namespace watch_screen

#endif  // BOARD_CHECK_WATCH_SCREEN_H
