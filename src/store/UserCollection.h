#pragma once
#include "store/DBPageControl.h"
#include "store/ScanData.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// Favourites in the per-user store, and its record: a ScanData with an identity across
// devices, a status (1 live, -1 deleted) and a sync flag (1 due for upload). Deletion
// only marks rows, so that sync can carry it to the service.
class UserCollection : public ScanData {
public:
    std::optional<std::string> favourUUID;
    int isdel = 1;
    int isNeedSync = 1;

    static UserCollection fromRow(const Row& row);

    // Deleted rows included.
    static std::vector<UserCollection> getCollectionByID(int64_t id);
    // Refuses a content already among the favourites, deleted ones included; tells the user.
    static bool insertWithCollectionData(const ScanData& record);
    static bool delWithCollectionData(const ScanData& record);
    static bool delALL();
    static bool delWithType(const std::string& kindName);
    static std::vector<std::vector<UserCollection>> getDataArrayWithTime(const std::optional<std::string>& searchKey,
                                                                         DBRange range);
    static std::vector<UserCollection> getDataArrayWithType(const std::string& kindName,
                                                            const std::optional<std::string>& searchKey, DBRange range);
    static int getCountWithType(const std::optional<std::string>& kindName,
                                const std::optional<std::string>& searchKey);

    // Sync operations.
    static bool isExists(const std::string& uuid);
    // [{"favourStatus": isdel, "favourUUID": uuid}, ...]
    static nlohmann::json favourPullList();
    // One map per row due for upload.
    static nlohmann::json favourSyncBeans();
    // Stores a record from the service (or the move at login) as in step: isNeedSync 0.
    static bool insertWithUserCollection(const UserCollection& record);
    static bool updateWithUserCollection(const UserCollection& record);
    static bool updateSyncSign(const std::string& uuid);
};

} // namespace morvane
