#pragma once
#include "store/ScanStore.h"

namespace morvane {

// History in the shared store (table History of the shared database); deletion removes rows.
class HistoryDBManager : public ScanStore<ScanData, HistoryList, ScanTable::Store::Shared> {
public:
    static std::vector<ScanData> getHistoryByID(int64_t id) { return byId(id); }
    // Records the scan now; the new row id, 0 when the insert failed.
    static int64_t insertWithHistoryData(const ScanData& record) { return table().insert(record, ""); }
    static bool updateWithHistoryData(const ScanData& record) { return table().update(record); }
    static bool delWithHistoryData(const ScanData& record) { return remove(record); }
};

} // namespace morvane
