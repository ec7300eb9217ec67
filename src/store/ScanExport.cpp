/*
 * Turns scan records into CSV text and a JSON array from one shared column list. fields() gives
 * each record's values in kColumns order, with absent fields as empty strings; csv() quotes and
 * joins them into lines, and json() pairs them with the column names as keys.
 */
#include "store/ScanExport.h"

namespace morvane {

namespace {

// These are the header names and the JSON keys; their order must match the values fields()
// returns, because both outputs pair them by index.
const std::vector<std::string> kColumns = {"id", "time", "kind", "kindKey", "summary", "text", "codeType"};

std::vector<std::string> fields(const ScanData& d) {
    return {std::to_string(d.m_id),     ScanExport::isoTime(d.scanTime.value_or("")),
            d.scanType_ch.value_or(""), d.scanType.value_or(""),
            d.summary.value_or(""),     d.scanCode.value_or(""),
            d.codeType.value_or("")};
}

// A field between double quotes, its own quotes doubled.
std::string quoted(const std::string& field) {
    // For example, the text a"b comes out as "a""b".
    std::string out = "\"";
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string line(const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + quoted(values[i]);
    return out + "\r\n";
}

} // namespace

std::string ScanExport::isoTime(const std::string& stored) {
    // Only a value of exactly 19 characters, punctuated like YYYY-MM-DD HH:MM:SS, is changed, and
    // only its space at position 10 becomes T; any other value passes through unchanged.
    if (stored.size() == 19 && stored[10] == ' ' && stored[4] == '-' && stored[13] == ':')
        return stored.substr(0, 10) + "T" + stored.substr(11);
    return stored;
}

std::string ScanExport::csv(const std::vector<ScanData>& records) {
    // The byte-order mark comes before the header line, and each record then adds one
    // CRLF-terminated line.
    std::string out = "\xEF\xBB\xBF" + line(kColumns);
    for (const auto& r : records)
        out += line(fields(r));
    return out;
}

nlohmann::json ScanExport::json(const std::vector<ScanData>& records) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : records) {
        const auto values = fields(r);
        nlohmann::json item = nlohmann::json::object();
        for (size_t i = 0; i < kColumns.size(); ++i)
            item[kColumns[i]] = i == 0 ? nlohmann::json(r.m_id) : nlohmann::json(values[i]);
        out.push_back(item);
    }
    return out;
}

} // namespace morvane
