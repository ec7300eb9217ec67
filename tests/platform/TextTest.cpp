/*
 * Tests the text helpers on small inputs: HTML escaping, percent encoding and their inverses,
 * trimming, the content predicates, null-string mapping, display length, MD5 digests and percent
 * decoding.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace morvane::text;

TEST(Text, HtmlEscapeThenPercentEncode) {
    // Percent encoding keeps letters, digits, -, _ and . but encodes ~ as %7E and each byte of a
    // UTF-8 character separately. The single quote is never HTML-escaped.
    struct Case {
        std::string in, escaped, encoded;
    } cases[] = {
        {"a<b", "a&lt;b", "a%26lt%3Bb"},
        {"a b", "a b", "a%20b"},
        {"\"x\"&'y'>", "&quot;x&quot;&amp;'y'&gt;", "%26quot%3Bx%26quot%3B%26amp%3B%27y%27%26gt%3B"},
        {"中", "中", "%E4%B8%AD"},
        {"A-z_0.9~", "A-z_0.9~", "A-z_0.9%7E"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(htmlEscapedString(c.in), c.escaped) << c.in;
        EXPECT_EQ(encodeURL(htmlEscapedString(c.in)), c.encoded) << c.in;
    }
}

TEST(Text, EncodeRefusesInvalidUtf8) {
    // One byte that cannot be UTF-8 makes the whole result empty.
    EXPECT_EQ(encodeURL(std::string("a\xff", 2)), "");
}

TEST(Text, UnescapeIsOnePass) {
    // &amp;lt; becomes &lt; and is not decoded again, because each entity is replaced once.
    EXPECT_EQ(htmlUnescapedString("&amp;lt; &lt;&gt;&quot;&amp;"), "&lt; <>\"&");
    EXPECT_EQ(htmlUnescapedString(htmlEscapedString("<a href=\"x\">&</a>")), "<a href=\"x\">&</a>");
}

TEST(Text, Strips) {
    // Only the space character is trimmed. The tab survives once the trailing space is gone, and a
    // leading newline stops the trimming at once.
    EXPECT_EQ(stripBlankCharacter("  a b \t "), "a b \t");
    EXPECT_EQ(stripBlankCharacter("\n a \n"), "\n a \n");
    EXPECT_EQ(stripBlankCharacter("   "), "");
    // Every repetition of the prefix or suffix is removed, down to an empty string.
    EXPECT_EQ(stripWithStartString(";;;12;", ";"), "12;");
    EXPECT_EQ(stripWithEndString("a;;", ";"), "a");
    EXPECT_EQ(stripWithEndString(";;", ";"), "");
}

TEST(Text, Predicates) {
    struct Case {
        std::string in;
        // isEmpty treats whitespace-only text as empty. A URL needs a scheme and a dotted ASCII
        // host. An email address is found anywhere in the text but needs a dotted domain and an
        // ASCII local part. The digits check needs at least three characters, all of them digits.
        bool empty, chinese, url, email, digits;
    } cases[] = {
        {"", true, false, false, false, false},
        {" \t\r\n", true, false, false, false, false},
        {"http://www.example.com/a?b=1", false, false, true, false, false},
        {"HTTP://WWW.EXAMPLE.COM", false, false, true, false, false},
        {"http://localhost", false, false, false, false, false},
        {"http://www.例子.com", false, true, false, false, false},
        {"www.example.com", false, false, false, false, false},
        {"mail me at li.lei@example.com.cn", false, false, false, true, false},
        {"li@example", false, false, false, false, false},
        {"李@example.com", false, true, false, false, false},
        {"123", false, false, false, false, true},
        {"12", false, false, false, false, false},
        {"6901234567892", false, false, false, false, true},
        {"12a3", false, false, false, false, false},
        {"丁", false, true, false, false, false},  // U+4E01, the first counted
        {"一", false, false, false, false, false}, // U+4E00 is below the range
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isEmpty(c.in), c.empty) << c.in;
        EXPECT_EQ(isContainChinese(c.in), c.chinese) << c.in;
        EXPECT_EQ(isUrlValid(c.in), c.url) << c.in;
        EXPECT_EQ(isEmailValid(c.in), c.email) << c.in;
        EXPECT_EQ(isDigitalCharacters(c.in), c.digits) << c.in;
    }
}

TEST(Text, NullStringAndDisplayLength) {
    // Only the lower-case words are mapped to empty; NULL is kept.
    EXPECT_EQ(nullString("(null)"), "");
    EXPECT_EQ(nullString("null"), "");
    EXPECT_EQ(nullString("NULL"), "NULL");
    EXPECT_EQ(convertToInt("abc"), 3);
    // ASCII counts 1 and a Chinese character counts 2, so a中 gives 1 + 2 = 3.
    EXPECT_EQ(convertToInt("中文"), 4);
    EXPECT_EQ(convertToInt("一"), 1); // U+4E00 has a zero low byte
    EXPECT_EQ(convertToInt("a中"), 3);
}

TEST(Text, Md5IsUpperCaseHexOfTheUtf8Bytes) {
    EXPECT_EQ(MD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5("123456"), "E10ADC3949BA59ABBE56E057F20F883E");
    EXPECT_EQ(MD5("密码"), "A8105204604A0B11E916F3879AAE3B0B");
}

TEST(Text, PercentDecode) {
    EXPECT_EQ(percentDecode("a%20b%E4%B8%AD").value(), "a b中");
    // A non-hex digit, or an escape cut off at the end, gives no value.
    EXPECT_FALSE(percentDecode("%zz").has_value());
    EXPECT_FALSE(percentDecode("abc%2").has_value());
}
