#pragma once
#include "store/DBPageControl.h"
#include "store/FavouriteNotice.h"
#include "store/ScanRecords.h"
#include "store/ScanTable.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace morvane {

// The two lists of scans: the table and the prefix of the per-user columns and map keys.
struct HistoryList {
    static constexpr const char* kTable = "History";
    static constexpr const char* kPrefix = "history";
};
struct FavouriteList {
    static constexpr const char* kTable = "Collection";
    static constexpr const char* kPrefix = "favour";
};

// One list of scans in one store, with the operations the history and the favourites
// share in it. `Record` is what the store reads (ScanData in the shared store, the
// per-user record type in the per-user store). The statements are ScanTable's; the
// classes built on this only give the operations their names.
template <class Record, class List, ScanTable::Store S> class ScanStore {
public:
    static const ScanTable& table() {
        static const ScanTable t(List::kTable, List::kPrefix, S);
        return t;
    }

    static bool delALL() { return table().removeAll(); }
    static bool delWithType(const std::string& kindName) { return table().removeKind(kindName); }
    static std::vector<std::vector<Record>> getDataArrayWithTime(const std::optional<std::string>& searchKey,
                                                                 DBRange range) {
        return groupsFrom<Record>(table().timeGroups(searchKey, range));
    }
    static std::vector<Record> getDataArrayWithType(const std::string& kindName,
                                                    const std::optional<std::string>& searchKey, DBRange range) {
        return recordsFrom<Record>(table().kindPage(kindName, searchKey, range));
    }
    static int getCountWithType(const std::optional<std::string>& kindName,
                                const std::optional<std::string>& searchKey) {
        return table().count(kindName, searchKey);
    }

    // Every row, for the move at login.
    static std::vector<Record> getALL() requires(S == ScanTable::Store::Shared) {
        return recordsFrom<Record>(table().all());
    }

    // Sync operations of the per-user store.
    static bool isExists(const std::string& uuid) requires(S == ScanTable::Store::PerUser) {
        return table().isExists(uuid);
    }
    static bool updateSyncSign(const std::string& uuid) requires(S == ScanTable::Store::PerUser) {
        return table().updateSyncSign(uuid);
    }
    static nlohmann::json pullList() requires(S == ScanTable::Store::PerUser) { return table().pullList(); }
    static nlohmann::json syncBeans() requires(S == ScanTable::Store::PerUser) { return table().syncBeans(); }

    // The record of a row id (deleted rows included), and its deletion by its row id.
    static std::vector<Record> byId(int64_t id) { return recordsFrom<Record>(table().byId(id)); }
    static bool remove(const ScanData& record) { return table().remove(record.m_id); }

protected:
    // A per-user record from its row: the shared fields, the UUID of the list's own
    // column into `uuid`, the status and the sync flag.
    static Record perUserRecord(const Row& row,
                                std::optional<std::string> Record::*uuid) requires(S == ScanTable::Store::PerUser) {
        Record r;
        static_cast<ScanData&>(r) = ScanData::fromRow(row);
        if (const std::string column = table().uuidColumn(); !row.isNull(column))
            r.*uuid = row.text(column);
        r.isdel = int(row.integer("isdel"));
        r.isNeedSync = int(row.integer("isNeedSync"));
        return r;
    }
    // A record from the service, stored or updated by its
    // UUID as in step with the service.
    static bool insertSynced(const Record& r,
                             const std::optional<std::string>& uuid) requires(S == ScanTable::Store::PerUser) {
        return table().insertSynced(r, uuid, r.isdel);
    }
    // A record of the shared store brought in at login: the service has never seen it, so
    // it is due for upload.
    static bool insertMoved(const Record& r,
                            const std::optional<std::string>& uuid) requires(S == ScanTable::Store::PerUser) {
        return table().insertSynced(r, uuid, r.isdel, true);
    }
    static bool updateSynced(const Record& r,
                             const std::optional<std::string>& uuid) requires(S == ScanTable::Store::PerUser) {
        return uuid && table().updateSynced(*uuid, r.isdel, r.scanTime, r.scanDate);
    }

    // The favourites insert: refuses a content the table already holds (deleted rows
    // included, so a deleted favourite stays refused until sync drops it) and tells the
    // user the outcome either way: "收藏成功" only once the row is stored.
    static bool insertFavourite(const ScanData& record,
                                const std::string& uuid) requires std::is_same_v<List, FavouriteList> {
        if (table().hasCode(record.scanCode)) {
            showFavouriteNotice(FavouriteOutcome::Duplicate);
            return false;
        }
        if (table().insert(record, uuid) == 0) {
            showFavouriteNotice(FavouriteOutcome::Failed, table().lastError());
            return false;
        }
        showFavouriteNotice(FavouriteOutcome::Added);
        return true;
    }

public:
    // Why the last insert or update of this list failed; "" after one that succeeded.
    static std::string lastWriteError() { return table().lastError(); }
};

} // namespace morvane
