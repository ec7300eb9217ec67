#pragma once
#include "store/Database.h"

#include <string>

namespace morvane {

// The content search of the history and favourites lists. A search is a substring match
// on the summary (SQLite LIKE, ASCII letters in either case, "%" and "_" in the key taken
// literally). Over a long history a plain LIKE reads every row, so each table has a
// trigram index of its summaries, "<table>Search", kept in step by triggers: a key of
// three characters or more first narrows the rows through the index and the LIKE then
// decides, so the index only ever speeds the search up and never changes its result.
// Keys shorter than a trigram use the LIKE alone.
class ScanSearch {
public:
    // Creates the index and its triggers for `table` where they are missing (a store made
    // from an older template) and fills it from the rows already there. False when the
    // table is missing or SQLite refuses; the search then falls back to the LIKE alone.
    static bool ensureIndex(Database& db, const std::string& table);
    // Both tables of one store.
    static void ensureIndexes(Database& db);

    // Appends the search condition for `key` to a statement that reads `table` of `db`
    // (whose rows are named by their id) and binds its values.
    static void appendCondition(Database& db, const std::string& table, const std::string& key, std::string& sql,
                                SqlParams& params);

    // The LIKE operand of a substring search for `key`, with "%", "_" and the escape
    // character itself escaped by "\".
    static std::string likePattern(const std::string& key);
    // Whether the index can serve `key`: valid UTF-8 of at least three characters.
    static bool usesIndex(const std::string& key);
    // The key as one full-text phrase ("" doubled inside the quotes).
    static std::string phrase(const std::string& key);
};

} // namespace morvane
