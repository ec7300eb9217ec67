/*
 * Tests name card parsing from scanned text. With the shipped rules, MECARD and vCard samples must
 * fill the expected CardMessage fields. With rules built per test through RuleFixture, a card is
 * produced only when the namecard rule exists, its child patterns fill fields through their
 * replacement names, and a later child overrides an earlier one. getValueString is tested on its
 * own as the helper that returns one group of the first match.
 */
#include "scanresult/NameCard.h"
#include "support/RuleFixture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;

namespace {

using Field = std::optional<std::string> CardMessage::*;

// One expectation: a pointer to an optional field of CardMessage and the value it should hold,
// where nullopt means absent.
struct Expect {
    Field field;
    std::optional<std::string> value;
};

// Compares each listed field and adds the scanned text to any failure message. Fields that are not
// listed are not checked.
void expectFields(const CardMessage& card, const std::vector<Expect>& expected, const std::string& text) {
    for (const auto& e : expected)
        EXPECT_EQ(card.*(e.field), e.value) << text;
}

} // namespace

// The shipped "namecard" rule and its child patterns.
class NameCardSeed : public test::HomeTest {};

// The zip comes from the postal-code slot of ADR. In ;;人民路1号;上海;;200000;中国 it is the sixth of
// seven parts.
TEST_F(NameCardSeed, MecardAndVcardSamples) {
    using C = CardMessage;
    struct Case {
        std::string text;
        std::vector<Expect> expected;
    };
    // In the samples with NOTE, qqCard carries the same value as note, and a second TEL in a
    // MECARD goes to phone. For vCard, FN is preferred to N, and TYPE=CELL, WORK and FAX fill
    // phoneNumCard, phone and fax.
    const std::vector<Case> cases = {
        // The client's own card, every field.
        {"MECARD:N:Li;ORG:Morvane;TIL:Engineer;TEL:13800000000;URL:http://x.cn;DIV:http://weibo.com/li;"
         "EMAIL:li@x.cn;ADR:Shanghai Road 1;NOTE:QQ:12345;;",
         {{&C::nameCard, "Li"},
          {&C::companyCard, "Morvane"},
          {&C::jobCard, "Engineer"},
          {&C::phoneNumCard, "13800000000"},
          {&C::URLCard, "http://x.cn"},
          {&C::weiboCard, "http://weibo.com/li"},
          {&C::emailCard, "li@x.cn"},
          {&C::addressCard, "Shanghai Road 1"},
          {&C::qqCard, "QQ:12345"},
          {&C::note, "QQ:12345"},
          {&C::phone, std::nullopt}}},
        // Missing fields stay absent; a Chinese name; the second TEL is the other phone.
        {"MECARD:N:张三;TEL:021123;TEL:13900000000;;",
         {{&C::nameCard, "张三"},
          {&C::phoneNumCard, "021123"},
          {&C::phone, "13900000000"},
          {&C::companyCard, std::nullopt},
          {&C::emailCard, std::nullopt},
          {&C::qqCard, std::nullopt},
          {&C::note, std::nullopt}}},
        // An escaped ";" stays inside its value, as captured; spaces are kept.
        {"MECARD:N:Li\\;Wang;ADR: Road 1 ;;", {{&C::nameCard, "Li\\;Wang"}, {&C::addressCard, " Road 1 "}}},
        // A field name inside another value is not a field.
        {"MECARD:NOTE:N:x;N:Real;;", {{&C::nameCard, "Real"}, {&C::note, "N:x"}}},
        // vCard 3.0 with parameters, a Chinese name, a cell, a work phone and a fax.
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;小明\r\nFN:王小明\r\nORG:墨万\r\nTITLE:经理\r\n"
         "TEL;TYPE=CELL:13800000000\r\nTEL;TYPE=WORK:021-1234\r\nTEL;TYPE=FAX:021-5678\r\n"
         "EMAIL;TYPE=INTERNET:wang@x.cn\r\nURL:http://x.cn\r\nADR;TYPE=WORK:;;人民路1号;上海;;200000;中国\r\n"
         "NOTE:备注\r\nNICKNAME:小王\r\nEND:VCARD",
         {{&C::nameCard, "王小明"},
          {&C::companyCard, "墨万"},
          {&C::jobCard, "经理"},
          {&C::phoneNumCard, "13800000000"},
          {&C::phone, "021-1234"},
          {&C::fax, "021-5678"},
          {&C::emailCard, "wang@x.cn"},
          {&C::URLCard, "http://x.cn"},
          {&C::zip, "200000"},
          {&C::nickName, "小王"},
          {&C::note, "备注"},
          {&C::qqCard, "备注"}}},
        // Without FN the structured name is used; nothing else present.
        {"BEGIN:VCARD\nVERSION:2.1\nN:Smith;John\nEND:VCARD",
         {{&C::nameCard, "Smith;John"}, {&C::phoneNumCard, std::nullopt}, {&C::emailCard, std::nullopt}}},
        // Repeated fields: the first of each kind counts.
        {"BEGIN:VCARD\nFN:First\nEMAIL:a@x.cn\nEMAIL:b@x.cn\nEND:VCARD",
         {{&C::nameCard, "First"}, {&C::emailCard, "a@x.cn"}}},
    };
    for (const auto& c : cases) {
        auto card = NameCard::nameCard(c.text);
        // Each sample must be recognised as a card before its fields are checked.
        ASSERT_TRUE(card) << c.text;
        expectFields(*card, c.expected, c.text);
    }
}

// Rules stated by each test.
class NameCardRules : public test::HomeTest {
protected:
    void SetUp() override { rules = std::make_unique<test::RuleFixture>(); }
    // The rule pattern ^CARD also matches lower-case card, because matching is case-insensitive.
    void cardRule() { rules->rule("card", "^CARD", "$wap$/namecard.html", "$name$", 10, "qrcode", "namecard", "名片"); }
    std::unique_ptr<test::RuleFixture> rules;
};

TEST_F(NameCardRules, NoNamecardRuleGivesNothing) {
    rules->rule("text", "^.*$", "$wap$/text.html");
    rules->reload();
    // Without the namecard rule the text gives no card at all, not an empty one.
    EXPECT_FALSE(NameCard::nameCard("CARD:N:x;"));
}

TEST_F(NameCardRules, ARuleWithoutChildrenGivesAnEmptyCard) {
    cardRule();
    rules->replace("card", 1, "$name$"); // the rule's own replacements are not used
    rules->reload();
    auto card = NameCard::nameCard("CARD:N:x;");
    ASSERT_TRUE(card);
    // The rule matched but has no children, so every field stays absent. The replacement on the
    // rule itself fills nothing.
    EXPECT_EQ(*card, CardMessage{});
}

TEST_F(NameCardRules, LaterChildWinsColonIsDroppedSpacesKept) {
    cardRule();
    rules->child("c1", "card", "N:([^;]*)");
    rules->replace("c1", 1, "$name$");
    rules->child("c2", "card", "FN:([^;]*)");
    rules->replace("c2", 1, "$name$");
    // (:?) is a group holding an optional colon, so on TEL:1 it captures only the colon.
    rules->child("c3", "card", "TEL(:?)"); // captures ":" only
    rules->replace("c3", 1, "$mobile$");
    rules->child("c4", "card", "NOTE:([^;]*)");
    rules->replace("c4", 1, "$note$");
    // Group 7 does not exist and $unknown$ names no field; both are ignored without error.
    rules->replace("c4", 7, "$zip$"); // a group the pattern does not have
    rules->replace("c4", 1, "$unknown$");
    rules->child("c5", "card", "X-NONE:(.*)");
    rules->replace("c5", 1, "$email$");
    rules->reload();

    // N:([^;]*) first matches N:first at the start, and then the FN:second child overwrites the
    // name.
    auto card = NameCard::nameCard("card:N:first;FN:second;TEL:1;NOTE: spaced ;");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->nameCard, "second") << "the later child pattern in stored order wins";
    EXPECT_FALSE(card->phoneNumCard) << "a value \":\" is not stored";
    EXPECT_EQ(card->qqCard, " spaced ");
    EXPECT_EQ(card->note, " spaced ");
    EXPECT_FALSE(card->zip);
    EXPECT_FALSE(card->emailCard) << "a pattern that does not match fills nothing";
}

TEST(NameCardValue, GroupOfTheFirstMatch) {
    // In a1 b2 the first match is a1, and its group 2 is 1.
    EXPECT_EQ(NameCard::getValueString("a1 b2", "([a-z])(\\d)", 2), "1");
    EXPECT_EQ(NameCard::getValueString("A1", "([a-z])", 1), "A") << "case-insensitive";
    EXPECT_FALSE(NameCard::getValueString("a1", "(x)", 1));
    EXPECT_FALSE(NameCard::getValueString("a1", "(a)", 3));
    EXPECT_FALSE(NameCard::getValueString("a1", "(a", 1)) << "a pattern that does not compile";
    // (b) took no part in the match, so the result is nullopt rather than an empty string.
    EXPECT_EQ(NameCard::getValueString("a", "(a)|(b)", 2), std::nullopt) << "a group that took no part";
}
