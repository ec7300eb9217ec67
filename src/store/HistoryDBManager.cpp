/*
 * Implements the shared-store history by handing each call to one ScanTable over table History.
 * Rows the table returns are turned into ScanData records or groups of them.
 */
#include "store/HistoryDBManager.h"

#include "store/ScanRecords.h"
#include "store/ScanTable.h"

namespace morvane {

// Built on first use and then shared by every call; C++11 makes this static initialisation
// thread-safe.
static const ScanTable& table() {
    static const ScanTable t("History", "history", ScanTable::Store::Shared);
    return t;
}

std::vector<ScanData> HistoryDBManager::getHistoryByID(int64_t id) {
    return recordsFrom<ScanData>(table().byId(id));
}
int64_t HistoryDBManager::insertWithHistoryData(const ScanData& r) {
    // Passes "" as the insert's second argument and returns the table's result as the row id,
    // which callers read as failed when it is 0.
    return table().insert(r, "");
}
bool HistoryDBManager::updateWithHistoryData(const ScanData& r) {
    return table().update(r);
}
bool HistoryDBManager::delWithHistoryData(const ScanData& r) {
    // Deletes by the record's m_id alone; its other fields are not looked at.
    return table().remove(r.m_id);
}
bool HistoryDBManager::delALL() {
    return table().removeAll();
}
bool HistoryDBManager::delWithType(const std::string& kind) {
    return table().removeKind(kind);
}

// The optional key and the range go to the table unchanged; an absent key is left for the table to
// handle.
std::vector<std::vector<ScanData>> HistoryDBManager::getDataArrayWithTime(const std::optional<std::string>& key,
                                                                          DBRange range) {
    return groupsFrom<ScanData>(table().timeGroups(key, range));
}

std::vector<ScanData> HistoryDBManager::getDataArrayWithType(const std::string& kind,
                                                             const std::optional<std::string>& key, DBRange range) {
    return recordsFrom<ScanData>(table().kindPage(kind, key, range));
}

// Both filters are optional and are forwarded to the table's count as they are.
int HistoryDBManager::getCountWithType(const std::optional<std::string>& kind, const std::optional<std::string>& key) {
    return table().count(kind, key);
}

std::vector<ScanData> HistoryDBManager::getALL() {
    return recordsFrom<ScanData>(table().all());
}

} // namespace morvane
