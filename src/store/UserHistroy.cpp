#include "store/UserHistroy.h"

#include "platform/Uuid.h"
#include "store/ScanRecords.h"
#include "store/ScanTable.h"

namespace morvane {

static const ScanTable& table() {
    static const ScanTable t("History", "history", ScanTable::Store::PerUser);
    return t;
}

UserHistroy UserHistroy::fromRow(const Row& row) {
    UserHistroy r;
    static_cast<ScanData&>(r) = ScanData::fromRow(row);
    if (!row.isNull("historyUUID"))
        r.historyUUID = row.text("historyUUID");
    r.isdel = int(row.integer("isdel"));
    r.isNeedSync = int(row.integer("isNeedSync"));
    return r;
}

std::vector<UserHistroy> UserHistroy::getHistoryByID(int64_t id) {
    return recordsFrom<UserHistroy>(table().byId(id));
}
int64_t UserHistroy::insertWithHistoryData(const ScanData& r) {
    return table().insert(r, randomUuid());
}
bool UserHistroy::updateWithHistoryData(const ScanData& r) {
    return table().update(r);
}
bool UserHistroy::delWithHistoryData(const ScanData& r) {
    return table().remove(r.m_id);
}
bool UserHistroy::delALL() {
    return table().removeAll();
}
bool UserHistroy::delWithType(const std::string& kind) {
    return table().removeKind(kind);
}

std::vector<std::vector<UserHistroy>> UserHistroy::getDataArrayWithTime(const std::optional<std::string>& key,
                                                                        DBRange range) {
    return groupsFrom<UserHistroy>(table().timeGroups(key, range));
}

std::vector<UserHistroy> UserHistroy::getDataArrayWithType(const std::string& kind,
                                                           const std::optional<std::string>& key, DBRange range) {
    return recordsFrom<UserHistroy>(table().kindPage(kind, key, range));
}

int UserHistroy::getCountWithType(const std::optional<std::string>& kind, const std::optional<std::string>& key) {
    return table().count(kind, key);
}

bool UserHistroy::isExists(const std::string& uuid) {
    return table().isExists(uuid);
}
nlohmann::json UserHistroy::historyPullList() {
    return table().pullList();
}
nlohmann::json UserHistroy::historySyncBeans() {
    return table().syncBeans();
}

bool UserHistroy::insertWithUserHistroy(const UserHistroy& r) {
    return table().insertSynced(r, r.historyUUID, r.isdel);
}

bool UserHistroy::updateWithUserHistroy(const UserHistroy& r) {
    return r.historyUUID && table().updateSynced(*r.historyUUID, r.isdel, r.scanTime, r.scanDate);
}

bool UserHistroy::updateSyncSign(const std::string& uuid) {
    return table().updateSyncSign(uuid);
}

} // namespace morvane
