// From a sampled module matrix to the text: orientation, size limits, blocks and damage.
#include "ScanComponent/hcode/HcodeLayout.h"
#include "ScanComponent/hcode/HcodeLog.h"
#include "ScanComponent/hcode/HcodeWriter.h"
#include "ScanComponent/hcode/SymbolReader.h"

#include <gtest/gtest.h>

using namespace morvane::hcode;

namespace {

// readMatrix resets the log before every read, so a log that is reused across reads (as in the
// corner test) holds only the latest read's entries. The final argument of 1023 is passed to
// SymbolReader::read unchanged.
std::optional<std::string> readMatrix(const ModuleMatrix& m, HcodeLog& log) {
    log.reset();
    return SymbolReader::read(m, log, 1023);
}

// With inner left at 0 on both sides, the writer chooses the size, as
// WriterChoosesTheSmallestOddSize checks. A failed encode is recorded as a non-fatal failure, and
// a blank 15 x 15 matrix is returned so the calling test can go on.
ModuleMatrix codeFor(const std::string& text, int inner = 0) {
    HcodeWriter::Options o;
    o.innerWidth = o.innerHeight = inner;
    auto m = HcodeWriter::encode(text, o);
    EXPECT_TRUE(m) << text;
    return m ? *m : ModuleMatrix(15, 15);
}

// The matrix modules of codeword i of block k, in the writer's and reader's order.
std::vector<std::pair<int, int>> codewordModules(const ModuleMatrix& m, int i, int k) {
    // The outer matrix is the inner area plus a one-module border on each side (inner 13 gives
    // width 15). The dereference needs capacityFor to have a capacity for that inner size.
    const auto cap = *capacityFor(m.width - 2, m.height - 2);
    std::vector<std::pair<int, int>> order;
    forEachDataModule(m.width, m.height, [&](int r, int c) { order.emplace_back(r, c); });
    // With one block, codeword i fills symbolBits consecutive data modules starting at i *
    // symbolBits. With several blocks, codewords are interleaved 8 modules at a time. For example,
    // with 3 blocks, codeword 2 of block 1 starts at (2 * 3 + 1) * 8 = 56.
    const size_t first =
        cap.blocks == 1 ? static_cast<size_t>(i) * cap.symbolBits : static_cast<size_t>(i * cap.blocks + k) * 8;
    return {order.begin() + first, order.begin() + first + cap.symbolBits};
}

} // namespace

TEST(HcodeSymbol, ReadsEveryOrientationAndSize) {
    struct Row {
        std::string text;
        int inner;
    };
    // Each row pins the inner size, from 13 up to 101, and pairs it with a text that fits.
    for (const Row& r : {Row{"0123456789", 13}, Row{"symbol of seven bits", 23}, Row{"EIGHT BIT SYMBOL", 33},
                         Row{std::string(180, 'q'), 49}, Row{std::string(900, '7'), 101}}) {
        ModuleMatrix m = codeFor(r.text, r.inner);
        ASSERT_EQ(m.width, r.inner + 2);
        // Turning after each read covers 0, 90, 180 and 270 degrees. The fourth turn brings the
        // matrix back to where it started.
        for (int turn = 0; turn < 4; ++turn) {
            HcodeLog log;
            EXPECT_EQ(readMatrix(m, log), r.text) << r.inner << " turn " << turn << log.text();
            m = turnedClockwise(m);
        }
    }
    // A non-square code turned a quarter comes back with its width and height exchanged.
    HcodeWriter::Options wide;
    wide.innerWidth = 31;
    wide.innerHeight = 15;
    // The outer size is 33 x 17, so the reader gets a 17 x 33 matrix.
    auto m = HcodeWriter::encode("wide code", wide);
    ASSERT_TRUE(m);
    HcodeLog log;
    EXPECT_EQ(readMatrix(turnedAnticlockwise(*m), log), "wide code");
}

TEST(HcodeSymbol, WriterChoosesTheSmallestOddSize) {
    EXPECT_EQ(codeFor("12345").width, 15);              // 27 bits fit 13 x 13 (108 bits)
    EXPECT_EQ(codeFor(std::string(30, '1')).width, 17); // 3+4+5+100 = 112 bits need 15 x 15
    EXPECT_EQ(codeFor(std::string(40, 'a')).width, 21); // 3+4+6+220 = 233 bits: 19 x 19 (252)
    EXPECT_FALSE(HcodeWriter::encode(std::string(20, 'a'), {13, 13, std::nullopt}));
    // An even inner width is refused outright.
    EXPECT_FALSE(HcodeWriter::encode("x", {12, 13, std::nullopt}));
    // A text with an embedded zero byte is refused.
    EXPECT_FALSE(HcodeWriter::encode(std::string("a\0b", 3)));
}

TEST(HcodeSymbol, CornerCountOf19IsRejectedAnd20Accepted) {
    ModuleMatrix m = codeFor("corner");
    // Make the other three corners match nothing, then spoil the H module by module.
    for (int corner = 1; corner < 4; ++corner) {
        const auto& glyph = cornerGlyph(static_cast<Corner>(corner));
        // Corner 1 is top-right, 2 is bottom-right and 3 is bottom-left. Each 6 x 6 glyph is
        // written inverted so that it matches nothing.
        const int row0 = corner >= 2 ? m.height - 6 : 0, col0 = (corner == 1 || corner == 2) ? m.width - 6 : 0;
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                m.set(row0 + r, col0 + c, glyph[r][c] != '#');
    }
    int spoiled = 0;
    // Modules of the top-left H are flipped in row order. The score is checked again after every
    // flip, so flipping stops exactly at 20.
    for (int r = 0; r < 6 && SymbolReader::cornerScore(m, 0) > 20; ++r)
        for (int c = 0; c < 6 && SymbolReader::cornerScore(m, 0) > 20; ++c, ++spoiled)
            m.set(r, c, !m.at(r, c));
    ASSERT_EQ(SymbolReader::cornerScore(m, 0), 20);
    HcodeLog log;
    readMatrix(m, log);
    // At a score of 20 the read may still fail for other reasons, so only the absence of a size
    // error is checked.
    EXPECT_FALSE(log.has(HcodeLog::kSizeError)) << log.text();
    // Module (5, 5) is the last one in row order and was not flipped by the loop, so flipping it
    // now lowers the score by one.
    m.set(5, 5, !m.at(5, 5));
    ASSERT_EQ(SymbolReader::cornerScore(m, 0), 19);
    EXPECT_FALSE(readMatrix(m, log));
    // The reset in readMatrix leaves only this read's two log lines.
    EXPECT_STREQ(log.text(), "OK!\r\n1: barcode size error!\r\n");
}

TEST(HcodeSymbol, InnerSizesOutsideTheLimitsAreRefused) {
    // Outer 14 and 16 give inner sizes of 12 and 14, and outer 403 gives 401; all of them lie
    // outside what the reader takes.
    for (auto [w, h] : {std::pair{14, 15}, {15, 14}, {16, 15}, {403, 15}, {15, 403}}) {
        ModuleMatrix m(w, h);
        // Only the top-left H is drawn. A size-limit entry, not a size error, is expected for
        // these sizes.
        const auto& glyph = cornerGlyph(Corner::TopLeft);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                m.set(r, c, glyph[r][c] == '#');
        HcodeLog log;
        EXPECT_FALSE(readMatrix(m, log));
        EXPECT_TRUE(log.has(HcodeLog::kSizeLimit)) << w << "x" << h << " " << log.text();
    }
    HcodeLog log;
    // A 5 x 5 matrix cannot hold a 6 x 6 corner glyph.
    EXPECT_FALSE(readMatrix(ModuleMatrix(5, 5), log));
    EXPECT_TRUE(log.has(HcodeLog::kSizeError));
}

TEST(HcodeSymbol, CorrectsDestroyedCodewordsUpToTheParityHalf) {
    for (int inner : {13, 21, 33, 49}) {
        const std::string text = "damage " + std::to_string(inner);
        const ModuleMatrix clean = codeFor(text, inner);
        const auto cap = *capacityFor(inner, inner);
        // The matrix is taken by value, so each call to destroy starts again from the clean code.
        auto destroy = [&](ModuleMatrix m, int count) {
            for (int k = 0; k < cap.blocks; ++k)
                for (int i = 0; i < count; ++i)
                    for (auto [r, c] : codewordModules(m, (i * 5 + k) % cap.codewords, k))
                        m.set(r, c, !m.at(r, c));
            return m;
        };
        HcodeLog log;
        // Losing half the parity count of codewords in every block is still corrected, while two
        // more than that per block fails.
        EXPECT_EQ(readMatrix(destroy(clean, cap.parity / 2), log), text) << inner << log.text();
        EXPECT_FALSE(readMatrix(destroy(clean, cap.parity / 2 + 2), log)) << inner;
        EXPECT_TRUE(log.has(HcodeLog::kCorrectFailed)) << inner << log.text();
    }
}

TEST(HcodeSymbol, ModesWithoutTextYieldNothing) {
    for (uint8_t mode : {5, 6, 7}) {
        // The mode value goes into the first three bits, most significant bit first; for example,
        // mode 6 gives 1, 1, 0.
        Bits bits = {static_cast<uint8_t>(mode >> 2 & 1),
                     static_cast<uint8_t>(mode >> 1 & 1),
                     static_cast<uint8_t>(mode & 1),
                     0,
                     0,
                     1,
                     0,
                     1,
                     1};
        auto m = HcodeWriter::encodeBits(bits, 13, 13);
        ASSERT_TRUE(m);
        HcodeLog log;
        EXPECT_FALSE(readMatrix(*m, log)) << int(mode);
    }
}
