// The seed rule set: it checks clean, the business-card child patterns give the fields
// the name-card parser reads, and a table of scanned texts (hostile ones included) gets
// the kind, page, history line and a clean page address from interpretation.
#include "platform/Environment.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "scanresult/ChildRegex.h"
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"
#include "scanresult/RuleCheck.h"
#include "scanresult/RuleLists.h"
#include "scanresult/ScanResult.h"
#include "store/DB.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <map>

namespace morvane {
namespace {

// Id of the business-card rule in the seed tables; cardFields reads only the child patterns stored
// under it.
const char* kCardRule = "6a1f3c2e-0b7d-4c51-9e3a-1d2f4b5c6a27";

class SeedRulesTest : public test::HomeTest {
protected:
    // Every test reads the seed tables, so a database that fails to open stops the test at once.
    void SetUp() override { ASSERT_TRUE(DB::open()); }

    // The card fields the name-card parser reads: every child pattern of the card rule
    // in stored order, each replacement's group of the first match, a later value
    // replacing an earlier one, "" and ":" ignored.
    static std::map<std::string, std::string> cardFields(const std::string& text) {
        std::map<std::string, std::string> fields;
        // Children are visited in stored order, so when two children fill the same field, the
        // later one's value is kept.
        for (const auto& child : ChildRegex::findChildRegexByPIDStr(kCardRule, "")) {
            // Run once per child; a child that does not match contributes none of its
            // replacements.
            auto m = Regex::firstMatch(child._regexContent, text);
            for (const auto& r : InsteadRegular::findRegexReplaceNameByPIDStr(child._idStr, "")) {
                // A replacement naming a group beyond the match's groups is skipped rather than
                // read out of range.
                if (!m || r._regexGroupID >= static_cast<int>(m->groups.size()))
                    continue;
                const std::string& v = m->groups[r._regexGroupID];
                if (v.empty() || v == ":")
                    continue;
                // The placeholder name with its dollar signs removed is the field key, so "$name$"
                // becomes "name".
                fields[text::replaceAll(r._regexReplaceName, "$", "")] = v;
            }
        }
        return fields;
    }
};

// Each problem becomes its own failure, so one run reports all of them instead of stopping at the
// first.
TEST_F(SeedRulesTest, RuleCheckFindsNothing) {
    auto problems = checkRules("");
    for (const auto& p : problems)
        ADD_FAILURE() << p.table << " " << p.id << ": " << p.message;
}

TEST_F(SeedRulesTest, BusinessCardPatternsFillTheCardFields) {
    using Fields = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        std::string text;
        Fields expected;
    };
    // These cases check that escaped "\;" separators stay inside a value and that a field name
    // inside a value is not read as a field. In vCard 3.0, ADR keeps everything after its two
    // empty leading parts, while zip takes the postal part, "30314", on its own.
    const std::vector<Case> cases = {
        {"the client's own card",
         "MECARD:N:Li;TEL:123;NOTE:Q Q:456;;",
         {{"name", "Li"}, {"mobile", "123"}, {"note", "Q Q:456"}}},
        {"a full MECARD",
         "MECARD:N:张伟;ORG:墨文科技;TIL:经理;TEL:13800138000;TEL:010-88886666;URL:http://m.example;DIV:http://"
         "weibo.example/zw;"
         "EMAIL:zw@m.example;ADR:北京市海淀区;NOTE:微信:zw88;NICKNAME:阿伟;;",
         {{"name", "张伟"},
          {"company", "墨文科技"},
          {"title", "经理"},
          {"mobile", "13800138000"},
          {"phone", "010-88886666"},
          {"url", "http://m.example"},
          {"weibo", "http://weibo.example/zw"},
          {"email", "zw@m.example"},
          {"address", "北京市海淀区"},
          {"note", "微信:zw88"},
          {"nickname", "阿伟"}}},
        {"escaped separators stay in their field",
         "MECARD:N:A\\;B;NOTE:x\\;N:fake;;",
         {{"name", "A\\;B"}, {"note", "x\\;N:fake"}}},
        {"a field name inside a value is not a field",
         "MECARD:NOTE:TEL:1;N:Real;;",
         {{"name", "Real"}, {"note", "TEL:1"}}},
        {"vCard 3.0",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Gump;Forrest;;Mr.;\r\nFN:Forrest Gump\r\nORG:Bubba Gump Shrimp Co.\r\n"
         "TITLE:Shrimp Man\r\nTEL;TYPE=WORK,VOICE:(111) 555-1212\r\nTEL;TYPE=CELL:(404) 555-1212\r\n"
         "TEL;TYPE=WORK,FAX:(404) 555-1213\r\nADR;TYPE=WORK:;;100 Waters Edge;Baytown;LA;30314;USA\r\n"
         "EMAIL:forrestgump@example.com\r\nURL:http://www.example.com\r\nNOTE:Likes shrimp\r\nNICKNAME:Run\r\n"
         "X-SINA-WEIBO:http://weibo.example/fg\r\nEND:VCARD",
         {{"name", "Forrest Gump"},
          {"company", "Bubba Gump Shrimp Co."},
          {"title", "Shrimp Man"},
          {"phone", "(111) 555-1212"},
          {"mobile", "(404) 555-1212"},
          {"fax", "(404) 555-1213"},
          {"address", "100 Waters Edge;Baytown;LA;30314;USA"},
          {"zip", "30314"},
          {"email", "forrestgump@example.com"},
          {"url", "http://www.example.com"},
          {"note", "Likes shrimp"},
          {"nickname", "Run"},
          {"weibo", "http://weibo.example/fg"}}},
        {"vCard 2.1 without FN takes N",
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:张;三;;;\nTEL;CELL;VOICE:13900000000\nEND:VCARD",
         {{"name", "张;三"}, {"mobile", "13900000000"}}},
        {"vCard 4.0 telephone URIs",
         "BEGIN:VCARD\nVERSION:4.0\nFN:Ann Lee\nTEL;VALUE=uri;TYPE=\"cell,voice\":tel:+1-555-0100\n"
         "TEL;VALUE=uri;TYPE=home:tel:+1-555-0111\nEND:VCARD",
         {{"name", "Ann Lee"}, {"mobile", "+1-555-0100"}, {"phone", "+1-555-0111"}}},
        {"a MECARD-looking line inside a vCard is not read as MECARD",
         "BEGIN:VCARD\nFN:Real\nNOTE:MECARD:N:Fake;\nEND:VCARD",
         {{"name", "Real"}, {"note", "MECARD:N:Fake;"}}},
    };
    // The whole map is compared, so an extra field from a stray match fails the case as surely as
    // a missing one.
    for (const auto& c : cases)
        EXPECT_EQ(cardFields(c.text), c.expected) << c.name;
}

// ---------------------------------------------------------------------------------
// Interpretation of sample texts with the seed rules.

struct Interpreted {
    // True when a rule matched, the negation of notFoundType.
    bool matched = false;
    std::string kind;
    std::string page; // the page file, or "secure:/path" for a page on the secure page host
    std::string summary;
    std::string address; // the filled page address
};

// Reduces a ScanResult to the values the sample table lists, with the page named by address.
// "$wap$/pm.html#!~..." gives "pm.html". An address starting with the secure host and "/" gives
// "secure:" plus the path up to "?".
Interpreted interpret(const std::string& text, const std::string& codeType) {
    ScanResult r = ScanResult::interpret(text, codeType);
    Interpreted out{!r.notFoundType, r.type_en.value_or(""), "", r.summary, r.htmlContent.value_or("")};
    // Read at each call, so the page names follow whatever host the settings hold.
    const std::string secure = env().settings().get("secureHost");
    if (auto m = Regex::firstMatch("^\\$wap\\$/([^?#]+)", out.address, false))
        out.page = m->groups[1];
    else if (out.address.rfind(secure + "/", 0) == 0)
        out.page = "secure:" + out.address.substr(secure.size()).substr(0, out.address.find('?') - secure.size());
    return out;
}

struct Sample {
    const char* codeType;
    std::string text;
    const char* kind; // "" when no rule matches
    const char* page;
    std::string summary;
};

// A 5017-character address and a 100000-character text probe size handling; both must still get
// the http and text pages.
const std::string kLongUrl = "http://a.example/" + std::string(5000, 'x');
const std::string kHugeText = std::string(100000, 'x');
// "MECARD:" followed by 20000 copies of "A:b;", 80007 characters with no N field, so the card
// matches but its summary is empty.
std::string hostileCard() {
    std::string s = "MECARD:";
    for (int i = 0; i < 20000; ++i)
        s += "A:b;";
    return s;
}
const std::string kHostileCard = hostileCard();

// Built once on first use and shared by later calls, so the large strings are not copied again per
// test.
const std::vector<Sample>& samples() {
    static const std::vector<Sample> all = {
        // web addresses
        {"qrcode", "http://www.example.com", "http", "http.html", "http://www.example.com"},
        {"qrcode", "HTTPS://EXAMPLE.COM/A?B=1&C=2", "http", "http.html", "HTTPS://EXAMPLE.COM/A?B=1&C=2"},
        {"qrcode", "  https://example.com/path  ", "http", "http.html", "https://example.com/path"},
        {"qrcode", "https://example.com/has space", "text", "text.html", "https://example.com/has space"},
        {"qrcode", "http://e.example/\"><script>alert(1)</script>", "http", "http.html",
         "http://e.example/\"><script>alert(1)</script>"},
        {"qrcode", kLongUrl, "http", "http.html", kLongUrl},
        {"qrcode", "ftp://example.com/file", "text", "text.html", "ftp://example.com/file"},
        // marketing codes, refined by their service code
        {"qrcode", "http://m.example.com/c?ZQ_M_11abc", "http", "secure:/loganal/m/scan.action", "$title$"},
        {"qrcode", "ZQ_M_11ABCDEF", "http", "secure:/loganal/m/scan.action", "$title$"},
        {"qrcode", "ZQ_M_10X", "ticket", "secure:/loganal/m/scan.action", "$title$"},
        {"qrcode", "zq_m_60xyz", "kms", "secure:/loganal/m/scan.action", "$title$"},
        {"qrcode", "ZQ_M_65abc", "activity", "secure:/loganal/m/scan.action", "$title$"},
        {"qrcode", "ZQ_M_12abc", "map", "secure:/loganal/m/scan.action", "$title$"},
        {"qrcode", "ZQ_M_99X", "http", "secure:/loganal/m/scan.action", "$title$"},
        {"qrcode", "ZQ_M_11", "text", "text.html", "ZQ_M_11"},
        // editable codes
        {"qrcode", "ZQ_DV_Ab12Cd34", "dovi", "dovi.html", "Dovi Ab12Cd34"},
        {"qrcode", "ZQ_DV_ab", "text", "text.html", "ZQ_DV_ab"},
        {"qrcode", "ZQ_DV_Ab12Cd34<script>", "text", "text.html", "ZQ_DV_Ab12Cd34<script>"},
        // H-codes
        {"qrcode", "H*CPC*http://h.example/x", "http", "http.html", "http://h.example/x"},
        {"qrcode", "H*CPC*会员卡 No.8848", "text", "text.html", "H码 会员卡 No.8848"},
        {"qrcode", "h*cpc*lower", "text", "text.html", "H码 lower"},
        {"qrcode", "H*CPC*", "text", "text.html", "H码 "},
        // Wi-Fi
        {"qrcode", "WIFI:T:WPA;S:Home;P:secret;;", "wifi", "wifi.html", "Home"},
        {"qrcode", "WIFI:S:My\\;Net;T:WEP;P:a\\\\b;H:true;;", "wifi", "wifi.html", "My\\;Net"},
        {"qrcode", "wifi:T:nopass;S:Open Cafe;;", "wifi", "wifi.html", "Open Cafe"},
        {"qrcode", "WIFI:T:WPA;P:x;;", "wifi", "wifi.html", ""},
        // telephone and short messages
        {"qrcode", "tel:10086", "tel", "tel.html", "10086"},
        {"qrcode", "TEL:+86 (10) 8888-6666", "tel", "tel.html", "+86 (10) 8888-6666"},
        {"qrcode", "tel:abc", "text", "text.html", "tel:abc"},
        {"qrcode", "tel:10086\n<script>", "text", "text.html", "tel:10086\n<script>"},
        {"qrcode", "smsto:10086:hello", "sms", "sms.html", "10086"},
        {"qrcode", "SMSTO:10086:a:b", "sms", "sms.html", "10086"},
        {"qrcode", "sms:10086?body=hi%20there", "sms", "sms.html", "10086"},
        {"qrcode", "smsto::only body", "sms", "sms.html", ""},
        // e-mail
        {"qrcode", "mailto:a@example.com", "email", "email.html", "a@example.com"},
        {"qrcode", "MAILTO:A@B.CN?subject=Hi&body=There", "email", "email.html", "A@B.CN"},
        {"qrcode", "mailto:no-at-sign", "text", "text.html", "mailto:no-at-sign"},
        {"qrcode", "MATMSG:TO:x@y.com;SUB:Hi;BODY:Yo;;", "email", "email.html", "x@y.com"},
        {"qrcode", "MATMSG:SUB:Only subject;;", "email", "email.html", ""},
        // business cards
        {"qrcode", "MECARD:N:Li;TEL:123;NOTE:Q Q:456;;", "namecard", "namecard.html", "Li"},
        {"qrcode", "MECARD:N:张伟;ORG:墨文;TEL:138;;", "namecard", "namecard.html", "张伟"},
        {"qrcode", "MECARD:N: ;Li;TEL:1;;", "namecard", "namecard.html", ""},
        {"qrcode", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Forrest Gump\r\nEND:VCARD", "namecard", "namecard.html",
         "Forrest Gump"},
        {"qrcode", "BEGIN:VCARD\nVERSION:2.1\nN:Gump;Forrest;;Mr.;\nEND:VCARD", "namecard", "namecard.html",
         "Gump;Forrest"},
        {"qrcode", "MECARD:N:<b>x</b>\\;y;;", "namecard", "namecard.html", "<b>x</b>\\;y"},
        {"qrcode", kHostileCard, "namecard", "namecard.html", ""},
        // calendar events and positions
        {"qrcode", "BEGIN:VEVENT\r\nSUMMARY:周会\r\nDTSTART:20261215T093000\r\nDTEND:20261215T103000\r\nEND:VEVENT",
         "schedule", "schedule.html", "周会"},
        {"qrcode",
         "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nSUMMARY:Launch\nDTSTART:20270101\nEND:VEVENT\nEND:VCALENDAR",
         "schedule", "schedule.html", "Launch"},
        {"qrcode", "BEGIN:VTODO\nSUMMARY:x\nEND:VTODO", "text", "text.html", "BEGIN:VTODO\nSUMMARY:x\nEND:VTODO"},
        {"qrcode", "geo:39.9087,116.3975", "map", "map.html", "39.9087,116.3975"},
        {"qrcode", "GEO:-33.8688,151.2093?q=Sydney", "map", "map.html", "-33.8688,151.2093"},
        {"qrcode", "geo:abc", "text", "text.html", "geo:abc"},
        // text, hostile ones included
        {"qrcode", "Hello, world", "text", "text.html", "Hello, world"},
        {"qrcode", "<script>alert(\"x\")</script>", "text", "text.html", "<script>alert(\"x\")</script>"},
        {"qrcode", "a]b[c|d:e jscallback[x]", "text", "text.html", "a]b[c|d:e jscallback[x]"},
        {"qrcode", "line1\nline2\r\nline3", "text", "text.html", "line1\nline2\r\nline3"},
        {"qrcode", "100% %ZZ %E4%B8", "text", "text.html", "100% %ZZ %E4%B8"},
        {"qrcode", "'; DROP TABLE History; --", "text", "text.html", "'; DROP TABLE History; --"},
        {"qrcode", "   ", "text", "text.html", "   "},
        {"qrcode", "😀 emoji ☃", "text", "text.html", "😀 emoji ☃"},
        {"qrcode", kHugeText, "text", "text.html", kHugeText},
        // the shop rule the install appends sits above the catch-all only
        {"qrcode", "ZQ_PM_1234_ab", "shopping", "pm.html", "$title$"},
        // linear barcodes
        {"onedcode", "9787111213826", "book", "book.html", "ISBN 9787111213826"},
        {"onedcode", "9791234567896", "book", "book.html", "ISBN 9791234567896"},
        {"onedcode", "9771234567003", "magazine", "magazine.html", "9771234567003"},
        {"onedcode", "6901234567892", "product", "product.html", "6901234567892"},
        {"onedcode", "036000291452", "product", "product.html", "036000291452"},
        {"onedcode", "96385074", "product", "product.html", "96385074"},
        {"onedcode", "ABC-123", "product", "product.html", "ABC-123"},
        {"onedcode", "97871112138", "product", "product.html", "97871112138"},
        {"onedcode", " 123 ", "product", "product.html", "123"},
        {"onedcode", "http://example.com", "product", "product.html", "http://example.com"},
        {"onedcode", "<b>1</b>", "product", "product.html", "<b>1</b>"},
        // a code type no rule knows: the raw text on the text page
        {"other", "http://example.com", "", "text.html", "http://example.com"},
    };
    return all;
}

// Checks each sample's match flag, kind, page and summary, and checks that the filled address
// carries only the allowed characters.
TEST_F(SeedRulesTest, SampleTextsGetTheirKindPageAndSummary) {
    // The install appends the shop rule after the seed rules (priority 1).
    RegularContent shop;
    // Adds the shop rule that the install appends: order 1, and group 2, the digits, mapped to
    // $goodid$. It sits above only the catch-all text rule.
    shop._idStr = "f2f1bd04-ddcd-4ffd-af1c-2d2a509388a7";
    shop._regex = "(ZQ_PM_)(\\d+)_\\S+";
    shop._htmlContent = "$wap$/pm.html#!~pmgoods/:id=$goodid$/:imei=$imei$/:imsi=$imsi$/:result=$content$"
                        "/:login_imei=$login_imei$/:mobile_number=$mobile_number$";
    shop._type_en = "shopping";
    shop._type_ch = "购物";
    shop._version = 0;
    shop._summary = "$title$";
    shop._order = 1;
    shop._sortNumber = "1";
    // Inserted with the same empty argument the seed queries use; the loaded lists see it only
    // after the reload below.
    ASSERT_TRUE(RegularContent::insertWithRegularContent(shop, ""));
    InsteadRegular goodid{"f2cc04c7-b2d5-4552-b39e-92e5f4f58c4c", 2, "$goodid$", shop._idStr};
    ASSERT_TRUE(InsteadRegular::insertWithInsteadRegular(goodid, ""));
    RuleLists::shared().reload();

    // Guards against a shrunken table passing with too few cases.
    ASSERT_GE(samples().size(), 60u);
    for (const auto& s : samples()) {
        // The trace keeps only the first 80 characters, so the huge samples do not flood the
        // failure output.
        SCOPED_TRACE(std::string(s.codeType) + " " + s.text.substr(0, 80));
        Interpreted got = interpret(s.text, s.codeType);
        // An empty expected kind means no rule should match, as for the "other" code type.
        EXPECT_EQ(got.matched, *s.kind != '\0');
        EXPECT_EQ(got.kind, s.kind);
        EXPECT_EQ(got.page, s.page);
        EXPECT_EQ(got.summary, s.summary);
        // Every placeholder but the result page's own is filled, and no value brings markup,
        // quotes, spaces or line breaks into the address.
        EXPECT_FALSE(Regex::search("\\$(?!wap\\$|time\\$)[A-Za-z_]+\\$", got.address)) << got.address;
        // The allowed set has no spaces, quotes, angle brackets or line breaks, so every captured
        // value must arrive percent-encoded; the message shows at most the first 300 characters.
        EXPECT_TRUE(Regex::fullMatch("[A-Za-z0-9_.%=&?/:$#!~-]+", got.address)) << got.address.substr(0, 300);
    }
}

} // namespace
} // namespace morvane
