// libFuzzer target for scanned name cards and calendar events: the seed's "namecard" and
// "schedule" rules with their child patterns (read from the seed SQL at start) run over
// any text, and the name-card parser fills a card from it.
#include "scanresult/CompiledRules.h"
#include "scanresult/NameCard.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sqlite3.h>
#include <sstream>
#include <string>

using namespace morvane;

namespace {

// A missing file gives empty text, which executes as nothing; the later prepare on the absent
// tables then aborts.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// NULL columns come back as empty strings.
std::string column(sqlite3_stmt* st, int i) {
    const auto* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// The card and event rules of the seed, as the rule cache holds them.
std::unique_ptr<CompiledRules> seedRules() {
    // The schema and seed run into a private in-memory database. Any failure aborts before the
    // first input, so no run uses partial rules.
    const std::string dir = std::string(MORVANE_SOURCE_DIR) + "/resources/db/MorvaneQr/";
    sqlite3* raw = nullptr;
    if (sqlite3_open(":memory:", &raw) != SQLITE_OK)
        std::abort();
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    for (const char* file : {"00-schema.sql", "10-seed-rules.sql"})
        if (sqlite3_exec(raw, fileText(dir + file).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
    auto rules = std::make_shared<std::vector<RegularContent>>();
    std::vector<ChildRegex> children;
    std::vector<InsteadRegular> replacements;
    auto each = [&](const char* sql, auto row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK)
            std::abort();
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    // Only the two rule types are taken, highest _order first; children and replacements are
    // loaded for all rules.
    each("SELECT _idStr, _regex, _ifHasChildRegex, _htmlContent, _type_en FROM RegularContentDB "
         "WHERE _type_en IN ('namecard', 'schedule') ORDER BY _order DESC",
         [&](sqlite3_stmt* st) {
             RegularContent r;
             r._idStr = column(st, 0);
             r._regex = column(st, 1);
             r._ifHasChildRegex = sqlite3_column_int(st, 2);
             r._htmlContent = column(st, 3);
             r._type_en = column(st, 4);
             rules->push_back(r);
         });
    each("SELECT _idStr, _regexPid, _regexContent FROM ChildRegexTableDB", [&](sqlite3_stmt* st) {
        children.push_back(ChildRegex{column(st, 0), column(st, 1), column(st, 2)});
    });
    each("SELECT _idStr, _regexGroupID, _regexReplaceName, _regexPid FROM InsteadRegularTableDB",
         [&](sqlite3_stmt* st) {
             InsteadRegular r;
             r._idStr = column(st, 0);
             r._regexGroupID = sqlite3_column_int(st, 1);
             r._regexReplaceName = column(st, 2);
             r._regexPid = column(st, 3);
             replacements.push_back(r);
         });
    // Exactly two rule rows must match the query, or start-up aborts.
    if (rules->size() != 2)
        std::abort();
    return std::make_unique<CompiledRules>(rules, children, replacements);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the seed is compiled once per process, on the first input.
    static const auto rules = seedRules();
    // The input bytes are taken as text as they are, with no UTF-8 check.
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Every rule and each of its child patterns run directly on the input, followed by rule choice
    // and the name-card parser. Their results are discarded, since only crashes count.
    for (size_t rule = 0; rule < rules->rules().size(); ++rule) {
        rules->ruleMatches(rule, text);
        for (size_t child = 0; child < rules->childrenOf(rule).size(); ++child)
            rules->childMatches(rule, child, text);
    }
    rules->choose(text);
    NameCard::nameCard(text, *rules);
    return 0;
}
