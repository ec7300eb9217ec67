/*
 * Builds and uses a trigram full-text index beside the History and Collection tables. ensureIndex
 * creates it once per table, with triggers that mirror each insert, each delete and each change of
 * id or summary. appendCondition adds an index MATCH to a query only when the key is long enough
 * and the index exists, and always follows it with the LIKE that decides the result. likePattern
 * and phrase shape the key for each of the two operands.
 */
#include "store/ScanSearch.h"

namespace morvane {

namespace {

std::string indexName(const std::string& table) {
    return table + "Search";
}

// Number of characters of valid UTF-8 text; -1 for anything else.
long utf8Length(const std::string& s) {
    long count = 0;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx
        // three, 11110xxx four. Any other lead byte, a sequence cut off by the end of the text, or
        // a following byte not of the form 10xxxxxx makes the whole text invalid.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size())
            return -1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return -1;
        i += len;
        ++count;
    }
    return count;
}

} // namespace

bool ScanSearch::ensureIndex(Database& db, const std::string& table) {
    if (table != "History" && table != "Collection")
        return false;
    if (!db.tableExists(table))
        return false;
    const std::string fts = indexName(table);
    // Holding the lock makes the existence check and the creation one step, so two callers cannot
    // both try to create the same index.
    std::lock_guard lock(db.mutex());
    if (db.tableExists(fts))
        return true;
    // The index holds no copy of the summaries (it reads them from the table), and
    // case-folded trigrams find every row the LIKE would, and possibly a few more that
    // the LIKE then drops.
    const std::string script = "CREATE VIRTUAL TABLE " + fts + " USING fts5(summary, content='" + table +
                               "', content_rowid='id', tokenize='trigram');"
                               "CREATE TRIGGER " +
                               fts + "_insert AFTER INSERT ON " + table + " BEGIN INSERT INTO " + fts +
                               "(rowid, summary) VALUES (new.id, new.summary); END;"
                               "CREATE TRIGGER " +
                               fts + "_delete AFTER DELETE ON " + table + " BEGIN INSERT INTO " + fts + "(" + fts +
                               ", rowid, summary) VALUES ('delete', old.id, old.summary); END;"
                               "CREATE TRIGGER " +
                               fts + "_update AFTER UPDATE OF id, summary ON " + table + " BEGIN INSERT INTO " + fts +
                               "(" + fts + ", rowid, summary) VALUES ('delete', old.id, old.summary); INSERT INTO " +
                               fts +
                               "(rowid, summary) VALUES (new.id, new.summary); END;"
                               "INSERT INTO " +
                               fts + "(" + fts + ") VALUES ('rebuild');";
    // The whole script runs inside one transaction, and the transaction's result is what this
    // function returns.
    return db.transaction([&] { return db.execScript(script); });
}

void ScanSearch::ensureIndexes(Database& db) {
    ensureIndex(db, "History");
    ensureIndex(db, "Collection");
}

void ScanSearch::appendCondition(Database& db, const std::string& table, const std::string& key, std::string& sql,
                                 SqlParams& params) {
    const std::string fts = indexName(table);
    // The MATCH placeholder is appended before the LIKE placeholder, and the bound values are
    // pushed in that same order.
    if (usesIndex(key) && db.tableExists(fts)) {
        sql += " AND id IN (SELECT rowid FROM " + fts + " WHERE " + fts + " MATCH ?)";
        params.emplace_back(phrase(key));
    }
    sql += " AND summary LIKE ? ESCAPE '\\'";
    params.emplace_back(likePattern(key));
}

// For example, the key 50%_off becomes %50\%\_off%.
std::string ScanSearch::likePattern(const std::string& key) {
    std::string out = "%";
    for (char c : key) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "%";
}

bool ScanSearch::usesIndex(const std::string& key) {
    // For example, "ab" has length 2 and uses the LIKE alone, while "abc" or three Chinese
    // characters have length 3 and use the index; invalid UTF-8 gives -1 and never uses the index.
    return utf8Length(key) >= 3;
}

// For example, a"b becomes "a""b", which the index takes as one phrase rather than as query
// syntax.
std::string ScanSearch::phrase(const std::string& key) {
    std::string out = "\"";
    for (char c : key) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace morvane
