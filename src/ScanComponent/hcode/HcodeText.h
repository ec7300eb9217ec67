#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::hcode {

// The five text modes: 3 bits mode, 4 bits count width w, the character count in w bits,
// then the characters.
enum class TextMode { Digits = 0, Set45 = 1, Set64 = 2, Ascii7 = 3, Bytes = 4 };

// The 45- and 64-character tables.
std::string_view charset45();
std::string_view charset64();

// Bits in most-significant-first order, one byte (0 or 1) per bit.
using Bits = std::vector<uint8_t>;

// The bits of a text in a given mode, or nothing when the text cannot be written in it.
std::optional<Bits> encodeText(std::string_view text, TextMode mode);
// The mode that writes the text in the fewest bits, with those bits.
std::pair<TextMode, Bits> encodeTextBest(std::string_view text);

// Reads a text from a bit stream. Nothing when the stream ends before the text does, a
// group value is out of range, the mode has no text (5 to 7), or the text would not fit
// in maxLength bytes.
std::optional<std::string> decodeText(const Bits& bits, size_t maxLength);

} // namespace morvane::hcode
