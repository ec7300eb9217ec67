/*
 * Builds a UserCard from a stored row: the CardMessage columns first, then the status and change
 * time.
 */
#include "store/UserCard.h"

namespace morvane {

UserCard UserCard::fromRow(const Row& row) {
    UserCard c;
    static_cast<CardMessage&>(c) = CardMessage::fromRow(row);
    c.isdel = int(row.integer("isdel"));
    c.createTime = row.textOrEmpty("createTime");
    return c;
}

} // namespace morvane
