#pragma once
#include "store/HistoryDBManager.h"
#include "store/ScanFacade.h"
#include "store/UserHistroy.h"

namespace morvane {

// The history as callers see it: every call goes to the shared store (HistoryDBManager)
// or the per-user store (UserHistroy), chosen anew by the account state at each call.
class HistoryDB : public ScanFacade<HistoryDBManager, UserHistroy> {
public:
    static StoreClass historyClass() { return useClass(); }

    static std::vector<ScanData> getHistoryByID(int64_t id) { return byId(id); }
    static int64_t insertWithHistoryData(const ScanData& record) {
        return perUser() ? UserHistroy::insertWithHistoryData(record) : HistoryDBManager::insertWithHistoryData(record);
    }
    static bool updateWithHistoryData(const ScanData& record) {
        return perUser() ? UserHistroy::updateWithHistoryData(record) : HistoryDBManager::updateWithHistoryData(record);
    }
    static bool delWithHistoryData(const ScanData& record) { return remove(record); }

    // Moves every shared history row into the per-user store (live, not due for upload)
    // and removes it from the shared table. A row whose copy fails stays where it is.
    static bool moveHistoryDBToUserDB();
};

} // namespace morvane
