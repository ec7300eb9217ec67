#include "store/UserCollection.h"

#include "platform/Uuid.h"
#include "store/FavouriteNotice.h"
#include "store/ScanRecords.h"
#include "store/ScanTable.h"

namespace morvane {

static const ScanTable& table() {
    static const ScanTable t("Collection", "favour", ScanTable::Store::PerUser);
    return t;
}

UserCollection UserCollection::fromRow(const Row& row) {
    UserCollection r;
    static_cast<ScanData&>(r) = ScanData::fromRow(row);
    if (!row.isNull("favourUUID"))
        r.favourUUID = row.text("favourUUID");
    r.isdel = int(row.integer("isdel"));
    r.isNeedSync = int(row.integer("isNeedSync"));
    return r;
}

std::vector<UserCollection> UserCollection::getCollectionByID(int64_t id) {
    return recordsFrom<UserCollection>(table().byId(id));
}

bool UserCollection::insertWithCollectionData(const ScanData& r) {
    // Deleted favourites count too: the content stays refused until sync drops it.
    if (table().hasCode(r.scanCode)) {
        showFavouriteNotice(false);
        return false;
    }
    table().insert(r, randomUuid());
    showFavouriteNotice(true);
    return true;
}

bool UserCollection::delWithCollectionData(const ScanData& r) {
    return table().remove(r.m_id);
}
bool UserCollection::delALL() {
    return table().removeAll();
}
bool UserCollection::delWithType(const std::string& kind) {
    return table().removeKind(kind);
}

std::vector<std::vector<UserCollection>> UserCollection::getDataArrayWithTime(const std::optional<std::string>& key,
                                                                              DBRange range) {
    return groupsFrom<UserCollection>(table().timeGroups(key, range));
}

std::vector<UserCollection> UserCollection::getDataArrayWithType(const std::string& kind,
                                                                 const std::optional<std::string>& key, DBRange range) {
    return recordsFrom<UserCollection>(table().kindPage(kind, key, range));
}

int UserCollection::getCountWithType(const std::optional<std::string>& kind, const std::optional<std::string>& key) {
    return table().count(kind, key);
}

bool UserCollection::isExists(const std::string& uuid) {
    return table().isExists(uuid);
}
nlohmann::json UserCollection::favourPullList() {
    return table().pullList();
}
nlohmann::json UserCollection::favourSyncBeans() {
    return table().syncBeans();
}

bool UserCollection::insertWithUserCollection(const UserCollection& r) {
    return table().insertSynced(r, r.favourUUID, r.isdel);
}

bool UserCollection::updateWithUserCollection(const UserCollection& r) {
    return r.favourUUID && table().updateSynced(*r.favourUUID, r.isdel, r.scanTime, r.scanDate);
}

bool UserCollection::updateSyncSign(const std::string& uuid) {
    return table().updateSyncSign(uuid);
}

} // namespace morvane
