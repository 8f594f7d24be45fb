// Shared by the layer's sources; not installed.
#ifndef DRV1208DO_LOW16_H
#define DRV1208DO_LOW16_H

#include <cstdint>

// The library takes port and analog values 16 bits wide; callers may hold wider ones.
inline std::uint16_t low16(unsigned int value) {
    return static_cast<std::uint16_t>(value & 0xFFFFU);
}

#endif  // DRV1208DO_LOW16_H
