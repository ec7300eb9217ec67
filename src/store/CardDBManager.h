#pragma once
#include "store/CardTable.h"
#include "store/ScanRecords.h"

namespace morvane {

// The card in the shared store (table Card of the shared database); deletion removes the row.
class CardDBManager {
public:
    static const CardTable& table() {
        static const CardTable t(DbManager::StoreClass::Shared);
        return t;
    }
    // The row id of the last card, or -1 when there is none.
    static int64_t isExistCard() { return table().lastId(); }
    static bool insertWithCardMessage(const CardMessage& card) { return table().insert(card); }
    // Inserts when there is no card yet; otherwise changes every row.
    static bool updataWithCardMessage(const CardMessage& card) { return table().update(card); }
    // Removes the card's image files and its row.
    static bool delWithCardMessage(const CardMessage& card) { return table().remove(card); }
    // Every card, newest first.
    static std::vector<CardMessage> getDataArray() { return recordsFrom<CardMessage>(table().all()); }
};

} // namespace morvane
