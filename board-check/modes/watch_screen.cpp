/*
 * Formats each screen row by row into a fixed, zeroed buffer and returns it by value, keeping
 * nothing between calls: what is shown comes from the struct passed in. A line is first built in a
 * scratch `row`, then putRow appends it and moves `length` and `rows` on, so the order of the
 * calls is the order on the screen. A wire is judged by turning its bit in each reading into a
 * string of 0s and 1s and comparing that with the string made the same way from the driven
 * patterns.
 */
#include "watch_screen.h"

#include <cstdio>
#include <cstring>

namespace watch_screen {

namespace {

// Wire n's bits over the seven patterns, pattern 0 first, as 0s and 1s.
std::array<char, digital::kPatterns + 1> bits(const digital::Readings &readings, int wire) {
    // One char more than the patterns, zeroed, so the text ends in a NUL for strcmp and %s.
    std::array<char, digital::kPatterns + 1> text{};
    for (std::size_t p = 0; p < readings.size(); ++p) {
        text[p] = ((readings[p] >> static_cast<unsigned>(wire)) & 1U) != 0 ? '1' : '0';
    }
    return text;
}

// Appends one row, padded to kWidth, and counts it.
void putRow(Screen &text, std::size_t &length, int &rows, const char *row) {
    // The precision cuts a longer row as the width pads a shorter one, so a row takes kWidth + 1 =
    // 79 bytes. snprintf returns the length it needed, not what it wrote: a row that does not fit
    // moves neither `length` nor `rows`.
    const int written =
        std::snprintf(&text[length], text.size() - length, "%-*.*s\n", kWidth, kWidth, row);
    if (written > 0 && length + static_cast<std::size_t>(written) < text.size()) {
        length += static_cast<std::size_t>(written);
        ++rows;
    }
}

// Hours, minutes and seconds, the fraction dropped: 3725.9 gives 1:02:05. Zero or less gives
// 0:00:00.
void putElapsed(std::array<char, 48> &out, double seconds) {
    const long whole = seconds > 0.0 ? static_cast<long>(seconds) : 0;
    static_cast<void>(std::snprintf(out.data(), out.size(), "%ld:%02ld:%02ld", whole / 3600,
                                    whole / 60 % 60, whole % 60));
}

}  // namespace

// "Reads low" and "reads high" need both directions to agree; a wire stuck one way only gets the
// full patterns. The seven-digit literals must keep the length of kPatterns, or they never match.
std::array<char, 64> wireState(const digital::Readings &aToB, const digital::Readings &bToA,
                               int wire) {
    const auto expected = bits(digital::kDriven, wire);
    const auto readA = bits(aToB, wire);
    const auto readB = bits(bToA, wire);
    std::array<char, 64> state{};
    if (readA == expected && readB == expected) {
        static_cast<void>(std::snprintf(state.data(), state.size(), "good"));
    } else if (std::strcmp(readA.data(), "0000000") == 0 &&
               std::strcmp(readB.data(), "0000000") == 0) {
        static_cast<void>(std::snprintf(state.data(), state.size(), "WRONG: reads low"));
    } else if (std::strcmp(readA.data(), "1111111") == 0 &&
               std::strcmp(readB.data(), "1111111") == 0) {
        static_cast<void>(std::snprintf(state.data(), state.size(), "WRONG: reads high"));
    } else {
        // 43 characters with seven patterns, which fits the 44-wide column in watch.
        static_cast<void>(std::snprintf(state.data(), state.size(), "WRONG: A>B %s B>A %s, not %s",
                                        readA.data(), readB.data(), expected.data()));
    }
    return state;
}

Screen watch(const Watch &screen, int &rows) {
    Screen text{};
    std::size_t length = 0;
    rows = 0;
    std::array<char, 128> row{};
    static_cast<void>(std::snprintf(row.data(), row.size(),
                                    "board-check watch: board %d; wiggle the cable. "
                                    "q, Enter or Ctrl-C ends it.",
                                    screen.board));
    putRow(text, length, rows, row.data());
    std::array<char, 48> elapsed{};
    putElapsed(elapsed, screen.seconds);
    // No time passed gives a rate of 0 rather than a division by zero; 50 cycles in 20 s give 2.5.
    const double rate =
        screen.seconds > 0.0 ? static_cast<double>(screen.cycles) / screen.seconds : 0.0;
    static_cast<void>(std::snprintf(row.data(), row.size(), "%ld cycles, %.1f a second, %s elapsed",
                                    screen.cycles, rate, elapsed.data()));
    putRow(text, length, rows, row.data());
    putRow(text, length, rows, "");
    putRow(text, length, rows, "wire  last cycle                                   cycles wrong");
    for (int wire = 0; wire < digital::kWires; ++wire) {
        const long wrong = screen.cyclesWrong[static_cast<std::size_t>(wire)];
        // Before the first cycle the readings are only their initial zeros, so a dash stands in
        // for a verdict on them.
        const auto state = screen.cycles > 0 ? wireState(screen.lastAToB, screen.lastBToA, wire)
                                             : std::array<char, 64>{"-"};
        // A wire wrong even once stays marked, whatever the last cycle read.
        static_cast<void>(std::snprintf(row.data(), row.size(), "%c %d   %-44s %ld",
                                        wrong > 0 ? '!' : ' ', wire, state.data(), wrong));
        putRow(text, length, rows, row.data());
    }
    return text;
}

Screen hold(const Hold &screen, int &rows) {
    Screen text{};
    std::size_t length = 0;
    rows = 0;
    // Any `driven` but 'A' counts as B driving.
    const char other = screen.driven == 'A' ? 'B' : 'A';
    std::array<char, 128> row{};
    static_cast<void>(std::snprintf(row.data(), row.size(),
                                    "board-check hold: board %d; q, Enter or Ctrl-C ends it.",
                                    screen.board));
    putRow(text, length, rows, row.data());
    std::array<char, 9> drivenBits{};
    std::array<char, 9> readBits{};
    for (int line = 7; line >= 0; --line) {
        drivenBits[static_cast<std::size_t>(7 - line)] =
            ((screen.value >> static_cast<unsigned>(line)) & 1U) != 0 ? '1' : '0';
        readBits[static_cast<std::size_t>(7 - line)] =
            ((screen.read >> static_cast<unsigned>(line)) & 1U) != 0 ? '1' : '0';
    }
    static_cast<void>(std::snprintf(row.data(), row.size(),
                                    "port %c drives 0x%02X = %3u, lines 7..0 %s", screen.driven,
                                    screen.value, screen.value, drivenBits.data()));
    putRow(text, length, rows, row.data());
    if (screen.haveRead) {
        static_cast<void>(
            std::snprintf(row.data(), row.size(), "port %c reads  0x%02X = %3u, lines 7..0 %s",
                          other, unsigned{screen.read}, unsigned{screen.read}, readBits.data()));
    } else {
        // The row is there before the first read too, so the screen keeps its three rows.
        static_cast<void>(std::snprintf(row.data(), row.size(), "port %c reads  ...", other));
    }
    putRow(text, length, rows, row.data());
    return text;
}

}  // namespace watch_screen
