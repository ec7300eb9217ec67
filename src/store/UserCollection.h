#pragma once
#include "store/ScanStore.h"

namespace morvane {

// Favourites in the per-user store, and its record: a ScanData with an identity across
// devices, a status (1 live, -1 deleted) and a sync flag (1 due for upload). Deletion
// only marks rows, so that sync can carry it to the service.
class UserCollection : public ScanData, public ScanStore<UserCollection, FavouriteList, ScanTable::Store::PerUser> {
public:
    std::optional<std::string> favourUUID;
    int isdel = 1;
    int isNeedSync = 1;

    static UserCollection fromRow(const Row& row) { return perUserRecord(row, &UserCollection::favourUUID); }

    // Deleted rows included.
    static std::vector<UserCollection> getCollectionByID(int64_t id) { return byId(id); }
    // Refuses a content already among the favourites, deleted ones included; tells the user.
    static bool insertWithCollectionData(const ScanData& record);
    static bool delWithCollectionData(const ScanData& record) { return remove(record); }

    // Sync operations (isExists and updateSyncSign come with the store).
    // [{"favourStatus": isdel, "favourUUID": uuid}, ...]
    static nlohmann::json favourPullList() { return pullList(); }
    // One map per row due for upload.
    static nlohmann::json favourSyncBeans() { return syncBeans(); }
    // Stores a record from the service as in step: isNeedSync 0.
    static bool insertWithUserCollection(const UserCollection& record) {
        return insertSynced(record, record.favourUUID);
    }
    static bool updateWithUserCollection(const UserCollection& record) {
        return updateSynced(record, record.favourUUID);
    }
    // Stores a record of the shared store moved in at login, due for upload.
    static bool insertMovedCollection(const UserCollection& record) { return insertMoved(record, record.favourUUID); }
};

} // namespace morvane
