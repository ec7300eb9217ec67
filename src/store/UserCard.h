#pragma once
#include "store/CardTable.h"
#include "store/ScanRecords.h"

namespace morvane {

// The card in the per-user store, and its record: a CardMessage with a status (-1
// deleted, any other value live; a local change stores 0) and the time of its last
// change. The table holds at most one card; deletion only marks it, so that sync can
// carry it to the service, and the next update brings it back.
class UserCard : public CardMessage {
public:
    int isdel = 1;
    std::optional<std::string> createTime;

    static const CardTable& table() {
        static const CardTable t(DbManager::StoreClass::PerUser);
        return t;
    }
    static UserCard fromRow(const Row& row);

    static int64_t isExistCard() { return table().lastId(); }
    static bool insertWithCardMessage(const CardMessage& card) { return table().insert(card); }
    static bool updataWithCardMessage(const CardMessage& card) { return table().update(card); }
    static bool delWithCardMessage(const CardMessage& card) { return table().remove(card); }
    // Every live card, newest first.
    static std::vector<UserCard> getDataArray() { return recordsFrom<UserCard>(table().all()); }

    // Sync: every column of every row merged into one map (the last row wins).
    static nlohmann::json nameCardBean() { return table().mergedColumns(); }
    // Sync: a card from the service, stored with its own status and time.
    static bool insertWithUserCard(const UserCard& card) {
        return table().insertSynced(card, card.isdel, card.createTime);
    }
    static bool updataWithUserCard(const UserCard& card) {
        return table().updateSynced(card, card.isdel, card.createTime);
    }
};

} // namespace morvane
