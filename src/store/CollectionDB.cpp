/*
 * Moves the shared favourites into the per-user store, giving each moved row a fresh random
 * favourUUID before its insert.
 */
#include "store/CollectionDB.h"

#include "platform/Uuid.h"

namespace morvane {

bool CollectionDB::moveCollectionDBToUserDB() {
    return moveToPerUser([](UserCollection& r) {
        r.favourUUID = randomUuid();
        return UserCollection::insertMovedCollection(r);
    });
}

} // namespace morvane
