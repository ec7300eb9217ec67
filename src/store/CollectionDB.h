#pragma once
#include "store/DBPageControl.h"
#include "store/DbManager.h"
#include "store/ScanData.h"

#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The favourites as callers see it: every call goes to the shared store (CollectionDBManager)
// or the per-user store (UserCollection), chosen anew by the account state at each call.
class CollectionDB : public DbManager {
public:
    static StoreClass collectionClass() { return useClass(); }

    static std::vector<ScanData> getCollectionByID(int64_t id);
    static bool insertWithCollectionData(const ScanData& record);
    static bool delWithCollectionData(const ScanData& record);
    static bool delALL();
    static bool delWithType(const std::string& kindName);
    static std::vector<std::vector<ScanData>> getDataArrayWithTime(const std::optional<std::string>& searchKey,
                                                                   DBRange range);
    static std::vector<ScanData> getDataArrayWithType(const std::string& kindName,
                                                      const std::optional<std::string>& searchKey, DBRange range);
    static int getCountWithType(const std::optional<std::string>& kindName,
                                const std::optional<std::string>& searchKey);

    // Moves every shared favourite into the per-user store (live, not due for upload)
    // and removes it from the shared table. A row whose copy fails stays where it is.
    static bool moveCollectionDBToUserDB();
};

} // namespace morvane
