// Dates and times as the records write them, UTC: a day "2026-12-20" and a
// start "2026-12-20T12:05:58Z". Read by summary and by the command line
// that gives it --since and --until.
#ifndef BOARD_CHECK_DATES_H
#define BOARD_CHECK_DATES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dates {

// Exactly `count` digits at `text[at]`, as a number.
inline bool digits(std::string_view text, std::size_t at, std::size_t count, int &value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
inline std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

inline bool leapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// "2026-12-20" as days since 1970-01-01; false when it is not that form or
// no real date.
inline bool parseDay(std::string_view text, std::int64_t &days) {
    constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 0;
    int month = 0;
    int day = 0;
    if (text.size() != 10 || !digits(text, 0, 4, year) || text[4] != '-' ||
        !digits(text, 5, 2, month) || text[7] != '-' || !digits(text, 8, 2, day) || month < 1 ||
        month > 12 || day < 1 ||
        day > kMonthDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0)) {
        return false;
    }
    days = daysFromCivil(year, month, day);
    return true;
}

// "2026-12-20T12:05:58Z" as seconds since 1970; false when it is not that
// form or no real time.
inline bool parseStarted(std::string_view text, std::int64_t &seconds) {
    std::int64_t days = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (text.size() != 20 || !parseDay(text.substr(0, 10), days) || text[10] != 'T' ||
        !digits(text, 11, 2, hour) || text[13] != ':' || !digits(text, 14, 2, minute) ||
        text[16] != ':' || !digits(text, 17, 2, second) || text[19] != 'Z' || hour > 23 ||
        minute > 59 || second > 60) {
        return false;
    }
    seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// --since: a day's first second, or the time given; --until: a day's last
// second, or the time given.
inline bool parseSince(std::string_view text, std::int64_t &seconds) {
    std::int64_t days = 0;
    if (parseDay(text, days)) {
        seconds = days * 86400;
        return true;
    }
    return parseStarted(text, seconds);
}

inline bool parseUntil(std::string_view text, std::int64_t &seconds) {
    std::int64_t days = 0;
    if (parseDay(text, days)) {
        seconds = days * 86400 + 86399;
        return true;
    }
    return parseStarted(text, seconds);
}

}  // namespace dates

#endif  // BOARD_CHECK_DATES_H
