// Codewords of the H-code: Reed-Solomon, whitening, capacity and the text modes.
#include "ScanComponent/hcode/HcodeLayout.h"
#include "ScanComponent/hcode/HcodeText.h"
#include "ScanComponent/hcode/ReedSolomon.h"
#include "ScanComponent/hcode/Whitening.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace morvane::hcode;

namespace {

// One Reed-Solomon setup: the symbol size in bits, the length of the shortened word, and how many
// of its symbols are parity.
struct RsCase {
    int symbolBits;
    int codewords;
    int parity;
};

} // namespace

TEST(HcodeReedSolomon, CorrectsUpToHalfTheParityInEveryField) {
    // All setups but 7-bit n=126 are block shapes that capacityFor gives in the capacity test, for
    // example 6 bits, 24 codewords and 6 parity for 13x13.
    for (const RsCase& c : {RsCase{6, 24, 6}, RsCase{6, 62, 15}, RsCase{7, 59, 14}, RsCase{7, 126, 31},
                            RsCase{8, 117, 29}, RsCase{8, 136, 34}, RsCase{8, 250, 62}}) {
        SCOPED_TRACE(testing::Message() << c.symbolBits << "-bit n=" << c.codewords);
        const auto p = rsParametersFor(c.symbolBits);
        // A full word over 2^bits symbols has 2^bits - 1 of them, and the last constructor
        // argument shortens it to the tested length, for example 63 - 24 = 39 for the 6-bit,
        // 24-codeword case.
        const int nn = (1 << c.symbolBits) - 1;
        ReedSolomon rs(c.symbolBits, p.fieldPoly, p.firstRoot, p.primitive, c.parity, nn - c.codewords);
        ASSERT_TRUE(rs.valid());
        // Seeding with the word length makes each case's data and damage repeat from run to run;
        // masking with nn keeps each data symbol inside the field.
        std::mt19937 rng(c.codewords);
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<uint8_t> word(c.codewords);
            for (int i = 0; i < c.codewords - c.parity; ++i)
                word[i] = static_cast<uint8_t>(rng() & nn);
            const auto parity = rs.encode(std::span<const uint8_t>(word.data(), c.codewords - c.parity));
            std::copy(parity.begin(), parity.end(), word.begin() + (c.codewords - c.parity));
            auto clean = word;
            ASSERT_EQ(rs.decode(clean), 0);

            // Up to parity / 2 symbols destroyed at distinct places, parity symbols included.
            const int errors = trial % (c.parity / 2 + 1);
            // Over the 20 trials the error count cycles through 0, 1, ..., parity / 2, for example
            // 0 to 3 for 6 parity symbols; the set keeps the places distinct, so each damaged
            // place counts once.
            std::set<int> places;
            while (static_cast<int>(places.size()) < errors)
                places.insert(static_cast<int>(rng() % c.codewords));
            auto damaged = word;
            // XOR with a value from 1 to nn always changes the symbol and keeps it below 2^bits.
            for (int at : places)
                damaged[at] ^= static_cast<uint8_t>(1 + rng() % nn);
            // decode returns how many symbols it corrected and repairs the word in place, so the
            // damaged copy must equal the original again.
            EXPECT_EQ(rs.decode(damaged), errors);
            EXPECT_EQ(damaged, word);

            // Beyond the code: either refused with the word untouched, or a true codeword.
            while (static_cast<int>(places.size()) < c.parity / 2 + 2)
                places.insert(static_cast<int>(rng() % c.codewords));
            // The set now holds parity / 2 + 2 places, beyond what the code can correct, and fresh
            // XOR values are applied to a clean copy of the word.
            auto broken = word;
            for (int at : places)
                broken[at] ^= static_cast<uint8_t>(1 + rng() % nn);
            const auto before = broken;
            // A negative result must leave the input unchanged. Otherwise the decoder has settled
            // on some other codeword, which a second decode must accept with no corrections.
            if (rs.decode(broken) < 0)
                EXPECT_EQ(broken, before);
            else
                EXPECT_EQ(rs.decode(broken), 0);
        }
    }
}

TEST(HcodeReedSolomon, RefusesParametersThatMakeNoCode) {
    EXPECT_FALSE(ReedSolomon(6, 0x40, 1, 1, 6, 39).valid()); // not a primitive polynomial
    EXPECT_FALSE(ReedSolomon(6, 67, 1, 1, 0, 39).valid());   // no parity
    EXPECT_FALSE(ReedSolomon(6, 67, 1, 1, 6, 60).valid());   // no room for data
    // Symbols of 9 bits are refused even with otherwise usable parameters.
    EXPECT_FALSE(ReedSolomon(9, 67, 1, 1, 6, 0).valid());
    ReedSolomon rs(6, 67, 1, 1, 6, 39);
    // A word shorter than the 63 - 39 = 24 symbols this code expects gives -1.
    std::vector<uint8_t> shortWord(10);
    EXPECT_EQ(rs.decode(shortWord), -1);
}

TEST(HcodeWhitening, TablesAreTheDocumentedRule) {
    for (int bits : {6, 7, 8}) {
        // A table has one entry per nonzero symbol, 2^bits - 1 of them, and each entry must agree
        // with whiteningRule; 5-bit symbols get no table.
        const auto table = whiteningTable(bits);
        ASSERT_EQ(static_cast<int>(table.size()), (1 << bits) - 1);
        for (int i = 0; i < static_cast<int>(table.size()); ++i)
            ASSERT_EQ(table[i], whiteningRule(bits, i)) << bits << "-bit entry " << i;
    }
    EXPECT_TRUE(whiteningTable(5).empty());
}

TEST(HcodeCapacity, FollowsTheSizeRules) {
    struct Row {
        int w, h, symbolBits, blocks, codewords, parity, data, padding;
    };
    for (const Row& r :
         {Row{13, 13, 6, 1, 24, 6, 18, 39}, Row{19, 21, 6, 1, 62, 15, 47, 1}, Row{21, 21, 7, 1, 59, 14, 45, 68},
          Row{29, 31, 7, 1, 124, 31, 93, 3}, Row{31, 31, 8, 1, 117, 29, 88, 138}, Row{45, 45, 8, 1, 250, 62, 188, 5},
          Row{47, 47, 8, 2, 136, 34, 102, 119}, Row{399, 399, 8, 100, 198, 49, 149, 57}}) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
        // In every row, padding is 2^bits - 1 minus codewords, for example 63 - 24 = 39 at 13x13,
        // and all codewords together fit in the w * h - 25 data modules: 24 * 6 = 144 = 169 - 25.
        // At 47x47 the 2184 modules would give 273 eight-bit codewords, more than one 255-symbol
        // word holds, so they split into two blocks of 136.
        auto cap = capacityFor(r.w, r.h);
        ASSERT_TRUE(cap);
        EXPECT_EQ(cap->symbolBits, r.symbolBits);
        EXPECT_EQ(cap->blocks, r.blocks);
        EXPECT_EQ(cap->codewords, r.codewords);
        EXPECT_EQ(cap->parity, r.parity);
        EXPECT_EQ(cap->dataCodewords, r.data);
        EXPECT_EQ(cap->padding, r.padding);
        EXPECT_EQ(cap->dataModules, r.w * r.h - 25);
    }
    // dataBits is data codewords times symbol bits: 18 * 6 = 108.
    EXPECT_EQ(capacityFor(13, 13)->dataBits(), 108);
    // Sides below 13, even sides and sides over 399 are refused.
    for (auto [w, h] : {std::pair{12, 13}, {13, 12}, {11, 13}, {14, 15}, {15, 14}, {401, 13}, {13, 401}, {0, 0}})
        EXPECT_FALSE(capacityFor(w, h)) << w << "x" << h;
}

TEST(HcodeText, BestModeAndItsBitCount) {
    struct Row {
        std::string text;
        TextMode mode;
        size_t bits;
    };
    // Each count is 3 mode bits, then 4 bits giving the width of the length field, then the length
    // in that width, then the data. For "12345" the length 5 needs 3 bits. Digits take 10 bits per
    // three, 7 per two and 4 for one; set-45 letters take 11 bits per pair and 6 for a single;
    // set-64 takes 6 bits, ASCII 7 bits and bytes 8 bits per character, and 中文 is 6 UTF-8 bytes.
    for (const Row& r :
         {Row{"12345", TextMode::Digits, 3 + 4 + 3 + 10 + 7}, Row{"7", TextMode::Digits, 3 + 4 + 1 + 4},
          Row{"hello world", TextMode::Set45, 3 + 4 + 4 + 5 * 11 + 6},
          Row{"a@b\\\"", TextMode::Set64, 3 + 4 + 3 + 5 * 6}, Row{"Hello", TextMode::Ascii7, 3 + 4 + 3 + 5 * 7},
          Row{"中文", TextMode::Bytes, 3 + 4 + 3 + 6 * 8}}) {
        auto [mode, bits] = encodeTextBest(r.text);
        EXPECT_EQ(mode, r.mode) << r.text;
        EXPECT_EQ(bits.size(), r.bits) << r.text;
        EXPECT_EQ(decodeText(bits, 1000), r.text);
        bits.resize(bits.size() + 13, 0); // padding after the text is ignored
        EXPECT_EQ(decodeText(bits, 1000), r.text);
    }
    EXPECT_EQ(charset64()[50], '\\');
    EXPECT_EQ(charset64()[57], '"');
    EXPECT_EQ(charset45()[0], 'a');
    EXPECT_EQ(charset45().size(), 45u);
}

TEST(HcodeText, EveryModeRoundTripsWhereItApplies) {
    const std::string digits = "0009876543210", set45 = "$%*+-./: az09", set64 = "!@$%&*()_+|-={}[]:;<>,./?";
    for (TextMode mode : {TextMode::Digits, TextMode::Set45, TextMode::Set64, TextMode::Ascii7, TextMode::Bytes}) {
        // Only encodings that succeed are checked, because encodeText gives nothing for a mode
        // that cannot hold the text.
        for (const std::string& text : {digits, set45, set64, std::string("Tab\tand ~"), std::string("\xff\x01")}) {
            auto bits = encodeText(text, mode);
            if (bits) {
                EXPECT_EQ(decodeText(*bits, 1000), text) << static_cast<int>(mode) << " " << text;
            }
        }
    }
    EXPECT_FALSE(encodeText("12a", TextMode::Digits));
    EXPECT_FALSE(encodeText("A", TextMode::Set45));
    EXPECT_FALSE(encodeText("é", TextMode::Ascii7));
    EXPECT_TRUE(encodeText("", TextMode::Set64));
}

TEST(HcodeText, RefusesStreamsThatDoNotHoldTheirText) {
    // Packs (value, width) fields into a bit stream with the most significant bit first.
    auto bitsOf = [](std::initializer_list<std::pair<uint32_t, int>> fields) {
        Bits b;
        for (auto [v, w] : fields)
            for (int i = w - 1; i >= 0; --i)
                b.push_back((v >> i) & 1);
        return b;
    };
    // Each stream is mode, length-field width, length, then data. Here digit mode 0 has a 4-bit
    // length of 5, which needs a 10-bit group and a 7-bit group, but only one 10-bit group
    // follows.
    EXPECT_FALSE(decodeText(bitsOf({{0, 3}, {4, 4}, {5, 4}, {123, 10}}), 100));  // ends too early
    EXPECT_FALSE(decodeText(bitsOf({{0, 3}, {2, 4}, {3, 2}, {1000, 10}}), 100)); // group of 1000
    EXPECT_FALSE(decodeText(bitsOf({{0, 3}, {2, 4}, {2, 2}, {100, 7}}), 100));   // pair of 100
    // Mode 1 is set 45, whose 11-bit pairs must stay below 45 * 45 = 2025.
    EXPECT_FALSE(decodeText(bitsOf({{1, 3}, {2, 4}, {2, 2}, {2025, 11}}), 100)); // beyond 45 x 45
    // A length of 12 in the 4-bit field asks for more than the 10 characters allowed.
    EXPECT_FALSE(decodeText(bitsOf({{4, 3}, {4, 4}, {12, 4}, {0, 8}}), 10));     // longer than the buffer
    // Modes 5 to 7 are refused even with ample data behind them.
    for (uint32_t mode : {5u, 6u, 7u})
        EXPECT_FALSE(decodeText(bitsOf({{mode, 3}, {2, 4}, {1, 2}, {65, 8}, {0, 32}}), 100)) << mode;
    // 46 mod 45 = 1, and the test expects set-45 character 1 to be 'b'.
    EXPECT_EQ(decodeText(bitsOf({{1, 3}, {1, 4}, {1, 1}, {46, 6}}), 100), "b"); // a single is taken modulo 45
}
