/*
 * Packs text into bit streams under five modes and reads it back. put appends values most
 * significant bit first, and BitReader takes them back in the same order without running past the
 * end. encodeTextBest runs encodeText once per mode and keeps the shortest stream.
 */
#include "ScanComponent/hcode/HcodeText.h"

#include <cstdio>

namespace morvane::hcode {
namespace {

constexpr std::string_view kSet45 = "abcdefghijklmnopqrstuvwxyz0123456789 $%*+-./:";
constexpr std::string_view kSet64 = "abcdefghijklmnopqrstuvwxyz0123456789 !@$%&*()_+|-=\\{}[]:;\"<>,./?";
static_assert(kSet45.size() == 45);
static_assert(kSet64.size() == 64);

void put(Bits& bits, uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i)
        bits.push_back(static_cast<uint8_t>((value >> i) & 1));
}

class BitReader {
public:
    explicit BitReader(const Bits& bits) : bits_(bits) {}
    // A read that would pass the end returns nothing and leaves the position unchanged.
    std::optional<uint32_t> read(int width) {
        if (width < 0 || pos_ + static_cast<size_t>(width) > bits_.size())
            return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 1) | (bits_[pos_++] & 1);
        return v;
    }

private:
    const Bits& bits_;
    size_t pos_ = 0;
};

// Gives the bits needed to write count, never fewer than 1: 0 and 1 give 1, 5 gives 3, 8 gives 4.
int bitWidth(size_t count) {
    int w = 1;
    while ((count >> w) != 0)
        ++w;
    return w;
}

} // namespace

std::string_view charset45() {
    return kSet45;
}
std::string_view charset64() {
    return kSet64;
}

std::optional<Bits> encodeText(std::string_view text, TextMode mode) {
    const int countWidth = bitWidth(text.size());
    // The width must fit its 4-bit field, so texts of 32768 or more characters are refused.
    if (countWidth > 15)
        return std::nullopt;
    Bits bits;
    put(bits, static_cast<uint32_t>(mode), 3);
    put(bits, static_cast<uint32_t>(countWidth), 4);
    put(bits, static_cast<uint32_t>(text.size()), countWidth);
    switch (mode) {
    case TextMode::Digits: {
        for (char ch : text)
            if (ch < '0' || ch > '9')
                return std::nullopt;
        size_t i = 0;
        // Three digits fit in 10 bits, a leftover pair in 7 and a single digit in 4. Example
        // "12345": a 3 + 4 + 3 bit header, then 123 and 45, for 27 bits in all.
        for (; i + 3 <= text.size(); i += 3)
            put(bits, (text[i] - '0') * 100 + (text[i + 1] - '0') * 10 + (text[i + 2] - '0'), 10);
        if (text.size() - i == 1)
            put(bits, text[i] - '0', 4);
        else if (text.size() - i == 2)
            put(bits, (text[i] - '0') * 10 + (text[i + 1] - '0'), 7);
        break;
    }
    case TextMode::Set45: {
        std::vector<uint32_t> idx;
        for (char ch : text) {
            auto p = kSet45.find(ch);
            if (p == std::string_view::npos)
                return std::nullopt;
            idx.push_back(static_cast<uint32_t>(p));
        }
        size_t i = 0;
        // A pair fits in 11 bits because 45 * 44 + 44 = 2024 < 2048; an odd last character takes 6
        // bits.
        for (; i + 2 <= idx.size(); i += 2)
            put(bits, 45 * idx[i] + idx[i + 1], 11);
        if (i < idx.size())
            put(bits, idx[i], 6);
        break;
    }
    case TextMode::Set64:
        for (char ch : text) {
            auto p = kSet64.find(ch);
            if (p == std::string_view::npos)
                return std::nullopt;
            put(bits, static_cast<uint32_t>(p), 6);
        }
        break;
    case TextMode::Ascii7:
        for (char ch : text) {
            auto b = static_cast<unsigned char>(ch);
            if (b == 0 || b > 127)
                return std::nullopt;
            put(bits, b, 7);
        }
        break;
    case TextMode::Bytes:
        for (char ch : text) {
            if (ch == 0)
                return std::nullopt; // the reader ends the text at a zero byte
            put(bits, static_cast<unsigned char>(ch), 8);
        }
        break;
    }
    return bits;
}

std::pair<TextMode, Bits> encodeTextBest(std::string_view text) {
    // When no mode accepts the text, such as one holding a zero byte or one that is too long, this
    // Bytes pair with no bits is returned.
    std::pair<TextMode, Bits> best{TextMode::Bytes, {}};
    bool found = false;
    for (TextMode mode : {TextMode::Digits, TextMode::Set45, TextMode::Set64, TextMode::Ascii7, TextMode::Bytes}) {
        auto bits = encodeText(text, mode);
        // Strict < keeps the earlier mode on a tie, so the empty text goes to Digits in 8 bits.
        if (bits && (!found || bits->size() < best.second.size())) {
            best = {mode, std::move(*bits)};
            found = true;
        }
    }
    return best;
}

std::optional<std::string> decodeText(const Bits& bits, size_t maxLength) {
    BitReader in(bits);
    auto mode = in.read(3);
    auto width = in.read(4);
    if (!mode || !width)
        return std::nullopt;
    auto count = in.read(static_cast<int>(*width));
    // The count is checked before reserve, so a corrupt count cannot force a large allocation. A
    // width of 0 reads a count of 0, which gives the empty text.
    if (!count || *count > maxLength)
        return std::nullopt;
    std::string text;
    text.reserve(*count);
    char group[8];
    switch (*mode) {
    case 0: {
        uint32_t left = *count;
        while (left > 0) {
            const int digits = left >= 3 ? 3 : static_cast<int>(left);
            const int widthBits = digits == 3 ? 10 : digits == 2 ? 7 : 4;
            const uint32_t limit = digits == 3 ? 999 : digits == 2 ? 99 : 9;
            auto v = in.read(widthBits);
            // A value larger than its group's digits can hold, such as 1000 to 1023 in 10 bits,
            // marks a corrupt stream.
            if (!v || *v > limit)
                return std::nullopt;
            // The zero-padded width restores leading zeros, so the value 7 in a three-digit group
            // comes back as "007".
            std::snprintf(group, sizeof group, "%0*u", digits, *v);
            text += group;
            left -= digits;
        }
        break;
    }
    case 1: {
        uint32_t left = *count;
        while (left >= 2) {
            auto v = in.read(11);
            if (!v || *v >= 45 * 45)
                return std::nullopt;
            text += kSet45[*v / 45];
            text += kSet45[*v % 45];
            left -= 2;
        }
        if (left == 1) {
            auto v = in.read(6);
            if (!v)
                return std::nullopt;
            // Any 6-bit value is taken modulo 45, so 45 to 63 wrap onto the table instead of
            // failing.
            text += kSet45[*v % 45];
        }
        break;
    }
    case 2:
    case 3:
    case 4: {
        const int widthBits = *mode == 2 ? 6 : *mode == 3 ? 7 : 8;
        for (uint32_t i = 0; i < *count; ++i) {
            auto v = in.read(widthBits);
            if (!v)
                return std::nullopt;
            // A 6-bit value is always below 64, so it indexes kSet64; modes 3 and 4 keep the raw
            // value as the character.
            text += *mode == 2 ? kSet64[*v] : static_cast<char>(*v);
        }
        break;
    }
    default:
        return std::nullopt; // modes 5 to 7 carry no text
    }
    return text;
}

} // namespace morvane::hcode
