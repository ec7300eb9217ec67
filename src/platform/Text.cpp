/*
 * String helpers for HTML entities, percent and Base64 coding, UTF-8 checks, trimming, simple
 * pattern validation and an MD5 hex digest. The helpers are independent of one another. Percent
 * and Base64 decoding return nullopt on malformed input. encodeURL returns "" when its input is
 * not valid UTF-8. The validators run through Regex, so their searches are case-insensitive and
 * time-bounded.
 */
#include "platform/Text.h"

#include "platform/Regex.h"

#include <cctype>
#include <openssl/evp.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace morvane::text {

std::string htmlEscapedString(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string htmlUnescapedString(const std::string& s) {
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        bool replaced = false;
        if (s[i] == '&') {
            for (const auto& [entity, ch] : entities) {
                // Decoding is one pass, so "&amp;lt;" yields "&lt;" and not '<'.
                if (s.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                    out += ch;
                    i += std::char_traits<char>::length(entity);
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += s[i++];
    }
    return out;
}

bool isValidUtf8(const std::string& s) {
    int32_t i = 0;
    const int32_t n = int32_t(s.size());
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    while (i < n) {
        UChar32 c;
        // U8_NEXT advances i past one code point and sets c negative on an ill-formed or truncated
        // sequence.
        U8_NEXT(p, i, n, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string percentEncode(std::string_view s, bool (*keep)(unsigned char)) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    for (unsigned char c : s) {
        if (keep(c)) {
            out += char(c);
        } else {
            out += '%';
            // Each byte that is not kept becomes '%' followed by two uppercase hex digits. For
            // example, a space becomes "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string encodeURL(const std::string& s) {
    if (!isValidUtf8(s))
        return "";
    return percentEncode(s, [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

std::string base64(std::string_view bytes) {
    // Four characters are produced per started group of three bytes, plus one byte for the NUL
    // that EVP_EncodeBlock writes. For example, 5 bytes need 8 + 1.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n < 0 ? 0 : n));
    return out;
}

std::optional<std::string> unbase64(std::string_view text) {
    std::string clean;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            clean += c;
    // Whitespace is removed before the length check, so text broken across lines still decodes.
    // Text without padding is refused.
    if (clean.size() % 4 != 0)
        return std::nullopt;
    std::string out(clean.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(clean.data()), int(clean.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as data: one byte less per "=".
    size_t size = size_t(n);
    for (size_t i = clean.size(); i > 0 && clean[i - 1] == '=' && size > 0; --i)
        --size;
    out.resize(size);
    return out;
}

std::optional<std::string> percentDecode(const std::string& s) {
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A '%' needs two characters after it. "%4" and a trailing '%' make the whole decode fail.
        if (i + 2 >= s.size())
            return std::nullopt;
        int hi = val(s[i + 1]), lo = val(s[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // The decoded byte is not checked for UTF-8, so "%FF" yields the single byte 0xFF.
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string stripBlankCharacter(const std::string& s) {
    // Only ASCII spaces are trimmed here. Tabs and line breaks stay; trimWhitespace handles those.
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::string stripWithStartString(const std::string& s, const std::string& prefix) {
    if (prefix.empty())
        return s;
    size_t pos = 0;
    // Repeated prefixes are all removed: "ababc" with "ab" yields "c". Comparing at the end of the
    // string fails, which ends the loop.
    while (s.compare(pos, prefix.size(), prefix) == 0)
        pos += prefix.size();
    return s.substr(pos);
}

std::string stripWithEndString(const std::string& s, const std::string& suffix) {
    if (suffix.empty())
        return s;
    size_t end = s.size();
    // Repeated suffixes are all removed too: "a//" with "/" yields "a".
    while (end >= suffix.size() && s.compare(end - suffix.size(), suffix.size(), suffix) == 0)
        end -= suffix.size();
    return s.substr(0, end);
}

std::string trimWhitespace(const std::string& s) {
    static const char* ws = " \t\r\n\v\f";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

bool isEmpty(const std::string& s) {
    // White space and line breaks in the Unicode sense (an ideographic space counts too).
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
    for (int32_t i = 0; i < u.length();) {
        UChar32 c = u.char32At(i);
        // An empty string counts as empty.
        if (!u_isUWhiteSpace(c))
            return false;
        i += U16_LENGTH(c);
    }
    return true;
}

std::u16string toUtf16(const std::string& s) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), size_t(u.length()));
}

bool isContainChinese(const std::string& s) {
    // Each UTF-16 unit is compared on its own, so characters outside the basic plane never count.
    for (char16_t unit : toUtf16(s))
        if (unit >= 0x4E01 && unit <= 0x9FFE)
            return true;
    return false;
}

bool isUrlValid(const std::string& s) {
    return Regex::search(R"(^[a-zA-z]+://(\w+(-\w+)*)(\.(\w+(-\w+)*))+(\S*)?$)", s) && !isContainChinese(s);
}

bool isEmailValid(const std::string& s) {
    return Regex::search(R"(\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*)", s) && !isContainChinese(s);
}

bool isDigitalCharacters(const std::string& s) {
    // The pattern needs at least three digits and nothing else, so "12" fails and "123" passes.
    return Regex::search(R"(^\d[0-9]+\d$)", s);
}

std::string nullString(const std::string& s) {
    return (s == "(null)" || s == "null") ? std::string() : s;
}

int convertToInt(const std::string& s) {
    int n = 0;
    for (char16_t unit : toUtf16(s))
        n += ((unit >> 8) != 0) + ((unit & 0xFF) != 0);
    return n;
}

std::string MD5(const std::string& s) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // A failed digest yields "". Otherwise the result is 32 uppercase hex characters.
    if (EVP_Digest(s.data(), s.size(), digest, &size, EVP_md5(), nullptr) != 1)
        return "";
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    if (from.empty())
        return s;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // The search resumes after the inserted text, so a replacement that contains `from` is not
        // replaced again. For example, "a"→"aa" on "aa" gives "aaaa" and stops.
        pos += to.size();
    }
    return s;
}

} // namespace morvane::text
