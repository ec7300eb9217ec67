// Which character set a QR code's bytes are read in: an ECI marker decides; without one,
// valid UTF-8 is UTF-8 and anything else is GB18030 or Shift_JIS, whichever reading is
// the likelier text (ByteTextCharsetTest holds the tables).
#include "ScanComponent/CodeFixtures.h"
#include "ScanComponent/ZXingDecoder.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

TEST(QrTextEncodingTest, EciDecidesAndWithoutItUtf8ElseChineseOrJapanese) {
    struct Case {
        const char* name;
        std::string bytes;
        int eci; // -1: no marker
        std::string text;
    } cases[] = {
        {"UTF-8 without ECI", "中文GBK测试", -1, "中文GBK测试"},
        {"GB18030 without ECI", "\xd6\xd0\xce\xc4GBK\xb2\xe2\xca\xd4", -1, "中文GBK测试"},
        {"GB18030 four-byte sequence", "\x81\x30\x81\x30", -1, "\u0080"},
        {"GBK beyond GB2312, valid Shift_JIS without kana", "\x8c\x57\x8f\x88", -1, "學張"},
        {"Shift_JIS katakana without ECI", "Google \x83\x82\x83\x6f\x83\x43\x83\x8b", -1, "Google モバイル"},
        {"Shift_JIS hiragana without ECI", "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd", -1, "こんにちは"},
        {"plain ASCII", "http://example.com/a?b=1", -1, "http://example.com/a?b=1"},
        {"ISO-8859-1 with ECI 3", "caf\xe9 \xe0 la cr\xe8me", 3, "café à la crème"},
        {"Shift_JIS with ECI 20", "\x93\xfa\x96\x7b\x8c\xea\x83\x65\x83\x4c\x83\x58\x83\x67", 20, "日本語テキスト"},
        {"UTF-8 with ECI 26", "中文", 26, "中文"},
        {"GB2312 with ECI 29", "\xd6\xd0\xce\xc4", 29, "中文"},
    };
    auto decoder = ZXingDecoder::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image picture = c.eci < 0 ? qrPicture(c.bytes) : qrPictureWithEci(c.bytes, c.eci);
        auto found = decoder->decodeImageQrcodeReader(picture);
        ASSERT_TRUE(found);
        EXPECT_EQ((*found)["data"], c.text);
    }
}

} // namespace
} // namespace morvane::test

namespace morvane::test {

TEST_F(HomeTest, TheFallbackCharacterSetSettingOverridesTheGuess) {
    // Half-width katakana in Shift_JIS, as Japanese printers write them: valid GB18030 too.
    const std::string bytes = "\xc3\xde\xbb\xde\xb2\xdd QR";
    auto decoder = ZXingDecoder::create();
    auto read = [&] { return (*decoder->decodeImageQrcodeReader(qrPicture(bytes)))["data"]; };
    EXPECT_EQ(read(), "ﾃﾞｻﾞｲﾝ QR") << "told apart from Chinese without a setting";
    home.env().preferences().set("settings.qrFallbackCharset", "GB18030");
    EXPECT_EQ(read(), "棉晦草 QR") << "the setting wins"; // the same bytes read as Chinese
    home.env().preferences().set("settings.qrFallbackCharset", "Shift_JIS");
    EXPECT_EQ(read(), "ﾃﾞｻﾞｲﾝ QR");
    home.env().preferences().set("settings.qrFallbackCharset", "auto");
    EXPECT_EQ(read(), "ﾃﾞｻﾞｲﾝ QR") << "ZXing's guess";
}

} // namespace morvane::test
