#pragma once
#include "store/DBPageControl.h"
#include "store/ScanData.h"

#include <optional>
#include <string>
#include <vector>

namespace morvane {

// History in the shared store (table History of the shared database); deletion removes rows.
class HistoryDBManager {
public:
    static std::vector<ScanData> getHistoryByID(int64_t id);
    // Records the scan now; the new row id, 0 when the insert failed.
    static int64_t insertWithHistoryData(const ScanData& record);
    static bool updateWithHistoryData(const ScanData& record);
    static bool delWithHistoryData(const ScanData& record);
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
