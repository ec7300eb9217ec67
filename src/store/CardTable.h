#pragma once
#include "store/CardMessage.h"
#include "store/Database.h"
#include "store/DbManager.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The statements of the Card table in one store. The shared store removes a deleted
// card; the per-user store holds at most one card, marks it deleted (isdel -1) and
// stamps every local change with createTime, so that sync can carry it. Every value is
// bound. Failed statements change nothing; reads give empty results.
class CardTable {
public:
    explicit CardTable(DbManager::StoreClass store) : store_(store) {}

    std::shared_ptr<Database> db() const;
    bool perUser() const { return store_ == DbManager::StoreClass::PerUser; }

    // The row id of the last row, or -1 when there is none.
    int64_t lastId() const;
    // Inserts the card (qq stripped of leading and trailing blanks); the per-user row
    // takes the default status and time. False when the insert failed.
    bool insert(const CardMessage& card) const;
    // Inserts when the table is empty; otherwise changes every row (the per-user row
    // also comes back live, isdel 0, with a new createTime).
    bool update(const CardMessage& card) const;
    // Removes the card's image files, then the row (shared) or marks every row deleted
    // (per-user).
    bool remove(const CardMessage& card) const;
    // Every card newest first; the per-user store leaves deleted ones out.
    std::vector<Row> all() const;

    // Per-user sync: every column of every row merged into one map (the last row wins).
    nlohmann::json mergedColumns() const;
    // Per-user sync: a card from the service with its own status and time.
    bool insertSynced(const CardMessage& card, int isdel, const std::optional<std::string>& createTime) const;
    bool updateSynced(const CardMessage& card, int isdel, const std::optional<std::string>& createTime) const;

    // The image files of a card in the documents folder ("GUID.png", "GUID_qr.png",
    // "GUID_cardMessage.png"); none when the guid is empty or would name a file outside it.
    static std::vector<std::string> imageFiles(const std::optional<std::string>& guid);

private:
    DbManager::StoreClass store_;
};

} // namespace morvane
