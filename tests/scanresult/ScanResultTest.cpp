/*
 * Runs ScanResult::interpret against small rule sets that each test builds through a RuleFixture.
 * A test declares rules, maps capture groups to placeholders, may add child patterns, and calls
 * reload so the loaded rule lists pick them up. It then checks which rule wins, how the page
 * template and summary are filled and escaped, and what the no-match fallback gives. Reload is the
 * step that makes table changes visible: edits made after it are not seen until the next reload,
 * and a result that was already chosen keeps the set it was built with.
 */
#include "scanresult/ScanResult.h"
#include "account/Users.h"
#include "platform/Regex.h"
#include "services/MorvaneQRAPP.h"
#include "support/RuleFixture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

// HomeTest supplies the per-test home whose preferences and account state the interpretation
// reads.
class Interpretation : public test::HomeTest {
protected:
    // A new fixture per test, so rules declared by one test do not carry over into the next.
    void SetUp() override { rules = std::make_unique<test::RuleFixture>(); }
    std::unique_ptr<test::RuleFixture> rules;
};

} // namespace

// Worked example. "ZQ_PM_1234_ab" gives group 1 "ZQ_PM_" and group 2 "1234", so $goodid$ becomes
// 1234. $imei$ and $imsi$ both take the client guid. $content$ is the text, which has nothing to
// escape. With nobody logged in, the login placeholders are empty. $wap$ and $title$ stay for the
// result page to fill.
TEST_F(Interpretation, ShopRuleWorkedExample) {
    rules->rule("shop", "(ZQ_PM_)(\\d+)_\\S+",
                "$wap$/pm.html#!~pmgoods/:id=$goodid$/:imei=$imei$/:imsi=$imsi$/:result=$content$/"
                ":login_imei=$login_imei$/:mobile_number=$mobile_number$",
                "$title$", 100, "qrcode", "shopping", "购物");
    // Group 2 is the digit run, not the prefix group 1.
    rules->replace("shop", 2, "$goodid$");
    rules->reload();

    ScanResult r = ScanResult::interpret("ZQ_PM_1234_ab", "qrcode");
    // Read after interpreting; the expectation relies on the guid being the same value on every
    // call.
    const std::string id = MorvaneQRAPP::guid();
    EXPECT_FALSE(r.notFoundType);
    EXPECT_EQ(r.regexTypeId, "shop");
    EXPECT_EQ(r.type_en, "shopping");
    EXPECT_EQ(*r.htmlContent, "$wap$/pm.html#!~pmgoods/:id=1234/:imei=" + id + "/:imsi=" + id +
                                  "/:result=ZQ_PM_1234_ab/:login_imei=/:mobile_number=");
    EXPECT_EQ(r.summary, "$title$");
    // With no position known, the longitude is the text "0.0", not an empty string.
    EXPECT_EQ(r.longitude, "0.0");
}

// Both patterns match "abc", and the rule with order 9 beats the one with order 1. Only the
// winner's replacements run, so $y$ gets group 1, "b", while the loser's $x$ stays as written.
TEST_F(Interpretation, HigherOrderWinsAndItsReplacementsAlone) {
    rules->rule("low", "^(a)(b)", "low:$x$", "", 1);
    rules->replace("low", 1, "$x$");
    rules->rule("high", "^a(b)", "high:$y$/$x$", "", 9);
    rules->replace("high", 1, "$y$");
    rules->reload();
    ScanResult r = ScanResult::interpret("abc", "qrcode");
    EXPECT_EQ(r.regexTypeId, "high");
    // "$x$" is not the winner's placeholder: neither filled nor cleared.
    EXPECT_EQ(*r.htmlContent, "high:b/$x$");
}

// The code type picks which rule list is searched. So "o" wins for onedcode despite its lower
// order, because it is the only rule in that list.
TEST_F(Interpretation, CodeTypeSelectsTheList) {
    rules->rule("q", "\\d+", "q", "", 5, "qrcode");
    rules->rule("o", "\\d+", "o", "", 1, "onedcode");
    rules->reload();
    EXPECT_EQ(ScanResult::interpret("6901234567892", "onedcode").regexTypeId, "o");
    EXPECT_EQ(ScanResult::interpret("6901234567892", "qrcode").regexTypeId, "q");

    // No list exists for "ean13". Nothing can match, and the summary falls back to the raw text.
    ScanResult other = ScanResult::interpret("6901234567892", "ean13");
    EXPECT_TRUE(other.notFoundType);
    EXPECT_FALSE(other.type_en);
    EXPECT_EQ(other.summary, "6901234567892");
}

// No rule is declared, so the fallback applies: regex is empty and the text goes into the fallback
// page's $text$. The text is HTML-escaped first ("<" to "&lt;") and then percent-encoded ("&" to
// %26, ";" to %3B, space to %20), giving "a%26lt%3Bb%20c".
TEST_F(Interpretation, NoMatchShowsTheTextOnTheFallbackPage) {
    rules->reload();
    ScanResult r = ScanResult::interpret("a<b c", "qrcode");
    EXPECT_TRUE(r.notFoundType);
    EXPECT_EQ(r.regex, "");
    ASSERT_TRUE(r.htmlContent);
    EXPECT_NE(r.htmlContent->find("a%26lt%3Bb%20c"), std::string::npos) << *r.htmlContent;
    EXPECT_EQ(r.htmlContent->find("$text$"), std::string::npos);
    EXPECT_EQ(r.summary, "a<b c");
}

// For QR codes only, the matched rule's kind is refined by the service code. Code 10 gives
// ticket/凭证. Code 99 has no known kind, so the English kind becomes "http" while the rule's
// Chinese kind stays. A one-dimensional code keeps the rule's own pair.
TEST_F(Interpretation, ServiceCodeRefinementOnlyForQrCodes) {
    struct Case {
        std::string text, codeType, typeEn, typeCh;
    } cases[] = {
        {"ZQ_M_10ABC", "qrcode", "ticket", "凭证"},
        {"ZQ_M_99ABC", "qrcode", "http", "营销"},
        {"ZQ_M_10ABC", "onedcode", "KMSType", "营销"},
    };
    rules->rule("kq", "ZQ_M_", "p", "", 1, "qrcode", "KMSType", "营销");
    rules->rule("ko", "ZQ_M_", "p", "", 1, "onedcode", "KMSType", "营销");
    rules->reload();
    for (const auto& c : cases) {
        ScanResult r = ScanResult::interpret(c.text, c.codeType);
        EXPECT_EQ(r.type_en, c.typeEn) << c.text << " " << c.codeType;
        EXPECT_EQ(r.type_ch, c.typeCh) << c.text << " " << c.codeType;
    }
}

// $result$ gets the raw text, $content$ the escaped and encoded text, and each group fills its own
// placeholder. Whichever group of the alternation did not take part leaves its placeholder to be
// cleared to an empty value.
TEST_F(Interpretation, CapturedValuesAndEncodings) {
    // Each case: decoded text → page address and summary for the rule below.
    rules->rule("r", "^(HTTP://\\S+)|id=([^&]*)", "p?u=$u$&id=$id$&id2=$id$&r=$result$&c=$content$", "$id$|$u$", 1);
    rules->replace("r", 1, "$u$");
    rules->replace("r", 2, "$id$");
    rules->replace("r", 7, "$u$"); // no group 7: skipped, never a failure
    rules->reload();
    struct Case {
        std::string text, page, summary;
    } cases[] = {
        // A pattern written in lower case after the caret matches upper-case text too.
        {"http://a.b/x", "p?u=http%3A%2F%2Fa.b%2Fx&id=&id2=&r=http://a.b/x&c=http%3A%2F%2Fa.b%2Fx", "|http://a.b/x"},
        // Spaces and leading semicolons are trimmed off a capture; the same
        // placeholder is filled in both places.
        {"x id= ;12 ", "p?u=&id=12&id2=12&r=x id= ;12 &c=x%20id%3D%20%3B12%20", "12|"},
        // A capture of ":" fills nothing; the clean-up removes the placeholder.
        {"id=:", "p?u=&id=&id2=&r=id=:&c=id%3D%3A", "|"},
        // Page values are HTML-escaped, then percent-encoded; the summary gets the raw value.
        {"id=a<b", "p?u=&id=a%26lt%3Bb&id2=a%26lt%3Bb&r=id=a<b&c=id%3Da%26lt%3Bb", "a<b|"},
    };
    // Each case expects the same rule to win; only the filled values differ.
    for (const auto& c : cases) {
        ScanResult r = ScanResult::interpret(c.text, "qrcode");
        EXPECT_EQ(*r.htmlContent, c.page) << c.text;
        EXPECT_EQ(r.summary, c.summary) << c.text;
    }
}

// The first match captures "", which fills nothing, so the value comes from the second match,
// "first". The third match does not overwrite it.
TEST_F(Interpretation, FirstUsableMatchFillsAPlaceholder) {
    rules->rule("m", "k=(\\w*)", "v=$v$", "$v$", 1);
    rules->replace("m", 1, "$v$");
    rules->reload();
    ScanResult r = ScanResult::interpret("k=&k=first&k=second", "qrcode");
    EXPECT_EQ(*r.htmlContent, "v=first");
}

// When a rule has children, each child pattern runs on the whole text and fills its own
// placeholders. The clean-up clears only placeholders of replacements in use, so the unused $own$
// is left as written.
TEST_F(Interpretation, ChildPatternsDriveTheReplacements) {
    rules->rule("card", "^MECARD:", "card?n=$name$&t=$tel$&own=$own$", "$name$,$tel$", 1, "qrcode", "namecard", "名片");
    rules->replace("card", 0, "$own$"); // the rule's own replacement is not used when it has children
    rules->child("c-name", "card", "N:([^;]*)");
    rules->replace("c-name", 1, "$name$");
    rules->child("c-tel", "card", "TEL:([^;]*)");
    rules->replace("c-tel", 1, "$tel$");
    rules->reload();

    // The page gets "Li Lei" percent-encoded as "Li%20Lei", while the summary keeps the raw value.
    ScanResult full = ScanResult::interpret("MECARD:N:Li Lei;TEL:10086;;", "qrcode");
    EXPECT_TRUE(full.hasChildRegex);
    EXPECT_EQ(full.childRegex.size(), 2u);
    EXPECT_EQ(*full.htmlContent, "card?n=Li%20Lei&t=10086&own=$own$");
    EXPECT_EQ(full.summary, "Li Lei,10086");

    // A child that matches nothing leaves its placeholders to the clean-up.
    ScanResult partial = ScanResult::interpret("MECARD:N:Han;", "qrcode");
    EXPECT_EQ(*partial.htmlContent, "card?n=Han&t=&own=$own$");
    EXPECT_EQ(partial.summary, "Han,");
}

// These placeholders are filled from the current account, preferences and client identity at each
// call, not at reload. $wap$ and $time$ are left for the page, and the summary fills only
// $result$.
TEST_F(Interpretation, FixedPlaceholdersReadTheAccountAndIdentityNow) {
    rules->rule("f", "^u",
                "a=$aliasname$&p=$phoneNumber$&l=$login_imei$&m=$mobile_number$&n=$network$&v=$appversion$"
                "&s=$zqsechost$&w=$wap$&t=$time$",
                "$result$ $title$", 1);
    rules->reload();
    // Set after the reload and still seen: preferences are read when interpreting. The trailing
    // slash of the secure host is dropped when it fills $zqsechost$.
    home.env().preferences().set("settings.network", "1");
    home.env().preferences().set("settings.secureHost", "https://sec.example/");

    ScanResult before = ScanResult::interpret("u1", "qrcode");
    EXPECT_EQ(*before.htmlContent, "a=&p=&l=&m=&n=1&v=2.16.2&s=https://sec.example&w=$wap$&t=$time$");
    EXPECT_EQ(before.summary, "u1 $title$");

    Users& users = Users::shared();
    // After login, the login's phone fills both $phoneNumber$ and $mobile_number$, and the
    // nickname is UTF-8 percent-encoded.
    ASSERT_TRUE(users.loginUser("42", "IMEI-1", "13800000000"));
    users.setUserInfo({{"nickname", "小 明"}});
    ScanResult during = ScanResult::interpret("u1", "qrcode");
    EXPECT_EQ(*during.htmlContent, "a=%E5%B0%8F%20%E6%98%8E&p=13800000000&l=IMEI-1&m=13800000000&n=1&v=2.16.2"
                                   "&s=https://sec.example&w=$wap$&t=$time$");
    users.logout();
    ScanResult after = ScanResult::interpret("u1", "qrcode");
    // The last login's values survive the logout.
    EXPECT_EQ(*after.htmlContent, "a=&p=&l=IMEI-1&m=13800000000&n=1&v=2.16.2&s=https://sec.example&w=$wap$&t=$time$");
}

// There are 20 rules with orders 100 down to 81. "\b" keeps "^rule1" from matching "rule19", so
// only r19 matches. Its group 1 captures "" at the space, which fills nothing, and the clean-up
// leaves "p".
TEST_F(Interpretation, NoPatternCompiledTwice) {
    for (int i = 0; i < 20; ++i)
        rules->rule("r" + std::to_string(i), "^rule" + std::to_string(i) + "\\b(\\d*)", "p$d$", "", 100 - i);
    rules->replace("r19", 1, "$d$");
    rules->reload();
    ScanResult::interpret("rule19 7", "qrcode");
    // Count taken after the first call, which may compile; the second call must add none, so
    // compiled patterns are kept between calls.
    const size_t compiled = Regex::compileCount();
    ScanResult again = ScanResult::interpret("rule19 8", "qrcode");
    EXPECT_EQ(Regex::compileCount(), compiled);
    EXPECT_EQ(*again.htmlContent, "p");
}

// Child "(\d+)" finds "12" in "C:ab 12". $w$ has no replacement yet, so it stays.
TEST_F(Interpretation, ReloadReplacesTheCachedChildPatternsAndReplacements) {
    rules->rule("c", "^C:", "n=$n$&w=$w$", "$n$", 1);
    rules->child("c-1", "c", "(\\d+)");
    rules->replace("c-1", 1, "$n$");
    rules->reload();
    EXPECT_EQ(*ScanResult::interpret("C:ab 12", "qrcode").htmlContent, "n=12&w=$w$");

    // The tables change under the loaded lists: interpretation keeps what was loaded,
    // and a result already chosen keeps its own set across the reload.
    auto db = DB::open();
    // Direct SQL edits the stored tables, so the change waits for the next reload.
    db->exec("UPDATE ChildRegexTableDB SET _regexContent = '([a-z]+) ' WHERE _idStr = 'c-1'");
    rules->replace("c-1", 1, "$w$");
    EXPECT_EQ(*ScanResult::interpret("C:ab 12", "qrcode").htmlContent, "n=12&w=$w$");
    ScanResult chosenBefore("C:ab 12", "qrcode");

    rules->reload();
    // The new child "([a-z]+) " matches "ab " in "C:ab 12", and both placeholders now take group
    // 1, "ab".
    EXPECT_EQ(*ScanResult::interpret("C:ab 12", "qrcode").htmlContent, "n=ab&w=ab");
    chosenBefore.ReplaceHTMLString();
    EXPECT_EQ(*chosenBefore.htmlContent, "n=12&w=$w$");
}
