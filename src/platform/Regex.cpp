/*
 * Matches ICU regular expressions against UTF-8 text and hands back UTF-8 groups and byte offsets.
 * Patterns are compiled once per process into a shared cache keyed by case mode and pattern. Each
 * thread keeps its own matcher per pattern, holding a reference to the compiled pattern, and
 * reuses the UTF-16 copy of the last subject it saw. Both caches are emptied whole once they reach
 * kCacheLimit entries. Every matcher carries a time limit, and isSlow probes a pattern with
 * repetitive texts under a separate probe limit.
 */
#include "platform/Regex.h"

#include "platform/CaseClosedSets.h"
#include "platform/IcuRegex.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unordered_map>

namespace morvane {
namespace {

// A failed compile is cached too, so a bad pattern is not compiled again and its error is kept.
struct Compiled {
    std::unique_ptr<icu::RegexPattern> pattern; // null when the pattern does not compile
    std::string error;
};

// Counts calls to icuregex::compile for compileCount; a fast-form attempt and its fallback count
// once together, since the increment comes before both.
std::atomic<size_t> g_compiles{0};
constexpr size_t kCacheLimit = 8192;

// The prefix keeps the two case modes of one pattern apart: "a+" becomes "i:a+" or "c:a+".
std::string key(const std::string& pattern, bool ci) {
    return (ci ? "i:" : "c:") + pattern;
}

// Process-wide cache of compiled patterns; compiled patterns are immutable and shared.
std::shared_ptr<const Compiled> compiled(const std::string& pattern, bool ci) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const Compiled>> cache;
    const std::string k = key(pattern, ci);
    {
        std::lock_guard lock(mutex);
        auto it = cache.find(k);
        if (it != cache.end())
            return it->second;
    }
    // Compiled outside the lock so a slow compile does not block other threads. When two threads
    // miss at once, both compile, and emplace keeps the entry inserted first and returns it to
    // both.
    auto c = std::make_shared<Compiled>();
    c->pattern = icuregex::compile(pattern, ci, c->error);
    std::lock_guard lock(mutex);
    // Clearing the whole cache keeps memory bounded; entries already handed out live on through
    // their shared pointers.
    if (cache.size() >= kCacheLimit)
        cache.clear();
    return cache.emplace(k, std::move(c)).first->second;
}

// Per-thread matchers, one per pattern, reset onto the current subject. The subject's
// UTF-16 form is kept so that trying many patterns on one text converts it once.
struct ThreadState {
    std::string subjectUtf8;
    icu::UnicodeString subject;
    bool hasSubject = false;
    std::unordered_map<std::string, std::pair<std::shared_ptr<const Compiled>, std::unique_ptr<icu::RegexMatcher>>>
        matchers;
};

icu::RegexMatcher* matcherFor(const std::string& pattern, const std::string& text, bool ci) {
    thread_local ThreadState state;
    // The UTF-16 form is rebuilt only when the text differs, byte for byte, from the last one.
    if (!state.hasSubject || state.subjectUtf8 != text) {
        state.subjectUtf8 = text;
        state.subject = icu::UnicodeString::fromUTF8(text);
        state.hasSubject = true;
    }
    const std::string k = key(pattern, ci);
    auto it = state.matchers.find(k);
    if (it == state.matchers.end()) {
        auto c = compiled(pattern, ci);
        std::unique_ptr<icu::RegexMatcher> m;
        // A pattern that did not compile, or whose matcher could not be made or limited, is stored
        // with a null matcher, so later calls get null without retrying.
        if (c->pattern) {
            UErrorCode status = U_ZERO_ERROR;
            m.reset(c->pattern->matcher(status));
            if (m)
                m->setTimeLimit(Regex::kTimeLimit, status);
            if (U_FAILURE(status))
                m.reset();
        }
        // This clears only this thread's matchers; the cached subject is kept.
        if (state.matchers.size() >= kCacheLimit)
            state.matchers.clear();
        // The compiled pattern is kept beside its matcher because the matcher refers to it and the
        // process cache may drop its own copy.
        it = state.matchers.emplace(k, std::make_pair(std::move(c), std::move(m))).first;
    }
    icu::RegexMatcher* m = it->second.second.get();
    // reset binds the matcher to the current subject and restarts the search, so no state carries
    // over from an earlier call.
    if (m)
        m->reset(state.subject);
    return m;
}

// start and end are UTF-16 indices into s.
std::string utf8(const icu::UnicodeString& s, int32_t start, int32_t end) {
    std::string out;
    s.tempSubStringBetween(start, end).toUTF8String(out);
    return out;
}

} // namespace

// Group 0 is the whole match. A group that took no part gets an empty string and participated
// false, so the indices stay aligned with the pattern's groups.
RegexMatch icuregex::currentMatch(icu::RegexMatcher& m) {
    RegexMatch match;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString& input = m.input();
    const int32_t groups = m.groupCount();
    for (int32_t g = 0; g <= groups; ++g) {
        status = U_ZERO_ERROR;
        int32_t s = m.start(g, status);
        int32_t e = m.end(g, status);
        if (U_FAILURE(status) || s < 0) {
            match.groups.emplace_back();
            match.participated.push_back(false);
        } else {
            match.groups.push_back(utf8(input, s, e));
            match.participated.push_back(true);
        }
    }
    status = U_ZERO_ERROR;
    int32_t s = m.start(status);
    // The byte offset is the UTF-8 length of the text before the match: in "é1", a match of "1"
    // has UTF-16 start 1 and byte start 2.
    match.start = utf8(input, 0, s).size();
    match.end = match.start + match.groups[0].size();
    return match;
}

std::unique_ptr<icu::RegexPattern> icuregex::compile(const std::string& pattern, bool ci, std::string& error) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    ++g_compiles;
    if (ci) {
        // The same pattern with its case-closed sets left unfolded: the same matches,
        // compiled many times faster. Should ICU refuse the marked form, the pattern as
        // written decides (and gives the error).
        const std::string marked = markCaseClosedSets(pattern);
        if (marked != pattern) {
            std::unique_ptr<icu::RegexPattern> fast(icu::RegexPattern::compile(
                icu::UnicodeString::fromUTF8(marked), UREGEX_CASE_INSENSITIVE, parseError, status));
            if (U_SUCCESS(status))
                return fast;
            status = U_ZERO_ERROR;
        }
    }
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(pattern), ci ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_FAILURE(status)) {
        // The error is the name of ICU's status code; the parse position is not reported.
        error = u_errorName(status);
        return nullptr;
    }
    return compiled;
}

std::string Regex::compileError(const std::string& pattern, bool ci) {
    auto c = compiled(pattern, ci);
    return c->pattern ? std::string() : c->error;
}

int Regex::groupCount(const std::string& pattern) {
    // The group count does not depend on case, so the case-insensitive compile is reused; -1 means
    // the pattern does not compile.
    auto c = compiled(pattern, true);
    if (!c->pattern)
        return -1;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(c->pattern->matcher(status));
    return U_FAILURE(status) ? -1 : m->groupCount();
}

bool Regex::search(const std::string& pattern, const std::string& text, bool ci) {
    auto* m = matcherFor(pattern, text, ci);
    if (!m)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // find(0) searches from the start of the subject; a failing status, such as a time-out, counts
    // as no match.
    bool found = m->find(0, status);
    return U_SUCCESS(status) && found;
}

bool Regex::fullMatch(const std::string& pattern, const std::string& text, bool ci) {
    auto* m = matcherFor(pattern, text, ci);
    if (!m)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // matches requires the whole subject to match, unlike search.
    bool found = m->matches(status);
    return U_SUCCESS(status) && found;
}

std::optional<RegexMatch> Regex::firstMatch(const std::string& pattern, const std::string& text, bool ci) {
    auto* m = matcherFor(pattern, text, ci);
    if (!m)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!m->find(0, status) || U_FAILURE(status))
        return std::nullopt;
    return icuregex::currentMatch(*m);
}

std::vector<RegexMatch> Regex::allMatches(const std::string& pattern, const std::string& text, bool ci) {
    std::vector<RegexMatch> out;
    auto* m = matcherFor(pattern, text, ci);
    if (!m)
        return out;
    // Each find without a start index continues after the previous match, so each match is
    // collected once.
    while (m->find()) {
        out.push_back(icuregex::currentMatch(*m));
    }
    return out;
}

bool Regex::isSlow(const std::string& pattern, bool ci) {
    // A group followed by an unbounded repeat: "(...)*", "(...)+", "(...){2,}".
    if (!search("\\)[*+]|\\)\\{[0-9]*,[0-9]*\\}", pattern, false))
        return false;
    auto c = compiled(pattern, ci);
    if (!c->pattern)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(c->pattern->matcher(status));
    if (U_FAILURE(status))
        return false;
    // The probe runs under kProbeTimeLimit rather than the kTimeLimit of ordinary matching.
    m->setTimeLimit(kProbeTimeLimit, status);
    // The runs: common characters of codes, and every letter, digit and sign the pattern
    // itself names (the ones its repeats are most likely to take).
    std::string alphabet = "aA0 ./:-_@%=&?#,";
    // Printable characters of the pattern, other than space, are added once each if not already
    // present.
    for (char ch : pattern)
        if (ch > ' ' && ch < 0x7f && alphabet.find(ch) == std::string::npos)
            alphabet += ch;
    for (char ch : alphabet) {
        for (const char* end : {"\x01", "!", "\n"}) {
            // Each text is forty copies of one character followed by one of three endings, so a
            // repeat that takes the run and then fails at the end tries many ways to split it.
            const icu::UnicodeString text = icu::UnicodeString::fromUTF8(std::string(40, ch) + end);
            status = U_ZERO_ERROR;
            m->reset(text);
            m->find(status);
            // Only a time-out marks the pattern slow; a match, or any other error, does not.
            if (status == U_REGEX_TIME_OUT)
                return true;
        }
    }
    // Not slow means only that no probe ran out of time.
    return false;
}

size_t Regex::compileCount() {
    return g_compiles;
}

} // namespace morvane
