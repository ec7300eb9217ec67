#include "store/ScanData.h"

namespace morvane {

static std::optional<std::string> column(const Row& row, const char* name) {
    if (!row.has(name) || row.isNull(name))
        return std::nullopt;
    return row.text(name);
}

ScanData ScanData::fromRow(const Row& row) {
    ScanData d;
    d.m_id = row.integer("id");
    d.scanCode = column(row, "scanCode");
    d.scanType = column(row, "scanType");
    d.scanType_ch = column(row, "scanType_ch");
    d.scanDate = column(row, "scanDate");
    d.scanTime = column(row, "scanTime");
    d.summary = column(row, "summary");
    d.codeType = column(row, "codeType");
    return d;
}

} // namespace morvane
