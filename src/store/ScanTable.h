#pragma once
#include "store/DBPageControl.h"
#include "store/Database.h"
#include "store/ScanData.h"

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The statements that history and favourites share, for one table ("History" or
// "Collection") in one store. In the shared store deletion removes rows; in the
// per-user store records carry a UUID, a status (isdel: 1 live, -1 deleted) and a sync
// flag, deletion only marks them, and every list and count leaves deleted rows out.
// Every value is bound; the search key is matched as a plain substring of the summary
// (ScanSearch).
class ScanTable {
public:
    enum class Store { Shared, PerUser };

    // `prefix` names the per-user columns and map keys: "history" (historyUUID,
    // historyStatus...) or "favour".
    ScanTable(std::string table, std::string prefix, Store store)
        : table_(std::move(table)), prefix_(std::move(prefix)), store_(store) {}

    std::shared_ptr<Database> db() const;
    bool perUser() const { return store_ == Store::PerUser; }
    const std::string& name() const { return table_; }
    std::string uuidColumn() const { return prefix_ + "UUID"; }

    std::vector<Row> byId(int64_t id) const;
    // Recording now; the per-user store also stores `uuid`. The new row id, 0 on failure.
    int64_t insert(const ScanData& d, const std::string& uuid) const;
    bool update(const ScanData& d) const;
    // Why the last insert or update failed (the database's own words, or that the store
    // cannot be opened); "" after one that succeeded.
    std::string lastError() const;
    bool remove(int64_t id) const;
    bool removeAll() const;
    bool removeKind(const std::string& kindName) const;
    // One page of rows, newest first, split into groups of one scanDate (newest date
    // first, each group newest first).
    std::vector<std::vector<Row>> timeGroups(const std::optional<std::string>& key, DBRange range) const;
    std::vector<Row> kindPage(const std::string& kindName, const std::optional<std::string>& key, DBRange range) const;
    int count(const std::optional<std::string>& kindName, const std::optional<std::string>& key) const;
    std::vector<Row> all() const;
    // Whether a live row holds exactly this content. A deleted row does not count: its
    // content can be stored again as a new record, while the deleted row stays to carry
    // its deletion to the service.
    bool hasCode(const std::optional<std::string>& code) const;

    // Per-user store only.
    bool isExists(const std::string& uuid) const;
    nlohmann::json pullList() const;
    nlohmann::json syncBeans() const;
    // A record from elsewhere with its own UUID, times and status: from the service, in
    // step with it (isNeedSync 0); from the shared store at login, `due` for upload.
    bool insertSynced(const ScanData& d, const std::optional<std::string>& uuid, int isdel, bool due = false) const;
    bool updateSynced(const std::string& uuid, int isdel, const std::optional<std::string>& scanTime,
                      const std::optional<std::string>& scanDate) const;
    bool updateSyncSign(const std::string& uuid) const;

private:
    std::string live() const; // " AND isdel<>-1" in the per-user store, else ""
    bool wrote(bool ok, Database* d) const;
    mutable std::mutex errorMutex_;
    mutable std::string lastError_;
    std::string table_;
    std::string prefix_;
    Store store_;
};

} // namespace morvane
