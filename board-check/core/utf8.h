// UTF-8 as board-check reads labels and paths: which bytes start a valid
// sequence, for the command line's labels and every form's escaping.
#ifndef BOARD_CHECK_UTF8_H
#define BOARD_CHECK_UTF8_H

#include <cstddef>

namespace utf8 {

inline bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// The length of the valid UTF-8 sequence at text[0], or 0 when there is
// none: no overlong forms, no surrogates, nothing beyond U+10FFFF.
inline std::size_t sequenceLength(const unsigned char *text, std::size_t left) {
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

}  // namespace utf8

#endif  // BOARD_CHECK_UTF8_H
