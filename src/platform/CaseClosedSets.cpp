/*
 * Rewrites a regular expression so that \s, \S, \d, \D and bracket sets made only of them run
 * under "(?-i:...)". The pattern is scanned left to right and everything else is copied unchanged.
 * bracketEnd reads one bracket set, nested brackets included, and tells whether it holds only
 * those escapes; one set it cannot read makes markCaseClosedSets return the whole pattern
 * untouched.
 */
#include "platform/CaseClosedSets.h"

namespace morvane {

namespace {

bool caseClosedEscape(char c) {
    return c == 's' || c == 'S' || c == 'd' || c == 'D';
}

// The position just past the bracket set opening at `open`, or npos when it cannot be
// read plainly. `onlyClosed` tells whether the set holds nothing but case-closed escapes.
size_t bracketEnd(const std::string& p, size_t open, bool& onlyClosed) {
    onlyClosed = true;
    size_t i = open + 1;
    // A negated set is never marked, so "[^\d]" is copied as it is.
    if (i < p.size() && p[i] == '^') {
        onlyClosed = false;
        ++i;
    }
    // A set closing at once ("[]" or "[^]") is not read; npos makes the caller give the pattern
    // back unchanged.
    if (i < p.size() && p[i] == ']')
        return std::string::npos;
    int depth = 1;
    while (i < p.size()) {
        const char c = p[i];
        // An escape is taken as a pair, so "\]" does not close the set; "[\s\S]" keeps onlyClosed
        // true.
        if (c == '\\' && i + 1 < p.size()) {
            onlyClosed = onlyClosed && caseClosedEscape(p[i + 1]);
            i += 2;
            continue;
        }
        // Nested sets are counted, so "[a[b]]" ends at the outer bracket; any nesting unmarks the
        // set.
        if (c == '[') {
            if (i + 1 < p.size() && (p[i + 1] == ']' || (p[i + 1] == '^' && i + 2 < p.size() && p[i + 2] == ']')))
                return std::string::npos;
            ++depth;
            onlyClosed = false;
        } else if (c == ']') {
            if (--depth == 0)
                return i + 1;
        } else {
            onlyClosed = false;
        }
        ++i;
    }
    return std::string::npos;
}

} // namespace

std::string markCaseClosedSets(const std::string& p) {
    std::string out;
    out.reserve(p.size() + 16);
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (c == '\\' && i + 1 < p.size()) {
            const char e = p[i + 1];
            // A missing \E quotes the rest of the pattern.
            if (e == 'Q') { // quoted up to \E (or the end): copied as it is
                const size_t end = p.find("\\E", i + 2);
                const size_t stop = end == std::string::npos ? p.size() : end + 2;
                out.append(p, i, stop - i);
                i = stop;
            } else if (caseClosedEscape(e)) {
                out += "(?-i:\\";
                out += e;
                out += ')';
                i += 2;
            } else {
                out.append(p, i, 2);
                i += 2;
            }
            continue;
        }
        if (c == '[') {
            bool onlyClosed = false;
            const size_t end = bracketEnd(p, i, onlyClosed);
            if (end == std::string::npos)
                return p;
            if (onlyClosed)
                out += "(?-i:" + p.substr(i, end - i) + ")";
            else
                out.append(p, i, end - i);
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace morvane
