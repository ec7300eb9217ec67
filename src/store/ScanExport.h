#pragma once
// History and favourites written out for other programs: a spreadsheet or a script.
#include "store/ScanData.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane {

// Every field a user sees of each record, in the list's order: the id, the time in ISO
// 8601 (local time, as recorded), the kind (display name and key), the summary, the
// scanned text and the code type.
class ScanExport {
public:
    // RFC 4180 CSV in UTF-8 with a byte-order mark (so spreadsheets read the Chinese
    // kinds as such), a header line, CRLF line ends, every field quoted.
    static std::string csv(const std::vector<ScanData>& records);
    // A JSON array of objects with the same fields under the header's names.
    static nlohmann::json json(const std::vector<ScanData>& records);
    // "YYYY-MM-DD HH:MM:SS" as "YYYY-MM-DDTHH:MM:SS"; any other text as it is.
    static std::string isoTime(const std::string& stored);
};

} // namespace morvane
