/*
 * Keeps the current QR and one-dimensional rule lists as one immutable snapshot, which reload
 * builds from the main cache and swaps in under the mutex. Readers copy the snapshot pointer, so
 * each keeps a consistent list while a reload replaces it.
 */
#include "scanresult/RuleLists.h"

#include "platform/Environment.h"
#include "store/CacheExtension.h"
#include "store/DB.h"

namespace morvane {

RuleLists& RuleLists::shared() {
    return env().service<RuleLists>();
}

void RuleLists::reload() {
    const std::string ext = CacheExtension::main();
    std::vector<ChildRegex> children;
    std::vector<InsteadRegular> replacements;
    // When the connection cannot be opened, the lists are compiled with no child patterns or
    // replacements.
    if (auto db = DB::open()) {
        children = ChildRegex::findAllFromDB(*db, ext);
        replacements = InsteadRegular::findAllFromDB(*db, ext);
    }
    auto make = [&](std::vector<RegularContent> rules) {
        return std::make_shared<const CompiledRules>(
            std::make_shared<const std::vector<RegularContent>>(std::move(rules)), children, replacements);
    };
    auto next = std::make_shared<const Snapshot>(
        Snapshot{make(RegularContent::findRegularContentsWithCodeType("qrcode", ext)),
                 make(RegularContent::findRegularContentsWithCodeType("onedcode", ext))});
    // Only the swap is locked; reading and compiling happen before it, so readers are not held up
    // by a reload.
    std::lock_guard lock(mutex_);
    current_ = std::move(next);
}

std::shared_ptr<const RuleLists::Snapshot> RuleLists::snapshot() {
    {
        std::lock_guard lock(mutex_);
        // Two first callers may both reload; each builds a whole snapshot, and the later swap is
        // the one that stays.
        if (current_)
            return current_;
    }
    reload();
    std::lock_guard lock(mutex_);
    return current_;
}

RuleLists::List RuleLists::QrCode_Array() {
    auto s = snapshot();
    // The aliasing pointer shares ownership of the compiled list, so the returned vector lives as
    // long as the caller holds it.
    return List(s->qr, &s->qr->rules());
}

RuleLists::List RuleLists::OneDCode_Array() {
    auto s = snapshot();
    return List(s->oned, &s->oned->rules());
}

RuleLists::List RuleLists::forCodeType(const std::string& codeType) {
    if (codeType == "qrcode")
        return QrCode_Array();
    if (codeType == "onedcode")
        return OneDCode_Array();
    // A fresh empty list rather than null, so callers can iterate over it without a check.
    return std::make_shared<const std::vector<RegularContent>>();
}

RuleLists::Compiled RuleLists::compiledForCodeType(const std::string& codeType) {
    if (codeType == "qrcode")
        return snapshot()->qr;
    if (codeType == "onedcode")
        return snapshot()->oned;
    return nullptr;
}

} // namespace morvane
