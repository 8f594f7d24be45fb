// What every form of the report shares (text, JSON, JUnit, HTML): small
// writes that check nothing, to a file or a bounded Text; numbers with a
// fixed count of decimals that no locale can change; times in UTC.
#ifndef BOARD_CHECK_REPORT_FORMAT_H
#define BOARD_CHECK_REPORT_FORMAT_H

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "names.h"
#include "report.h"
#include "utf8.h"

namespace report_format {

// Text that a record form escapes before it writes it: bounded, cut rather
// than overrun when full.
struct Text {
    std::array<char, 8192> bytes{};
    std::size_t length = 0;
};

// Where a writer's text goes: a file, or a Text.
struct Out {
    // NOLINTNEXTLINE(google-explicit-constructor): every writer takes a file
    Out(std::FILE *to) : file(to) {}
    // NOLINTNEXTLINE(google-explicit-constructor)
    Out(Text &to) : text(&to) {}
    std::FILE *file = nullptr;
    Text *text = nullptr;
};

// A report goes out whole or not at all useful; a failed write is the
// caller's to see with ferror, not each line's.
inline void putRaw(Out out, const char *bytes, std::size_t count) {
    if (out.file != nullptr) {
        static_cast<void>(std::fwrite(bytes, 1, count, out.file));
        return;
    }
    Text &text = *out.text;
    for (std::size_t i = 0; i < count && text.length + 1 < text.bytes.size(); ++i) {
        text.bytes[text.length++] = bytes[i];
    }
    text.bytes[text.length] = '\0';
}

inline void put(Out out, const char *text) { putRaw(out, text, std::strlen(text)); }

inline void putChar(Out out, char c) { putRaw(out, &c, 1); }

inline void putLong(Out out, long value) {
    std::array<char, 24> text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), "%ld", value));
    put(out, text.data());
}

inline void putUnsigned(Out out, unsigned long value) {
    std::array<char, 24> text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), "%lu", value));
    put(out, text.data());
}

inline void putHexByte(Out out, unsigned int value) {
    std::array<char, 4> text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), "%02X", value & 0xFFU));
    put(out, text.data());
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
// std::to_chars rounds the exact value, the same with every compiler and C
// library, and no locale changes its point.
inline bool formatFixed(Fixed &text, double value, int decimals, bool plus) {
    text[0] = '\0';
    if (!std::isfinite(value) || decimals < 0 || decimals > kMaxDecimals) {
        return false;
    }
    Fixed digits{};
    const std::to_chars_result written =
        std::to_chars(digits.data(), digits.data() + digits.size() - 1, std::fabs(value),
                      std::chars_format::fixed, decimals);
    if (written.ec != std::errc{}) {
        return false;
    }
    *written.ptr = '\0';
    bool allZero = true;
    for (const char *c = digits.data(); *c != '\0'; ++c) {
        allZero = allZero && (*c == '0' || *c == '.');
    }
    std::size_t at = 0;
    if (value < 0.0 && !allZero) {
        text[at++] = '-';
    } else if (plus) {
        text[at++] = '+';
    }
    const auto length = static_cast<std::size_t>(written.ptr - digits.data());
    if (at + length >= text.size()) {
        return false;
    }
    std::memcpy(&text[at], digits.data(), length + 1);
    return true;
}

// A path or label as one clean line shows it: control characters (C0, DEL
// and C1) would move the cursor or end the line, and bytes that are no UTF-8
// could start one, so those are written as \xNN and the rest as it is.
inline void putShown(Out out, const char *text, std::size_t length) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    for (std::size_t i = 0; i < length;) {
        const std::size_t sequence = utf8::sequenceLength(&bytes[i], length - i);
        // C1 controls are U+0080 to U+009F: 0xC2 then 0x80 to 0x9F.
        const bool control = sequence == 1
                                 ? bytes[i] < 0x20 || bytes[i] == 0x7F
                                 : sequence == 2 && bytes[i] == 0xC2 && bytes[i + 1] < 0xA0;
        if (sequence == 0 || control) {
            const std::size_t shown = sequence == 0 ? 1 : sequence;
            for (std::size_t k = 0; k < shown; ++k) {
                put(out, "\\x");
                putHexByte(out, bytes[i + k]);
            }
            i += shown;
        } else {
            putRaw(out, &text[i], sequence);
            i += sequence;
        }
    }
}

// Days since 1970-01-01 as a civil date (proleptic Gregorian).
inline void civilFromDays(std::int64_t days, std::int64_t &year, int &month, int &day) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;  // March is 0
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// "2026-12-20T11:41:27Z": ms since 1970 UTC, to the second, in ISO 8601;
// without the Z when `zone` is false, as JUnit's schema wants it.
using Utc = std::array<char, 40>;
inline Utc formatUtc(std::int64_t ms, bool zone) {
    constexpr std::int64_t kMsPerDay = 86400000;
    std::int64_t days = ms / kMsPerDay;
    std::int64_t inDay = ms % kMsPerDay;
    if (inDay < 0) {
        inDay += kMsPerDay;
        --days;
    }
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, year, month, day);
    const std::int64_t seconds = inDay / 1000;
    Utc text{};
    static_cast<void>(std::snprintf(
        text.data(), text.size(), "%04lld-%02d-%02dT%02d:%02d:%02d%s", static_cast<long long>(year),
        month, day, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
        static_cast<int>(seconds % 60), zone ? "Z" : ""));
    return text;
}

// Seconds to the microsecond, "0.036512", for a program; milliseconds with
// one decimal, "36.5", for a person.
inline void putSeconds(Out out, std::int64_t us) {
    Fixed text{};
    put(out, formatFixed(text, static_cast<double>(us) / 1e6, 6, false) ? text.data() : "0");
}

inline void putMilliseconds(Out out, std::int64_t us) {
    Fixed text{};
    put(out, formatFixed(text, static_cast<double>(us) / 1e3, 1, false) ? text.data() : "0");
}

}  // namespace report_format

#endif  // BOARD_CHECK_REPORT_FORMAT_H
