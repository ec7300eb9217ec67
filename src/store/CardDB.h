#pragma once
#include "store/CardDBManager.h"
#include "store/DbManager.h"
#include "store/UserCard.h"

namespace morvane {

// The card as callers see it: every call goes to the shared store (CardDBManager) or the
// per-user store (UserCard), chosen anew by the account state at each call.
class CardDB : public DbManager {
public:
    static StoreClass cardClass() { return useClass(); }

    static int64_t isExistCard() { return perUser() ? UserCard::isExistCard() : CardDBManager::isExistCard(); }
    static bool insertWithCardMessage(const CardMessage& card) {
        return perUser() ? UserCard::insertWithCardMessage(card) : CardDBManager::insertWithCardMessage(card);
    }
    static bool updataWithCardMessage(const CardMessage& card) {
        return perUser() ? UserCard::updataWithCardMessage(card) : CardDBManager::updataWithCardMessage(card);
    }
    static bool delWithCardMessage(const CardMessage& card) {
        return perUser() ? UserCard::delWithCardMessage(card) : CardDBManager::delWithCardMessage(card);
    }
    static std::vector<CardMessage> getDataArray() {
        if (!perUser())
            return CardDBManager::getDataArray();
        auto cards = UserCard::getDataArray();
        return std::vector<CardMessage>(cards.begin(), cards.end());
    }

private:
    static bool perUser() { return cardClass() == StoreClass::PerUser; }
};

} // namespace morvane
