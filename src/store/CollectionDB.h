#pragma once
#include "store/CollectionDBManager.h"
#include "store/ScanFacade.h"
#include "store/UserCollection.h"

namespace morvane {

// The favourites as callers see it: every call goes to the shared store (CollectionDBManager)
// or the per-user store (UserCollection), chosen anew by the account state at each call.
class CollectionDB : public ScanFacade<CollectionDBManager, UserCollection> {
public:
    static StoreClass collectionClass() { return useClass(); }

    static std::vector<ScanData> getCollectionByID(int64_t id) { return byId(id); }
    static bool insertWithCollectionData(const ScanData& record) {
        return perUser() ? UserCollection::insertWithCollectionData(record)
                         : CollectionDBManager::insertWithCollectionData(record);
    }
    static bool delWithCollectionData(const ScanData& record) { return remove(record); }

    // Moves every shared favourite into the per-user store (live, not due for upload)
    // and removes it from the shared table. A row whose copy fails stays where it is.
    static bool moveCollectionDBToUserDB();
};

} // namespace morvane
