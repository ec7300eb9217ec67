#include "platform/RegexSet.h"

#include "platform/IcuRegex.h"

#include <mutex>
#include <unicode/unistr.h>

namespace morvane {

// One thread's working state: the subject in UTF-16 and a matcher per pattern, made on
// first use (making a matcher from a compiled pattern compiles nothing).
struct Matchers {
    icu::UnicodeString subject;
    std::vector<std::unique_ptr<icu::RegexMatcher>> byIndex;
};

struct RegexSet::Impl {
    // A pattern is compiled the first time it is tried: a text is usually decided by the
    // first few rules of a list, and a short command should not pay for compiling the rest.
    struct Slot {
        std::string text;
        std::once_flag compiled;
        std::unique_ptr<icu::RegexPattern> pattern; // null where the pattern does not compile
    };
    std::unique_ptr<Slot[]> slots;
    size_t count = 0;
    bool caseInsensitive = true;

    const icu::RegexPattern* pattern(size_t i) const {
        Slot& slot = slots[i];
        std::call_once(slot.compiled, [&] {
            std::string error;
            slot.pattern = icuregex::compile(slot.text, caseInsensitive, error);
        });
        return slot.pattern.get();
    }

    mutable std::mutex mutex;
    mutable std::vector<std::unique_ptr<Matchers>> idle;

    // Borrows a group of matchers set on `text` and gives it back to the pool afterwards.
    class Lease {
    public:
        Lease(const Impl& impl, const std::string& text) : impl_(impl) {
            {
                std::lock_guard lock(impl_.mutex);
                if (!impl_.idle.empty()) {
                    m_ = std::move(impl_.idle.back());
                    impl_.idle.pop_back();
                }
            }
            if (!m_) {
                m_ = std::make_unique<Matchers>();
                m_->byIndex.resize(impl_.count);
            }
            m_->subject = icu::UnicodeString::fromUTF8(text);
        }
        ~Lease() {
            std::lock_guard lock(impl_.mutex);
            impl_.idle.push_back(std::move(m_));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        // The matcher of pattern `i` reset onto the subject; null when the pattern is broken.
        icu::RegexMatcher* at(size_t i) {
            auto& m = m_->byIndex[i];
            if (!m) {
                const icu::RegexPattern* pattern = impl_.pattern(i);
                if (!pattern)
                    return nullptr;
                UErrorCode status = U_ZERO_ERROR;
                m.reset(pattern->matcher(status));
                if (m)
                    m->setTimeLimit(Regex::kTimeLimit, status);
                if (U_FAILURE(status)) {
                    m.reset();
                    return nullptr;
                }
            }
            m->reset(m_->subject);
            return m.get();
        }

    private:
        const Impl& impl_;
        std::unique_ptr<Matchers> m_;
    };
};

RegexSet::RegexSet(const std::vector<std::string>& patterns, bool ci) : impl_(std::make_unique<Impl>()) {
    impl_->count = patterns.size();
    impl_->caseInsensitive = ci;
    impl_->slots = std::make_unique<Impl::Slot[]>(patterns.size());
    for (size_t i = 0; i < patterns.size(); ++i)
        impl_->slots[i].text = patterns[i];
}

RegexSet::~RegexSet() = default;

size_t RegexSet::size() const {
    return impl_->count;
}

std::optional<size_t> RegexSet::firstFound(const std::string& text, std::vector<size_t>* timedOut) const {
    Impl::Lease lease(*impl_, text);
    for (size_t i = 0; i < impl_->count; ++i) {
        icu::RegexMatcher* m = lease.at(i);
        if (!m)
            continue;
        // The matcher was just reset onto the subject, so the search starts at its beginning.
        UErrorCode status = U_ZERO_ERROR;
        const bool found = m->find(status);
        if (status == U_REGEX_TIME_OUT && timedOut)
            timedOut->push_back(i);
        if (found && U_SUCCESS(status))
            return i;
    }
    return std::nullopt;
}

std::vector<RegexMatch> RegexSet::allMatches(size_t index, const std::string& text, bool* timedOut) const {
    std::vector<RegexMatch> out;
    if (index >= impl_->count)
        return out;
    Impl::Lease lease(*impl_, text);
    icu::RegexMatcher* m = lease.at(index);
    if (!m)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    while (m->find(status) && U_SUCCESS(status))
        out.push_back(icuregex::currentMatch(*m));
    if (status == U_REGEX_TIME_OUT) {
        out.clear();
        if (timedOut)
            *timedOut = true;
    }
    return out;
}

} // namespace morvane
