// Tables of values shared by the layer's tests.
#ifndef VALUE_CASES_H
#define VALUE_CASES_H

#include <cstdint>

// Values as a caller gives them, and the 16 bits that must reach the library.
struct NarrowingCase {
    const char *name;
    unsigned int given;
    std::uint32_t passed;
};

inline const NarrowingCase kNarrowingCases[] = {
    {"0x00", 0x00, 0x00},
    {"all eight lines high", 255, 255},
    {"0x55", 0x55, 0x55},
    {"0xAA", 0xAA, 0xAA},
    {"largest 16-bit value", 0xFFFF, 0xFFFF},
    {"bit 16 dropped", 0x1FFFF, 0xFFFF},
    {"only bit 16", 0x10000, 0x0000},
    {"high bits dropped", 0x12345678, 0x5678},
    {"all 32 bits", 0xFFFFFFFF, 0xFFFF},
};

// Statuses a library may return, failing ones among them.
inline const int kStatuses[] = {0, 1, 11, 1002, -1, 0x7FFFFFFF};

#endif  // VALUE_CASES_H
