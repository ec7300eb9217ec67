#pragma once
#include <string>

namespace morvane {

// A case-insensitive pattern with its case-closed sets marked case-sensitive: every \s,
// \S, \d and \D outside brackets, and every bracket set made only of them ("[\s\S]"),
// becomes "(?-i:...)". These sets already hold every case of their characters, so the
// pattern matches exactly the same texts; ICU, though, folds each set of a case-
// insensitive pattern over every case while compiling it, which for a set as large as \S
// costs more than the rest of a short command together. A pattern whose brackets cannot
// be read plainly (a "]" right after "[" or "[^", an unclosed bracket) is returned as it is.
std::string markCaseClosedSets(const std::string& pattern);

} // namespace morvane
