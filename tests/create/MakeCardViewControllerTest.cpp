/*
 * Tests the card editor MakeCardViewController. It covers the order and wording of field
 * validation and the per-field length limit applied while typing. It also checks how chosen kinds
 * become "kind:value" prefixes in the MECARD content and the stored record, and how stored records
 * are split back into kind and field when opened. Finally it checks saving into CardDB together
 * with a PNG of the code. The fixture opens the database and installs a fake UI and HTTP so that
 * alerts and navigation are recorded.
 */
#include "create/MakeCardViewController.h"
#include "store/CardDB.h"
#include "store/DB.h"
#include "support/FakeHttp.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

class MakeCard : public HomeTest {
protected:
    void SetUp() override {
        home.env().facilities().ui = ui;
        home.env().facilities().http = http;
        // Saving a card writes to the database, so each test needs it open. A failed ASSERT in
        // SetUp skips the test body.
        ASSERT_TRUE(DB::open());
    }
    // An editor with every required field valid.
    static MakeCardViewController valid() {
        MakeCardViewController e;
        e.nameField = "李明";
        e.phoneField = "13800000000";
        return e;
    }

    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
};

} // namespace

TEST_F(MakeCard, FieldsAreCheckedInOrder) {
    // The first failing check wins, in the order name, phone, email, url, weibo. A phone of "12a"
    // with a bad url reports the phone, and a name of only spaces counts as empty. A two-digit
    // phone "13" gets the digits message while "138" passes, and "010-1234" fails on its hyphen.
    struct Case {
        std::string name, phone, email, url, weibo;
        std::optional<std::string> problem;
    } cases[] = {
        {"   ", "138", "", "", "", "姓名不能为空"},
        {"", "", "", "", "", "姓名不能为空"},
        {"李明", "", "bad", "", "", "电话号码不能为空"},
        {"李明", "12a", "li@x.cn", "", "", "电话号码必须为数字！"},
        {"李明", "138", "li@x", "", "", "邮箱格式不正确，请重新输入"},
        // The pattern allows a top-level domain of two to four letters only.
        {"李明", "138", "li@x.store", "", "", "邮箱格式不正确，请重新输入"},
        {"李明", "12a", "", "not a url", "", "网址格式不对，请重新输入！"},
        {"李明", "138", "", "www.morvane.cn", "bad weibo", "微博格式不对，请重新输入！"},
        {"李明", "13", "", "", "", "电话号码必须为数字！"},
        {"李明", "010-1234", "", "", "", "电话号码必须为数字！"},
        {"李 明", "138", "li.ming@x.com", "http://morvane.cn", "weibo.com/liming", std::nullopt},
    };
    for (const auto& c : cases) {
        MakeCardViewController e;
        e.nameField = c.name;
        e.phoneField = c.phone;
        e.emailField = c.email;
        e.urlField = c.url;
        e.weiboField = c.weibo;
        EXPECT_EQ(e.validationProblem(), c.problem) << c.name << "|" << c.phone << "|" << c.email;
    }
}

TEST_F(MakeCard, EditsAreRefusedAboveTheLimitExceptSingleCharacterReplacements) {
    // Range 0 is an insertion. A name of 19 units may still grow and one of 20 may not.
    // Surrounding spaces are not counted, so 23 characters with four of them spaces are accepted.
    // Ten Chinese characters count as 20 and are refused. A phone is refused already at 19 digits,
    // while an address takes 60.
    const std::string nineteen(19, 'a'), twenty(20, 'a');
    struct Case {
        MakeCardViewController::Field field;
        std::string current;
        size_t range;
        bool accepted;
    } cases[] = {
        {MakeCardViewController::Name, nineteen, 0, true}, // one more may still be typed
        {MakeCardViewController::Name, twenty, 0, false},
        {MakeCardViewController::Name, twenty, 1, true}, // deleting always works
        {MakeCardViewController::Name, "  " + nineteen + "  ", 0, true},
        // Most Chinese characters count two: ten of them are above 19.
        {MakeCardViewController::Name, "二三四五六七八九十百", 0, false},
        {MakeCardViewController::Phone, std::string(19, '1'), 0, false},
        {MakeCardViewController::Address, std::string(60, 'x'), 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeCardViewController::shouldChange(c.field, c.current, c.range), c.accepted)
            << c.field << " [" << c.current << "] " << c.range;
}

TEST_F(MakeCard, CodeContentCarriesTheKindsAndLeavesOutEmptyFields) {
    // The minimal valid card has only N and TEL, each ended by ';', with the record closed by an
    // extra ';'.
    auto e = valid();
    EXPECT_EQ(e.getInputString(), "MECARD:N:李明;TEL:13800000000;;");
    // Identity kind 2 and note kind 3 are written as "学校:" and "微信:" prefixes before the typed
    // values. The name's apostrophe goes into the content unescaped, and fields appear in the
    // order N, ORG, TIL, TEL, EMAIL, NOTE.
    e.identityKindChosen(2);
    e.companyField = "复旦大学";
    e.noteKindChosen(3);
    e.qqField = "liming";
    e.nameField = "O'Neil";
    e.jobField = "讲师";
    e.emailField = "o@x.cn";
    // toSetCardMessage copies the fields into cardMessage with their kind prefixes, and
    // storedContent rebuilds the same MECARD text from that record.
    e.toSetCardMessage();
    EXPECT_EQ(e.getInputString(),
              "MECARD:N:O'Neil;ORG:学校:复旦大学;TIL:讲师;TEL:13800000000;EMAIL:o@x.cn;NOTE:微信:liming;;");
    EXPECT_EQ(e.cardMessage.companyCard, "学校:复旦大学");
    EXPECT_EQ(e.cardMessage.qqCard, "微信:liming");
    EXPECT_EQ(e.cardMessage.nameCard, "O'Neil");
    EXPECT_EQ(MakeCardViewController::storedContent(e.cardMessage),
              "MECARD:N:O'Neil;ORG:学校:复旦大学;TIL:讲师;TEL:13800000000;EMAIL:o@x.cn;NOTE:微信:liming;;");

    // Choosing a kind empties its field; emptied fields leave the record's values as they were.
    e.identityKindChosen(1);
    e.noteKindChosen(0);
    // Only the identity choice cleared its field: qqField keeps "liming" after noteKindChosen(0).
    // The empty company field then leaves companyCard at "学校:复旦大学".
    EXPECT_TRUE(e.companyField.empty());
    EXPECT_EQ(e.qqField, "liming");
    e.toSetCardMessage();
    EXPECT_EQ(e.cardMessage.companyCard, "学校:复旦大学");
}

TEST_F(MakeCard, OpeningSplitsTheStoredKindsUnlessTheCardWasScanned) {
    CardMessage stored;
    stored.nameCard = "王芳";
    stored.companyCard = "Morvane";
    stored.qqCard = "  MSN:fang@live.cn ";
    // The stored kind and value are split at the colon, with surrounding spaces trimmed. A company
    // text with no colon gets the default kind "公司" and an empty field, so "Morvane" does not
    // reach the editor.
    MakeCardViewController plain(stored, true, false);
    EXPECT_EQ(plain.identityKind, "公司");
    EXPECT_EQ(plain.companyField, "");
    EXPECT_EQ(plain.noteKind, "MSN");
    EXPECT_EQ(plain.qqField, "fang@live.cn");

    // Only the first colon splits the text, so the rest keeps its own colon.
    stored.companyCard = "学校:同济大学:土木";
    MakeCardViewController split(stored);
    EXPECT_EQ(split.identityKind, "学校");
    EXPECT_EQ(split.companyField, "同济大学:土木");

    // With the third argument true, the company text is not split. It goes into the field whole,
    // under the default kind.
    MakeCardViewController scanned(stored, false, true);
    EXPECT_EQ(scanned.identityKind, "公司");
    EXPECT_EQ(scanned.companyField, "学校:同济大学:土木");

    // A note without a colon gets the kind "QQ" and an empty field.
    stored.qqCard = "12345";
    MakeCardViewController noKind(stored);
    EXPECT_EQ(noKind.noteKind, "QQ");
    EXPECT_EQ(noKind.qqField, "");
}

TEST_F(MakeCard, SavingStoresTheCardWithItsCodeAndRefusesInvalidFields) {
    MakeCardViewController bad;
    bad.nameField = " ";
    // A refused save shows the validation problem in a "温馨提示" alert and writes nothing.
    EXPECT_FALSE(bad.makeUpCard());
    EXPECT_EQ(ui->lastAlert()->title, "温馨提示");
    EXPECT_EQ(ui->lastAlert()->message, "姓名不能为空");
    EXPECT_TRUE(CardDB::getDataArray().empty());

    auto e = valid();
    e.companyField = "Morvane";
    EXPECT_TRUE(e.makeUpCard());
    ASSERT_TRUE(e.cardMessage.qrImageData);
    // Bytes 1 to 3 of a PNG signature spell "PNG", so the stored code image is PNG data.
    EXPECT_EQ(e.cardMessage.qrImageData->substr(1, 3), "PNG");
    auto cards = CardDB::getDataArray();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].nameCard, "李明");
    // The default identity kind "公司" is prefixed when the card is saved.
    EXPECT_EQ(cards[0].companyCard, "公司:Morvane");
    EXPECT_EQ(ui->of("pop").size(), 1u);

    // Editing again changes the one card rather than adding another.
    MakeCardViewController again(cards[0], true);
    again.jobField = "经理";
    EXPECT_TRUE(again.makeUpCard());
    cards = CardDB::getDataArray();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].jobCard, "经理");
    EXPECT_EQ(cards[0].companyCard, "公司:Morvane");
}
