#pragma once
#include "store/DBPageControl.h"
#include "store/DbManager.h"
#include "store/ScanData.h"

#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The history as callers see it: every call goes to the shared store (HistoryDBManager)
// or the per-user store (UserHistroy), chosen anew by the account state at each call.
class HistoryDB : public DbManager {
public:
    static StoreClass historyClass() { return useClass(); }

    static std::vector<ScanData> getHistoryByID(int64_t id);
    static int64_t insertWithHistoryData(const ScanData& record);
    static bool updateWithHistoryData(const ScanData& record);
    static bool delWithHistoryData(const ScanData& record);
    static bool delALL();
    static bool delWithType(const std::string& kindName);
    static std::vector<std::vector<ScanData>> getDataArrayWithTime(const std::optional<std::string>& searchKey,
                                                                   DBRange range);
    static std::vector<ScanData> getDataArrayWithType(const std::string& kindName,
                                                      const std::optional<std::string>& searchKey, DBRange range);
    static int getCountWithType(const std::optional<std::string>& kindName,
                                const std::optional<std::string>& searchKey);

    // Moves every shared history row into the per-user store (live, not due for upload)
    // and removes it from the shared table. A row whose copy fails stays where it is.
    static bool moveHistoryDBToUserDB();
};

} // namespace morvane
