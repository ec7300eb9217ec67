/*
 * Works out the account status that picks a store: a registered source is asked first, then the
 * status mirrored in the preferences is used. useClass maps status 2 to the shared store and any
 * other status to the per-user store.
 */
#include "store/DbManager.h"

#include "platform/Environment.h"

namespace morvane {

namespace {
struct StatusSource {
    std::function<std::optional<int>()> source;
};
} // namespace

void DbManager::setAccountStatusSource(std::function<std::optional<int>()> source) {
    env().service<StatusSource>().source = std::move(source);
}

int DbManager::accountStatus() {
    auto& s = env().service<StatusSource>();
    // A source that returns nothing falls through to the preferences, as if no source were set.
    if (s.source)
        if (auto status = s.source())
            return *status;
    const Preferences& prefs = env().preferences();
    if (prefs.getString("UserID").empty())
        return 2;
    return int(prefs.getInt("UserStates", 2));
}

DbManager::StoreClass DbManager::useClass() {
    return accountStatus() == 2 ? StoreClass::Shared : StoreClass::PerUser;
}

} // namespace morvane
