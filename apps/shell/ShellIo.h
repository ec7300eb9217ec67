#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace morvane::shellio {

// What the shell's inputs hold and its answers are made of, for every file that reads an
// input of the browser.

// The integer under `key`, or `fallback` when there is none.
int intOf(const nlohmann::json& in, const char* key, int fallback = -1);
// The answer to an input that was refused, with its reason.
nlohmann::json refused(const std::string& why);

} // namespace morvane::shellio
