#pragma once
#include "store/ScanStore.h"

namespace morvane {

// History in the per-user store, and its record: a ScanData with an identity across
// devices, a status (1 live, -1 deleted) and a sync flag (1 due for upload). Deletion
// only marks rows, so that sync can carry it to the service.
class UserHistroy : public ScanData, public ScanStore<UserHistroy, HistoryList, ScanTable::Store::PerUser> {
public:
    std::optional<std::string> historyUUID;
    int isdel = 1;
    int isNeedSync = 1;

    static UserHistroy fromRow(const Row& row) { return perUserRecord(row, &UserHistroy::historyUUID); }

    // Deleted rows included.
    static std::vector<UserHistroy> getHistoryByID(int64_t id) { return byId(id); }
    // Records the scan now with a new UUID, due for upload; the row id, 0 on failure.
    static int64_t insertWithHistoryData(const ScanData& record);
    // Changes the record's content fields; the sync flag is not touched.
    static bool updateWithHistoryData(const ScanData& record) { return table().update(record); }
    static bool delWithHistoryData(const ScanData& record) { return remove(record); }

    // Sync operations (isExists and updateSyncSign come with the store).
    // [{"historyStatus": isdel, "historyUUID": uuid}, ...]
    static nlohmann::json historyPullList() { return pullList(); }
    // One map per row due for upload.
    static nlohmann::json historySyncBeans() { return syncBeans(); }
    // Stores a record from the service as in step: isNeedSync 0.
    static bool insertWithUserHistroy(const UserHistroy& record) { return insertSynced(record, record.historyUUID); }
    static bool updateWithUserHistroy(const UserHistroy& record) { return updateSynced(record, record.historyUUID); }
    // Stores a record of the shared store moved in at login, due for upload.
    static bool insertMovedHistroy(const UserHistroy& record) { return insertMoved(record, record.historyUUID); }
};

} // namespace morvane
