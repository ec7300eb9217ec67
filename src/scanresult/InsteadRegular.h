#pragma once
#include "store/Database.h"

#include <optional>
#include <string>
#include <vector>

namespace morvane {

// One placeholder replacement fed by a capture group (table InsteadRegularTableDB +
// cache extension). Its owner is a rule without child patterns, or a child pattern.
class InsteadRegular {
public:
    std::string _idStr;
    int _regexGroupID = 0;
    std::string _regexReplaceName;
    std::string _regexPid;

    static InsteadRegular fromRow(const Row& row);

    // The rule's own replacements (haveChild false) or those of all its child patterns.
    static std::vector<InsteadRegular> findInsteadsFrom(const std::string& ext, const std::string& ruleId,
                                                        bool haveChild);
    static std::vector<InsteadRegular> findRegexReplaceNameByPIDStr(const std::string& ownerId, const std::string& ext);
    static std::vector<InsteadRegular> findRegexReplaceNameByPIDStr(const std::string& ownerId);
    static std::vector<InsteadRegular> findRegexReplaceNameByIDStr(const std::string& id, const std::string& ext);
    static std::vector<InsteadRegular> findAllFromDB(Database& db, const std::string& ext);
    static bool insertWithInsteadRegular(const InsteadRegular& record, const std::string& ext, Database* db = nullptr);
    static bool updateWithInsteadRegular(const InsteadRegular& record, const std::string& ext, Database* db = nullptr);

    static std::optional<std::string> createTableSql(const std::string& ext);
    static std::optional<std::string> dropTableSql(const std::string& ext);
};

} // namespace morvane
