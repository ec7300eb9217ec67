/*
 * Gives each test empty rule tables in the main database and helpers that insert rules, child
 * patterns and replacements one row at a time.
 */
#pragma once
#include "scanresult/ChildRegex.h"
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"
#include "scanresult/RuleLists.h"
#include "store/DB.h"

#include <string>

namespace morvane::test {

// Empties the rule tables of the main cache so that a test states its own rules, and
// offers short ways to add them. reload() makes the in-memory lists see them.
class RuleFixture {
public:
    // Each table is dropped and created again, so rows left by earlier tests or by the shipped
    // cache are gone before the test adds its own.
    RuleFixture() {
        auto db = DB::open();
        db->exec(*RegularContent::dropTableSql(""));
        db->exec(*ChildRegex::dropTableSql(""));
        db->exec(*InsteadRegular::dropTableSql(""));
        db->exec(*RegularContent::createTableSql(""));
        db->exec(*ChildRegex::createTableSql(""));
        db->exec(*InsteadRegular::createTableSql(""));
    }

    RegularContent& rule(const std::string& id, const std::string& regex, const std::string& page,
                         const std::string& summary = "", int order = 0, const std::string& codeType = "qrcode",
                         const std::string& typeEn = "text", const std::string& typeCh = "文本") {
        RegularContent r;
        r._idStr = id;
        r._regex = regex;
        r._htmlContent = page;
        r._summary = summary;
        r._order = order;
        r._codetype = codeType;
        r._type_en = typeEn;
        r._type_ch = typeCh;
        // The returned reference is the fixture's own copy, overwritten by the next rule() call;
        // changes to it are not written back.
        pending_ = r;
        RegularContent::insertWithRegularContent(r, "");
        return pending_;
    }
    void child(const std::string& id, const std::string& ruleId, const std::string& regex) {
        ChildRegex c;
        c._idStr = id;
        c._regexPid = ruleId;
        c._regexContent = regex;
        ChildRegex::insertWithChildRegex(c, "");
        auto db = DB::open();
        // The parent's flag is set by id after the insert, so the parent rule must be added first
        // or the update changes no row.
        db->exec("UPDATE RegularContentDB SET _ifHasChildRegex = 1 WHERE _idStr = ?", {ruleId});
    }
    void replace(const std::string& ownerId, int group, const std::string& name) {
        InsteadRegular i;
        // The counter keeps ids unique when owner, group and name repeat: owner "r1", group 2,
        // name "phone" gives "r1-phone-2-1", then "r1-phone-2-2".
        i._idStr = ownerId + "-" + name + "-" + std::to_string(group) + "-" + std::to_string(++counter_);
        i._regexGroupID = group;
        i._regexReplaceName = name;
        i._regexPid = ownerId;
        InsteadRegular::insertWithInsteadRegular(i, "");
    }
    void reload() { RuleLists::shared().reload(); }

private:
    RegularContent pending_;
    int counter_ = 0;
};

} // namespace morvane::test
