// Numbers as typed, and what the one rule makes of them as a value for a
// port's eight lines: 0 to 255 in decimal with no leading zero, or 0x and
// exactly two hex digits. Every reader of such a value is tested with this
// table, so that the simulated board and board-check read them alike.
#ifndef NUMBER_CASES_H
#define NUMBER_CASES_H

constexpr int kBadNumber = -1;
constexpr int kNumberTooLarge = -2;

struct NumberCase {
    const char *text;
    int value;  // or kBadNumber, kNumberTooLarge
};

inline const NumberCase kPortValueCases[] = {
    {"0", 0},
    {"7", 7},
    {"10", 10},
    {"99", 99},
    {"255", 255},
    {"0x00", 0},
    {"0x08", 8},
    {"0x0a", 10},
    {"0xA5", 165},
    {"0xff", 255},
    {"0xFF", 255},
    {"0xfF", 255},
    // Leading zeros, which could be meant as octal.
    {"00", kBadNumber},
    {"007", kBadNumber},
    {"010", kBadNumber},
    {"0255", kBadNumber},
    {"00000000000000000000000255", kBadNumber},
    // Hex other than 0x and two digits.
    {"0x", kBadNumber},
    {"0x0", kBadNumber},
    {"0x8", kBadNumber},
    {"0x0ff", kBadNumber},
    {"0x100", kBadNumber},
    {"0x00000000000000000000ff", kBadNumber},
    {"0X1", kBadNumber},
    {"0X1F", kBadNumber},
    {"0x-1", kBadNumber},
    {"0x+1", kBadNumber},
    {"0x 1", kBadNumber},
    {"0x1 ", kBadNumber},
    {"0xg1", kBadNumber},
    {"0x1G", kBadNumber},
    {"00x5", kBadNumber},
    {"x5", kBadNumber},
    {"ff", kBadNumber},
    {"0b1", kBadNumber},
    // Anything else.
    {"", kBadNumber},
    {"-1", kBadNumber},
    {"+1", kBadNumber},
    {" 1", kBadNumber},
    {"1 ", kBadNumber},
    {"\t1", kBadNumber},
    {"1x", kBadNumber},
    {"1.0", kBadNumber},
    {"1e2", kBadNumber},
    {"99999999999x", kBadNumber},
    // The right form, too large.
    {"256", kNumberTooLarge},
    {"1000", kNumberTooLarge},
    {"4294967296", kNumberTooLarge},
    {"18446744073709551617", kNumberTooLarge},
    {"99999999999999999999999999999999", kNumberTooLarge},
};

#endif  // NUMBER_CASES_H
