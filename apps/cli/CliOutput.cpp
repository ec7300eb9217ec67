/*
 * Formats command output. escapedForTerminal walks the text one UTF-8 sequence at a time and
 * writes control characters and invalid bytes as escapes. cutForListing counts characters with the
 * same sequence reader. The CliOutput methods print JSON or escaped lines and record a failure's
 * exit status.
 */
#include "CliOutput.h"

#include <cstdio>
#include <iostream>

namespace morvane::cli {

namespace {

// The length of the UTF-8 sequence starting at `i`, or 0 when it is not a valid one.
size_t sequenceLength(const std::string& s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
    // 11110xxx gives 4. A continuation byte (10xxxxxx) or 0xF8 and above gives 0.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text counts as invalid.
    if (n == 0 || i + n > s.size())
        return 0;
    // Each following byte must be a continuation byte; E4 B8 41 gives 0 because 41 is plain ASCII.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

std::string hexEscape(unsigned char b) {
    // Five bytes hold the four characters \xNN and the terminator.
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02X", b);
    return buf;
}

} // namespace

std::string escapedForTerminal(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const size_t n = sequenceLength(text, i);
        // An invalid byte is escaped alone and the scan resumes at the next byte, so valid text
        // after it is still shown as it is.
        if (n == 0) {
            out += hexEscape(b);
            ++i;
        } else if (n == 1 && (b < 0x20 || b == 0x7F)) {
            // Newline, carriage return and tab get short forms; other C0 controls and DEL become
            // \xNN, e.g. ESC becomes \x1B.
            out += b == '\n' ? "\\n" : b == '\r' ? "\\r" : b == '\t' ? "\\t" : hexEscape(b);
            ++i;
        } else if (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // U+0080..U+009F: the C1 controls, which some terminals obey as escapes.
            out += hexEscape(b) + hexEscape(static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

std::string cutForListing(const std::string& text, size_t limit) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size();) {
        // The check comes before the next character is read, so "…" is added only when characters
        // remain past the limit. "abcdef" with limit 3 gives "abc…", "abc" stays whole, and an
        // empty text stays empty.
        if (chars == limit)
            return text.substr(0, i) + "…";
        const size_t n = sequenceLength(text, i);
        // An invalid byte counts as one character.
        i += n == 0 ? 1 : n;
        ++chars;
    }
    return text;
}

nlohmann::json optionalText(const std::optional<std::string>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json();
}

void CliOutput::printJson(const nlohmann::json& value) const {
    // Invalid UTF-8 in strings is replaced with U+FFFD instead of making dump throw.
    std::cout << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

void CliOutput::printJsonLine(const nlohmann::json& value) const {
    // Flushed per line, so a script reading the answers one by one is never kept waiting.
    std::cout << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

void CliOutput::out(const std::string& line) const {
    std::cout << escapedForTerminal(line) << "\n";
}

void CliOutput::fail(const std::string& message, int code) {
    std::cerr << "morvaneqr: " << escapedForTerminal(message) << "\n";
    // The status is only recorded and the run goes on; a later fail overwrites it.
    exitCode = code;
}

} // namespace morvane::cli
