// What the two report writers share: small writes that check nothing, and
// numbers in mV with a fixed count of decimals that no locale can change.
#ifndef BOARD_CHECK_REPORT_FORMAT_H
#define BOARD_CHECK_REPORT_FORMAT_H

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "command_line.h"
#include "report.h"

namespace report_format {

// A report goes out whole or not at all useful; a failed write is the
// caller's to see with ferror, not each line's.
inline void put(std::FILE *out, const char *text) { static_cast<void>(std::fputs(text, out)); }

inline void putChar(std::FILE *out, char c) { static_cast<void>(std::fputc(c, out)); }

inline void putLong(std::FILE *out, long value) {
    static_cast<void>(std::fprintf(out, "%ld", value));
}

inline void putUnsigned(std::FILE *out, unsigned long value) {
    static_cast<void>(std::fprintf(out, "%lu", value));
}

inline void putHexByte(std::FILE *out, unsigned int value) {
    static_cast<void>(std::fprintf(out, "%02X", value & 0xFFU));
}

// Room for the largest double in full, 309 digits, with its sign, point and
// decimals.
using Fixed = std::array<char, 340>;
constexpr int kMaxDecimals = 6;

// Writes `value` into `text` with `decimals` (0..6) digits after a '.',
// never in exponent form: "-0.290". Minus only when the digits are not all
// zero; with `plus`, '+' otherwise ("+0.15", "+0.00"). Returns false, and
// writes "", for an infinity or NaN.
//
// %.0f prints digits alone, with no decimal point and no grouping, so the
// C locale cannot change it; the point is placed here.
inline bool formatFixed(Fixed &text, double value, int decimals, bool plus) {
    text[0] = '\0';
    if (!std::isfinite(value) || decimals < 0 || decimals > kMaxDecimals) {
        return false;
    }
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10.0;
    }
    const double size = std::fabs(value);
    std::array<char, 330> digits{};
    int count = 0;
    // Judged before multiplying, with room for rounding: on x87 an overflow
    // can hide in a register's wider range.
    if (size < DBL_MAX / scale / 2.0) {
        count = std::snprintf(digits.data(), digits.size(), "%.0f", size * scale);
    } else {
        // Only near the largest doubles: their decimals are zero anyway.
        count = std::snprintf(digits.data(), digits.size(), "%.0f", size);
        for (int i = 0; i < decimals && count > 0 && count + 1 < static_cast<int>(digits.size());
             ++i) {
            digits[static_cast<std::size_t>(count++)] = '0';
        }
    }
    if (count <= 0 || count >= static_cast<int>(digits.size())) {
        return false;
    }
    bool allZero = true;
    for (int i = 0; i < count; ++i) {
        const char digit = digits[static_cast<std::size_t>(i)];
        if (digit < '0' || digit > '9') {
            return false;
        }
        allZero = allZero && digit == '0';
    }
    std::size_t at = 0;
    if (value < 0.0 && !allZero) {
        text[at++] = '-';
    } else if (plus) {
        text[at++] = '+';
    }
    // Zeros in front so that a digit comes before the point: 5 at 2
    // decimals is 0.05.
    const int pad = count <= decimals ? decimals + 1 - count : 0;
    const int total = pad + count;
    for (int i = 0; i < total; ++i) {
        if (i == total - decimals) {
            text[at++] = '.';
        }
        text[at++] = i < pad ? '0' : digits[static_cast<std::size_t>(i - pad)];
    }
    text[at] = '\0';
    return true;
}

inline bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// The length of the valid UTF-8 sequence at text[0], or 0 when there is
// none: no overlong forms, no surrogates, nothing beyond U+10FFFF.
inline std::size_t utf8SequenceLength(const unsigned char *text, std::size_t left) {
    const unsigned char lead = text[0];
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (left < length || text[1] < secondLow || text[1] > secondHigh) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(text[i])) {
            return 0;
        }
    }
    return length;
}

// A check's name as both reports show it: the command line's.
inline const char *checkName(report::Check check) { return command_line::checkName(check); }

}  // namespace report_format

#endif  // BOARD_CHECK_REPORT_FORMAT_H
