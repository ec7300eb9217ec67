/*
 * Parses and escapes URL text by searching for fixed separators rather than running a full parser.
 * scheme reads a leading name up to the first colon, and host builds on it. query and
 * pathExtension each cut their piece out of the raw text. escape and isWellFormed share one byte
 * rule, needsEscape.
 */
#include "bridge/Url.h"

#include "platform/Regex.h"
#include "platform/Text.h"

#include <cctype>
#include <cstring>

namespace morvane::url {

namespace {
// Bytes from 0x80 up (every byte of a multibyte UTF-8 character), controls, the space, DEL and the
// listed punctuation must be escaped. "%" is in the list, so escape also encodes a "%" already
// present.
bool needsEscape(unsigned char c) {
    return c >= 0x80 || c <= 0x20 || c == 0x7f || std::strchr("\"%<>[\\]^`{|}", c) != nullptr;
}
} // namespace

std::string escape(const std::string& s) {
    // The predicate names the bytes to keep as they are.
    return text::percentEncode(s, [](unsigned char c) { return !needsEscape(c); });
}

bool isWellFormed(const std::string& s) {
    if (s.empty())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            // For "a%4" the size is 3 and i is 1, so i + 2 equals the size and the text is
            // rejected. After a valid "%41", i += 2 skips the two digits.
            if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
                return false;
            i += 2;
            continue;
        }
        // Any other byte that escape would encode, such as a raw space or a non-ASCII byte, makes
        // the text malformed.
        if (needsEscape(c))
            return false;
    }
    return true;
}

std::string host(const std::string& s) {
    const std::string sch = scheme(s);
    if (sch.empty() || s.compare(sch.size(), 3, "://") != 0)
        return "";
    const size_t start = sch.size() + 3;
    const size_t end = s.find_first_of("/?#", start);
    std::string authority = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const size_t at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);
    if (const size_t colon = authority.find(':'); colon != std::string::npos)
        authority = authority.substr(0, colon);
    return authority;
}

std::string query(const std::string& s) {
    const size_t mark = s.find('?');
    if (mark == std::string::npos)
        return "";
    const size_t end = s.find('#', mark);
    // For "a?b=1#f", mark is 1 and end is 5, which gives "b=1".
    return s.substr(mark + 1, end == std::string::npos ? std::string::npos : end - mark - 1);
}

std::string scheme(const std::string& s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0])))
        return "";
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ':') {
            std::string out = s.substr(0, i);
            for (auto& ch : out)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
            return out;
        }
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return "";
    }
    return "";
}

bool isFileURL(const std::string& s) {
    return scheme(s) == "file";
}

std::string pathExtension(const std::string& s) {
    std::string path = s;
    // Query and fragment are cut first, so "a.php?x=b.jpg" gives "php".
    if (auto cut = path.find_first_of("?#"); cut != std::string::npos)
        path.erase(cut);
    if (auto authority = path.find("://"); authority != std::string::npos) {
        auto slash = path.find('/', authority + 3);
        path = slash == std::string::npos ? "" : path.substr(slash);
    }
    auto lastSlash = path.rfind('/');
    std::string segment = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
    auto dot = segment.rfind('.');
    // A segment ending in a dot, such as "file.", has no extension.
    if (dot == std::string::npos || dot + 1 == segment.size())
        return "";
    std::string ext = segment.substr(dot + 1);
    for (auto& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool containsChinese(const std::string& s) {
    return Regex::search("[一-龥]", s, false);
}

} // namespace morvane::url
