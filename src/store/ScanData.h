#pragma once
#include "store/Database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace morvane {

// One history or favourite record. Every text field may be absent (a NULL column).
class ScanData {
public:
    int64_t m_id = 0;
    std::optional<std::string> scanCode;
    std::optional<std::string> scanType;    // kind key (type_en)
    std::optional<std::string> scanType_ch; // kind display name (type_ch)
    std::optional<std::string> scanDate;    // date of recording (UTC calendar date)
    std::optional<std::string> scanTime;    // local date and time of recording
    std::optional<std::string> summary;     // primary and optional secondary part joined by ","
    std::optional<std::string> codeType;    // "qrcode" or "onedcode"

    // m_id from column id, the text fields from the columns of the same names.
    static ScanData fromRow(const Row& row);
    bool operator==(const ScanData&) const = default;
};

// A text field as a bound value: absent is NULL.
inline SqlValue sqlText(const std::optional<std::string>& v) {
    return v ? SqlValue(*v) : SqlValue(std::monostate{});
}

} // namespace morvane
