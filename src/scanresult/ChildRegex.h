/*
 * A row of the child-pattern table, with static lookups, writes and table SQL, each run against
 * the table that the cache extension names.
 */
#pragma once
#include "store/Database.h"

#include <optional>
#include <string>
#include <vector>

namespace morvane {

// One child pattern of a rule (table ChildRegexTableDB + cache extension).
class ChildRegex {
public:
    std::string _idStr;
    // The _idStr of the owning rule; lookups by owner group rows on it.
    std::string _regexPid;
    std::string _regexContent;

    static ChildRegex fromRow(const Row& row);

    static std::vector<ChildRegex> findChildRegexByPIDStr(const std::string& pid, const std::string& ext);
    // The same lookup in the main cache extension.
    static std::vector<ChildRegex> findChildRegexByPIDStr(const std::string& pid);
    static std::optional<ChildRegex> findChildRegexByIDStr(const std::string& id, const std::string& ext);
    static std::vector<ChildRegex> findAllFromDB(Database& db, const std::string& ext);
    static bool insertWithChildRegex(const ChildRegex& record, const std::string& ext, Database* db = nullptr);
    static bool updateWithChildRegex(const ChildRegex& record, const std::string& ext, Database* db = nullptr);

    static std::optional<std::string> createTableSql(const std::string& ext);
    static std::optional<std::string> dropTableSql(const std::string& ext);
};

} // namespace morvane
