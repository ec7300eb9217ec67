/*
 * Stores a scanned record as a favourite under a newly generated UUID.
 */
#include "store/UserCollection.h"

#include "platform/Uuid.h"

namespace morvane {

bool UserCollection::insertWithCollectionData(const ScanData& r) {
    return insertFavourite(r, randomUuid());
}

} // namespace morvane
