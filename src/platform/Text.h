#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace morvane::text {

// The shared text operations of the client. All texts are UTF-8.

// "&" "<" ">" and the double quote become entities; an apostrophe stays.
std::string htmlEscapedString(const std::string& s);
// The four entities back to their characters, in one pass.
std::string htmlUnescapedString(const std::string& s);
// Every byte for which `keep` is false as %XX (upper-case hexadecimal), the others as
// they are: the one percent-encoder, each caller with its own safe set.
std::string percentEncode(std::string_view s, bool (*keep)(unsigned char));
// Every UTF-8 byte except ASCII letters, digits, "-", "_" and "." as %XX (upper-case);
// "" when the input is not valid UTF-8.
std::string encodeURL(const std::string& s);
// "%XX" sequences to bytes ("+" stays); nothing when an escape is malformed.
std::optional<std::string> percentDecode(const std::string& s);
// Leading and trailing U+0020 removed; tabs and line breaks stay.
std::string stripBlankCharacter(const std::string& s);
std::string stripWithStartString(const std::string& s, const std::string& prefix);
std::string stripWithEndString(const std::string& s, const std::string& suffix);
// True when nothing but white space and line breaks is left.
bool isEmpty(const std::string& s);
// True when a UTF-16 unit lies in U+4E01..U+9FFE.
bool isContainChinese(const std::string& s);
bool isUrlValid(const std::string& s);
bool isEmailValid(const std::string& s);
// At least three digits and nothing else.
bool isDigitalCharacters(const std::string& s);
// "" for "(null)" and "null"; otherwise the text.
std::string nullString(const std::string& s);
// The display length: the number of non-zero bytes of the UTF-16 form.
int convertToInt(const std::string& s);
// 32 upper-case hexadecimal digits of the MD5 of the bytes: the form in which the client
// sends and keeps a password.
std::string MD5(const std::string& s);

// Bytes as base64: the standard alphabet, "=" padding, no line breaks.
std::string base64(std::string_view bytes);
// base64 back to bytes, white space ignored; nothing when the text is not base64.
std::optional<std::string> unbase64(std::string_view text);

bool isValidUtf8(const std::string& s);
std::u16string toUtf16(const std::string& s);
std::string replaceAll(std::string s, const std::string& from, const std::string& to);
std::string trimWhitespace(const std::string& s); // spaces, tabs and line breaks at both ends

} // namespace morvane::text
