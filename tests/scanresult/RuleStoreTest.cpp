/*
 * Tests the rule tables through the static methods of RegularContent, ChildRegex and
 * InsteadRegular. It covers ordering of rules, reading NULL columns, switching between the main
 * and tmp table sets through the mainext preference, refusing unknown extensions, round-tripping
 * quoted values and updates, linking child patterns and replacements to their rules, and the
 * checkRules report. Each test starts from empty tables created by the fixture.
 */
#include "scanresult/ChildRegex.h"
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"
#include "scanresult/RuleCheck.h"
#include "store/DB.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

// Builds a rule with only the fields the tests look at. The html and share text derive from the
// id, so rule("b", 5) has the share text share b.
RegularContent rule(const std::string& id, int order, const std::string& codeType = "qrcode",
                    const std::string& regex = "x") {
    RegularContent r;
    r._idStr = id;
    r._regex = regex;
    r._htmlContent = "$wap$/" + id + ".html";
    r._type_en = "text";
    r._type_ch = "文本";
    r._order = order;
    r._codetype = codeType;
    r._sharetext = "share " + id;
    return r;
}

class RuleStore : public test::HomeTest {
protected:
    void SetUp() override {
        db = DB::open();
        ASSERT_TRUE(db);
        // Start from empty rule tables in both caches.
        for (const std::string ext : {"", "tmp"}) {
            db->exec(*RegularContent::dropTableSql(ext));
            db->exec(*ChildRegex::dropTableSql(ext));
            db->exec(*InsteadRegular::dropTableSql(ext));
            db->exec(*RegularContent::createTableSql(ext));
            db->exec(*ChildRegex::createTableSql(ext));
            db->exec(*InsteadRegular::createTableSql(ext));
        }
    }
    std::shared_ptr<Database> db;
};

} // namespace

TEST_F(RuleStore, DescendingOrderAndEqualOrdersInRowOrder) {
    // Orders 5, 10, 5, 5 read back as a, b, c, d: highest order first, ties in insertion order.
    // The onedcode rule is left out of the qrcode list.
    for (auto& r : {rule("b", 5), rule("a", 10), rule("c", 5), rule("d", 5), rule("p", 99, "onedcode")})
        ASSERT_TRUE(RegularContent::insertWithRegularContent(r, ""));
    std::vector<std::string> ids;
    for (auto& r : RegularContent::findAllQrCode())
        ids.push_back(r._idStr);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "d"}));
    auto oned = RegularContent::findAllOneDCode();
    ASSERT_EQ(oned.size(), 1u);
    EXPECT_EQ(oned[0]._codetype, "onedcode");
    EXPECT_TRUE(RegularContent::findRegularContentsWithCodeType("other", "").empty());
}

TEST_F(RuleStore, NullColumnsReadAsEmptyAndShareTextOfTheLaterRow) {
    // This raw insert leaves _sharetext and _htmlURL NULL and _version at its column default.
    db->exec("insert into RegularContentDB (_idStr,_regex,_ifHasChildRegex,_htmlContent,_ifHasChildHtml,_type_en,"
             "_type_ch,_sharetext,_htmlURL) values ('n','x',0,'p',0,'tel','电话',NULL,NULL)");
    auto rules = RegularContent::findAllQrCode();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0]._sharetext, "");
    EXPECT_EQ(rules[0]._htmlURL, "");
    EXPECT_EQ(rules[0]._version, 1); // column default

    auto first = rule("s1", 1), second = rule("s2", 1);
    first._type_en = second._type_en = "namecard";
    RegularContent::insertWithRegularContent(first, "");
    RegularContent::insertWithRegularContent(second, "");
    // Two rows share the type namecard, and the later row's text is returned.
    EXPECT_EQ(RegularContent::findShareContentWithTypeEN("namecard"), "share s2");
    EXPECT_EQ(RegularContent::findShareContentWithTypeEN("tel"), "");
    // A type with NULL share text gives an empty string, while a type with no row gives no value.
    EXPECT_FALSE(RegularContent::findShareContentWithTypeEN("nothing").has_value());
}

TEST_F(RuleStore, MainExtensionSwitchesTheTablesRead) {
    RegularContent::insertWithRegularContent(rule("main", 1), "");
    RegularContent::insertWithRegularContent(rule("spare", 1), "tmp");
    EXPECT_EQ(RegularContent::findAllQrCode().at(0)._idStr, "main");
    // The preference is read on each query, so the next query reads the tmp tables.
    home.env().preferences().set("mainext", "tmp");
    EXPECT_EQ(RegularContent::findAllQrCode().at(0)._idStr, "spare");
    EXPECT_TRUE(rule("spare", 1).isExistsAtCache("tmp"));
    EXPECT_FALSE(rule("spare", 1).isExistsAtCache(""));
}

TEST_F(RuleStore, UnknownExtensionsNeverReachTheStatement) {
    // Only known extensions are accepted. Any other extension makes inserts fail, queries return
    // nothing and table SQL absent, and a bad mainext reads as no rules. The History table still
    // exists afterwards.
    EXPECT_FALSE(RegularContent::insertWithRegularContent(rule("x", 1), "; DROP TABLE History"));
    EXPECT_TRUE(RegularContent::findRegularContentsWithCodeType("qrcode", "x; --").empty());
    EXPECT_FALSE(RegularContent::createTableSql("../x").has_value());
    home.env().preferences().set("mainext", "evil");
    EXPECT_TRUE(RegularContent::findAllQrCode().empty());
    EXPECT_TRUE(db->tableExists("History"));
}

TEST_F(RuleStore, ValuesWithQuotesAndUpdates) {
    // The id and pattern hold both kinds of quote and a backslash. The summary adds an emoji and
    // Chinese text. All of them must read back unchanged.
    auto r = rule("q'1", 3, "qrcode", R"(^[^'"\\]+$)");
    r._summary = "it's \"quoted\" \\ 😀 名片";
    ASSERT_TRUE(RegularContent::insertWithRegularContent(r, ""));
    auto back = RegularContent::findAllQrCode().at(0);
    EXPECT_EQ(back._idStr, "q'1");
    EXPECT_EQ(back._regex, r._regex);
    EXPECT_EQ(back._summary, r._summary);
    r._version = 7;
    r._order = 42;
    // Update matches by id, so the same row now has version 7. findRegularContentALL returns it as
    // JSON with id and ver keys.
    ASSERT_TRUE(RegularContent::updateWithRegularContent(r, ""));
    auto all = RegularContent::findRegularContentALL("");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["id"], "q'1");
    EXPECT_EQ(all[0]["ver"], 7);
}

TEST_F(RuleStore, ChildPatternsAndReplacements) {
    auto parent = rule("card", 5);
    parent._ifHasChildRegex = 1;
    RegularContent::insertWithRegularContent(parent, "");
    RegularContent::insertWithRegularContent(rule("plain", 4), "");
    ChildRegex::insertWithChildRegex({"c1", "card", "N:([^;]+)"}, "");
    ChildRegex::insertWithChildRegex({"c2", "card", "TEL:([^;]+)"}, "");
    // Child ids are unique, so a second c1 is refused.
    EXPECT_FALSE(ChildRegex::insertWithChildRegex({"c1", "card", "dup"}, "")); // unique child id
    InsteadRegular::insertWithInsteadRegular({"i1", 1, "$name$", "c1"}, "");
    InsteadRegular::insertWithInsteadRegular({"i2", 1, "$tel$", "c2"}, "");
    InsteadRegular::insertWithInsteadRegular({"i3", 0, "$all$", "plain"}, "");

    auto kids = ChildRegex::findChildRegexByPIDStr("card");
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[1]._regexContent, "TEL:([^;]+)");
    EXPECT_EQ(ChildRegex::findChildRegexByIDStr("c2", "")->_regexPid, "card");
    EXPECT_FALSE(ChildRegex::findChildRegexByIDStr("zz", "").has_value());

    // With true, the replacements come from the rule's children c1 and c2. With false, they come
    // from rows owned by the rule itself, and card owns none directly.
    auto viaChildren = InsteadRegular::findInsteadsFrom("", "card", true);
    ASSERT_EQ(viaChildren.size(), 2u);
    EXPECT_EQ(viaChildren[0]._regexReplaceName, "$name$");
    EXPECT_EQ(InsteadRegular::findInsteadsFrom("", "plain", false).size(), 1u);
    EXPECT_TRUE(InsteadRegular::findInsteadsFrom("", "card", false).empty());

    ASSERT_TRUE(InsteadRegular::updateWithInsteadRegular({"i3", 2, "$x$", "plain"}, ""));
    EXPECT_EQ(InsteadRegular::findRegexReplaceNameByIDStr("i3", "").at(0)._regexGroupID, 2);
}

TEST_F(RuleStore, CheckReportsBrokenPatternsAndOrphans) {
    RegularContent::insertWithRegularContent(rule("ok", 2, "qrcode", "^(a)$"), "");
    RegularContent::insertWithRegularContent(rule("broken", 1, "qrcode", "(unclosed"), "");
    ChildRegex::insertWithChildRegex({"orphan", "missing-rule", "x"}, "");
    InsteadRegular::insertWithInsteadRegular({"i-ok", 1, "$a$", "ok"}, "");
    InsteadRegular::insertWithInsteadRegular({"i-far", 3, "$b$", "ok"}, "");
    InsteadRegular::insertWithInsteadRegular({"i-lost", 1, "$c$", "gone"}, "");
    std::vector<std::string> ids;
    for (const auto& p : checkRules(""))
        ids.push_back(p.id);
    // Problems are listed rules first, then children, then replacements. broken does not compile,
    // orphan names a missing parent, i-far uses group 3 of a pattern with one group, and i-lost
    // names a missing owner.
    EXPECT_EQ(ids, (std::vector<std::string>{"broken", "orphan", "i-far", "i-lost"}));
}
