#pragma once
#include "store/ScanStore.h"

namespace morvane {

// Favourites in the shared store (table Collection of the shared database).
class CollectionDBManager : public ScanStore<ScanData, FavouriteList, ScanTable::Store::Shared> {
public:
    static std::vector<ScanData> getCollectionByID(int64_t id) { return byId(id); }
    // Refuses a content that is already a favourite; tells the user either way.
    static bool insertWithCollectionData(const ScanData& record) { return insertFavourite(record, ""); }
    static bool delWithCollectionData(const ScanData& record) { return remove(record); }
};

} // namespace morvane
