#pragma once
#include "platform/Regex.h"

#include <memory>
#include <string>
#include <unicode/regex.h>

// ICU pieces that Regex and RegexSet share. Only the two of them include this header, so
// ICU types stay inside the regular-expression helper.
namespace morvane::icuregex {

// Compiles one pattern (counted in Regex::compileCount); null with `error` set to ICU's
// error name when it does not compile.
std::unique_ptr<icu::RegexPattern> compile(const std::string& pattern, bool caseInsensitive, std::string& error);

// The matcher's current match as groups of UTF-8 text and byte offsets.
RegexMatch currentMatch(icu::RegexMatcher& matcher);

} // namespace morvane::icuregex
