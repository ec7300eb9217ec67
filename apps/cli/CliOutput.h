#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane::cli {

// Exit statuses: 0 done, 1 nothing found or input refused, 2 usage.
enum Exit { kOk = 0, kFailed = 1, kUsage = 2 };

// How a command reports: human lines or one JSON document on standard output, messages
// on standard error, and the exit status the run ends with.
class CliOutput {
public:
    bool json = false;
    int exitCode = kOk;

    // Prints a JSON value (one document) to standard output.
    void printJson(const nlohmann::json& value) const;
    // Prints a JSON value on one line (one object per input line in batch use).
    void printJsonLine(const nlohmann::json& value) const;
    // Prints a line to standard output. Control characters in it (a decoded or served text
    // may hold any) are shown escaped, so they cannot move the cursor or change the terminal.
    void out(const std::string& line) const;
    // Prints "morvaneqr: <message>" to standard error (escaped as out() does) and sets the
    // exit status.
    void fail(const std::string& message, int code = kFailed);
};

// A text with its control characters (C0, DEL and C1) written as \n, \r, \t or \xNN; the
// rest, Chinese included, is kept as it is. Invalid UTF-8 bytes are written as \xNN too.
std::string escapedForTerminal(const std::string& text);

// A text cut to at most `limit` characters (not bytes) for a listing, with "…" at the
// end when something was cut.
std::string cutForListing(const std::string& text, size_t limit);

// A text that may be missing, as JSON: the string, or null.
nlohmann::json optionalText(const std::optional<std::string>& v);

} // namespace morvane::cli
