// Bit n of a mask, written once: the mask of it alone, and whether a mask
// has it. Wires, lines, patterns and causes are all such masks.
#ifndef BOARD_CHECK_BITS_H
#define BOARD_CHECK_BITS_H

namespace bits {

// The mask of bit `n` alone.
template <typename Index>
constexpr unsigned bit(Index n) {
    return 1U << static_cast<unsigned>(n);
}

// Whether `mask` has bit `n`.
template <typename Index>
constexpr bool has(unsigned mask, Index n) {
    return ((mask >> static_cast<unsigned>(n)) & 1U) != 0;
}

}  // namespace bits

#endif  // BOARD_CHECK_BITS_H
