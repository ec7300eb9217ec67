/*
 * Moves shared history rows to the per-user store, giving each one a fresh random UUID first.
 */
#include "store/HistoryDB.h"

#include "platform/Uuid.h"

namespace morvane {

bool HistoryDB::moveHistoryDBToUserDB() {
    return moveToPerUser([](UserHistroy& r) {
        r.historyUUID = randomUuid();
        return UserHistroy::insertMovedHistroy(r);
    });
}

} // namespace morvane
