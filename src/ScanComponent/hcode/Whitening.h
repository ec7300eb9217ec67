#pragma once
#include <cstdint>
#include <span>

namespace morvane::hcode {

// The codeword whitening tables, one per symbol size (63, 127 and 255 entries). Codeword i
// of a block is XORed with entry i before error correction, so that empty or repetitive
// data still prints as an even mix of set and clear modules.
//
// The values are fixed forever: every printed code depends on them. They were generated
// once by whiteningRule() below and are kept as constants; a test checks the two agree.
std::span<const uint8_t> whiteningTable(int symbolBits);

// The rule that produced the tables: the classic linear congruential generator
// state = state * 1103515245 + 12345 (mod 2^32), seeded with 0x4830 + symbolBits; entry i
// is bits 16 and up of the (i + 1)-th state, masked to the symbol size.
uint8_t whiteningRule(int symbolBits, int index);

} // namespace morvane::hcode
