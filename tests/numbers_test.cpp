// The one reader of typed numbers, called directly, natively and under Wine:
// a port's value by the shared table, and decimal numbers at their limits.
#include <gtest/gtest.h>

#include <cstring>

#include "number_cases.h"
#include "numbers.h"

namespace {

using numbers::Forms;
using numbers::Read;

// Folds the outcome and the number into one int that compares directly with the tables: the number
// itself when Ok, otherwise a negative code. The two cannot collide while largest fits in an int,
// as it does in each call here. The starting 12345 shows whether a refused read wrote to value.
int readAs(const char *text, Forms forms, unsigned long largest) {
    unsigned long value = 12345;
    const Read read = numbers::readNumber(text, std::strlen(text), forms, largest, value);
    if (read != Read::Ok) {
        EXPECT_EQ(value, 12345U) << "a refused number sets nothing";
    }
    return read == Read::Ok         ? static_cast<int>(value)
           : read == Read::TooLarge ? kNumberTooLarge
                                    : kBadNumber;
}

TEST(Numbers, APortsValueIsDecimalOrTwoHexDigits) {
    for (const NumberCase &c : kPortValueCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readAs(c.text, Forms::DecimalOrHex, 255), c.value);
    }
}

TEST(Numbers, ADecimalOnlyNumberTakesNoHex) {
    for (const NumberCase &c : kPortValueCases) {
        SCOPED_TRACE(c.text);
        // The second character is looked at only when the first is '0', so the empty text is not
        // read past its end. A hex row such as 0xA5, 165 in the table, must now be refused as bad;
        // the other rows keep their value.
        const bool hex = c.text[0] == '0' && c.text[1] == 'x';
        EXPECT_EQ(readAs(c.text, Forms::Decimal, 255), hex ? kBadNumber : c.value);
    }
}

struct LimitCase {
    const char *text;
    unsigned long largest;
    int value;
};

// Rows sit on a limit and just past it: 1000 passes with largest 1000, 1001 does not. The limit
// binds hex too, as 0x10 is 16 and exceeds 15.
const LimitCase kLimits[] = {
    {"0", 0, 0},
    {"1", 0, kNumberTooLarge},
    {"9", 8, kNumberTooLarge},
    {"1000", 1000, 1000},
    {"1001", 1000, kNumberTooLarge},
    {"2147483647", 2147483647UL, 2147483647},
    {"2147483648", 2147483647UL, kNumberTooLarge},
    {"21474836470", 2147483647UL, kNumberTooLarge},
    {"4294967295", 2147483647UL, kNumberTooLarge},
    {"0x10", 0x0F, kNumberTooLarge},
};

TEST(Numbers, ANumberOfTheRightFormIsTooLargePastItsLargest) {
    for (const LimitCase &c : kLimits) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readAs(c.text, Forms::DecimalOrHex, c.largest), c.value);
    }
}

// The length decides where the number ends, not the terminator: 90s with length 2 gives 90, and
// length 0 is bad although a digit stands there.
TEST(Numbers, OnlyTheGivenLengthIsRead) {
    unsigned long value = 0;
    EXPECT_EQ(numbers::readNumber("90s", 2, Forms::Decimal, 100, value), Read::Ok);
    EXPECT_EQ(value, 90U);
    EXPECT_EQ(numbers::readNumber("0x08,", 4, Forms::DecimalOrHex, 255, value), Read::Ok);
    EXPECT_EQ(value, 8U);
    EXPECT_EQ(numbers::readNumber("5", 0, Forms::Decimal, 100, value), Read::Bad);
}

}  // namespace
