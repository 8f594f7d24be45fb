// Numbers as they are typed at the bench, read by one rule everywhere:
// board-check's options and hold's values, and the simulated board's
// DIO_SIM_PORTB. Decimal digits with no leading zero (010 could be meant as
// octal), or, where the guides show a value in hex, 0x and exactly two hex
// digits, as 0x08 for a port's eight lines. No sign, no space, nothing more.
#ifndef NUMBERS_H
#define NUMBERS_H

#include <cstddef>

namespace numbers {

enum class Read { Ok, Bad, TooLarge };

enum class Forms { Decimal, DecimalOrHex };

inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads all `length` characters of `text` into `value`. TooLarge: a number
// of the right form beyond `largest`, however many digits it has.
inline Read readNumber(const char *text, std::size_t length, Forms forms, unsigned long largest,
                       unsigned long &value) {
    if (forms == Forms::DecimalOrHex && length >= 2 && text[0] == '0' && text[1] == 'x') {
        const int high = length == 4 ? hexDigit(text[2]) : -1;
        const int low = length == 4 ? hexDigit(text[3]) : -1;
        if (high < 0 || low < 0) {
            return Read::Bad;
        }
        const auto number = static_cast<unsigned long>(high * 16 + low);
        if (number > largest) {
            return Read::TooLarge;
        }
        value = number;
        return Read::Ok;
    }
    if (length == 0 || (text[0] == '0' && length > 1)) {
        return Read::Bad;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return Read::Bad;
        }
    }
    unsigned long number = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto digit = static_cast<unsigned long>(text[i] - '0');
        if (digit > largest || number > (largest - digit) / 10) {
            return Read::TooLarge;
        }
        number = number * 10 + digit;
    }
    value = number;
    return Read::Ok;
}

}  // namespace numbers

#endif  // NUMBERS_H
