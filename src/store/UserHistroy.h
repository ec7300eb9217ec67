#pragma once
#include "store/DBPageControl.h"
#include "store/ScanData.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// History in the per-user store, and its record: a ScanData with an identity across
// devices, a status (1 live, -1 deleted) and a sync flag (1 due for upload). Deletion
// only marks rows, so that sync can carry it to the service.
class UserHistroy : public ScanData {
public:
    std::optional<std::string> historyUUID;
    int isdel = 1;
    int isNeedSync = 1;

    static UserHistroy fromRow(const Row& row);

    // Deleted rows included.
    static std::vector<UserHistroy> getHistoryByID(int64_t id);
    // Records the scan now with a new UUID, due for upload; the row id, 0 on failure.
    static int64_t insertWithHistoryData(const ScanData& record);
    // Changes the record's content fields; the sync flag is not touched.
    static bool updateWithHistoryData(const ScanData& record);
    static bool delWithHistoryData(const ScanData& record);
    static bool delALL();
    static bool delWithType(const std::string& kindName);
    static std::vector<std::vector<UserHistroy>> getDataArrayWithTime(const std::optional<std::string>& searchKey,
                                                                      DBRange range);
    static std::vector<UserHistroy> getDataArrayWithType(const std::string& kindName,
                                                         const std::optional<std::string>& searchKey, DBRange range);
    static int getCountWithType(const std::optional<std::string>& kindName,
                                const std::optional<std::string>& searchKey);

    // Sync operations.
    static bool isExists(const std::string& uuid);
    // [{"historyStatus": isdel, "historyUUID": uuid}, ...]
    static nlohmann::json historyPullList();
    // One map per row due for upload.
    static nlohmann::json historySyncBeans();
    // Stores a record from the service (or the move at login) as in step: isNeedSync 0.
    static bool insertWithUserHistroy(const UserHistroy& record);
    static bool updateWithUserHistroy(const UserHistroy& record);
    static bool updateSyncSign(const std::string& uuid);
};

} // namespace morvane
