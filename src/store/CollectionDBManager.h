#pragma once
#include "store/DBPageControl.h"
#include "store/ScanData.h"

#include <optional>
#include <string>
#include <vector>

namespace morvane {

// Favourites in the shared store (table Collection of the shared database).
class CollectionDBManager {
public:
    static std::vector<ScanData> getCollectionByID(int64_t id);
    // Refuses a content that is already a favourite; tells the user either way.
    static bool insertWithCollectionData(const ScanData& record);
    static bool delWithCollectionData(const ScanData& record);
    static bool delALL();
    static bool delWithType(const std::string& kindName);
    static std::vector<std::vector<ScanData>> getDataArrayWithTime(const std::optional<std::string>& searchKey,
                                                                   DBRange range);
    static std::vector<ScanData> getDataArrayWithType(const std::string& kindName,
                                                      const std::optional<std::string>& searchKey, DBRange range);
    static int getCountWithType(const std::optional<std::string>& kindName,
                                const std::optional<std::string>& searchKey);
    static std::vector<ScanData> getALL();
};

} // namespace morvane
