#pragma once
#include "store/Database.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// One top-level recognition rule (table RegularContentDB + cache extension).
// Reads and writes go to the shared connection unless a connection is given (the
// install and the cache copy hold their own).
class RegularContent {
public:
    std::string _idStr;
    std::string _regex;
    int _ifHasChildRegex = 0;
    std::string _htmlContent;
    int _ifHasChildHtml = 0;
    std::string _type_en;
    std::string _type_ch;
    int _version = 1;
    std::string _summary;
    std::string _htmlURL;
    int _order = 0;
    std::string _codetype = "qrcode";
    std::string _sortNumber;
    std::string _sharetext;

    static RegularContent fromRow(const Row& row);

    // Rules of one code type in descending _order (equal orders in row order); the
    // record's _codetype is the argument.
    static std::vector<RegularContent> findRegularContentsWithCodeType(const std::string& codeType,
                                                                       const std::string& ext);
    static std::vector<RegularContent> findAllQrCode();
    static std::vector<RegularContent> findAllOneDCode();
    static std::vector<RegularContent> findAllFromDB(Database& db, const std::string& ext);
    // The share text of the last row of the kind on the main cache; nothing without a row.
    static std::optional<std::string> findShareContentWithTypeEN(const std::string& typeEn);
    // [{"id": _idStr, "ver": _version}, ...] in row order.
    static nlohmann::json findRegularContentALL(const std::string& ext);

    bool isExistsAtCache(const std::string& ext) const;
    static bool insertWithRegularContent(const RegularContent& record, const std::string& ext, Database* db = nullptr);
    static bool updateWithRegularContent(const RegularContent& record, const std::string& ext, Database* db = nullptr);

    // Table statements of one cache (the schema and its drop); nothing for an unknown extension.
    static std::optional<std::string> createTableSql(const std::string& ext);
    static std::optional<std::string> dropTableSql(const std::string& ext);
};

} // namespace morvane
