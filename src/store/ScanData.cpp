/*
 * Builds a ScanData from one store row: m_id from column id, and each text field from its
 * same-named column, absent where that column is NULL.
 */
#include "store/ScanData.h"

namespace morvane {

ScanData ScanData::fromRow(const Row& row) {
    ScanData d;
    d.m_id = row.integer("id");
    d.scanCode = row.optionalText("scanCode");
    d.scanType = row.optionalText("scanType");
    d.scanType_ch = row.optionalText("scanType_ch");
    d.scanDate = row.optionalText("scanDate");
    d.scanTime = row.optionalText("scanTime");
    d.summary = row.optionalText("summary");
    d.codeType = row.optionalText("codeType");
    return d;
}

} // namespace morvane
