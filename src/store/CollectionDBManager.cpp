/*
 * Serves the favourites held in the shared database by handing each call to one ScanTable over the
 * Collection table. It converts that table's rows into ScanData records or date groups.
 */
#include "store/CollectionDBManager.h"

#include "store/FavouriteNotice.h"
#include "store/ScanRecords.h"
#include "store/ScanTable.h"

namespace morvane {

static const ScanTable& table() {
    // Built on first use and shared by every call afterwards. The language runs that first
    // initialisation only once, even when threads reach it together.
    static const ScanTable t("Collection", "favour", ScanTable::Store::Shared);
    return t;
}

std::vector<ScanData> CollectionDBManager::getCollectionByID(int64_t id) {
    return recordsFrom<ScanData>(table().byId(id));
}

bool CollectionDBManager::insertWithCollectionData(const ScanData& r) {
    // A record whose scanCode is already stored is refused, and the notice shows false. Otherwise
    // the record is inserted and the notice shows true, so the user hears either way.
    if (table().hasCode(r.scanCode)) {
        showFavouriteNotice(false);
        return false;
    }
    table().insert(r, "");
    showFavouriteNotice(true);
    return true;
}

bool CollectionDBManager::delWithCollectionData(const ScanData& r) {
    return table().remove(r.m_id);
}
bool CollectionDBManager::delALL() {
    return table().removeAll();
}
bool CollectionDBManager::delWithType(const std::string& kind) {
    return table().removeKind(kind);
}

std::vector<std::vector<ScanData>> CollectionDBManager::getDataArrayWithTime(const std::optional<std::string>& key,
                                                                             DBRange range) {
    return groupsFrom<ScanData>(table().timeGroups(key, range));
}

std::vector<ScanData> CollectionDBManager::getDataArrayWithType(const std::string& kind,
                                                                const std::optional<std::string>& key, DBRange range) {
    return recordsFrom<ScanData>(table().kindPage(kind, key, range));
}

int CollectionDBManager::getCountWithType(const std::optional<std::string>& kind,
                                          const std::optional<std::string>& key) {
    return table().count(kind, key);
}

std::vector<ScanData> CollectionDBManager::getALL() {
    return recordsFrom<ScanData>(table().all());
}

} // namespace morvane
