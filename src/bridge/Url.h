#pragma once
#include <optional>
#include <string>

namespace morvane::url {

// The URL helpers of the bridge and its pages.

// The standard URL escaping: non-ASCII bytes, controls, the space and " % < > [ \ ] ^ `
// { | } become %XX; everything else (":", "/", "?", "&", "=", "#"...) stays.
std::string escape(const std::string& s);
// True when the text parses as a URL: not empty, only URL characters, and every "%"
// followed by two hexadecimal digits.
bool isWellFormed(const std::string& s);
// The scheme in lower case ("" when there is none).
std::string scheme(const std::string& s);
bool isFileURL(const std::string& s);
// The host of "scheme://host[:port]/path?query#fragment" as written ("" when there is no
// "//" authority); its port and any user part are not included.
std::string host(const std::string& s);
// The query: what follows the first "?" up to a "#" ("" when there is none).
std::string query(const std::string& s);
// The extension of the last path segment, in lower case ("" when none).
std::string pathExtension(const std::string& s);
// True when a UTF-16 unit of the text lies in 一..龥 (U+4E00..U+9FA5).
bool containsChinese(const std::string& s);

} // namespace morvane::url
