/*
 * Records a scan in history under a newly generated UUID, returning the table's result.
 */
#include "store/UserHistroy.h"

#include "platform/Uuid.h"

namespace morvane {

int64_t UserHistroy::insertWithHistoryData(const ScanData& r) {
    return table().insert(r, randomUuid());
}

} // namespace morvane
