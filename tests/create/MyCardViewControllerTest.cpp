/*
 * Tests the screen that shows the user's own card. It opens an editor when no card is stored,
 * shows a stored card's labels and code content, and deletes the card after confirmation. It also
 * reloads after an edit and opens scanned card text in an editor. Work started by the screen is
 * run to completion with settle before each check.
 */
#include "create/MyCardViewController.h"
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

class MyCard : public HomeTest {
protected:
    void SetUp() override {
        home.env().facilities().ui = ui;
        home.env().facilities().http = http;
        ASSERT_TRUE(DB::open());
    }
    // The editor is the screen of the last push. The result is null when nothing was pushed or
    // that screen is not a card editor.
    std::shared_ptr<MakeCardViewController> lastEditor() const {
        auto pushes = ui->of("push");
        return pushes.empty() ? nullptr : std::dynamic_pointer_cast<MakeCardViewController>(pushes.back().screen);
    }
    // Work started by the screens runs on the environment loop, and running it until idle lets the
    // tests check finished results.
    void settle() { home.env().loop().runUntilIdle(); }

    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
};

// A complete card whose company and note carry the "公司:" and "QQ:" kinds.
CardMessage stored() {
    CardMessage c;
    c.nameCard = "李明";
    c.jobCard = "经理";
    c.phoneNumCard = "13800000000";
    c.companyCard = "公司:墨万科技";
    c.emailCard = "li@x.cn";
    c.qqCard = "QQ:12345";
    c.addressCard = "上海";
    return c;
}

} // namespace

TEST_F(MyCard, WithoutACardTheEditorOpensAndDeletingTheOnlyCardBringsItBack) {
    auto screen = std::make_shared<MyCardViewController>();
    // With an empty card table, the screen opens a new card editor instead of showing anything.
    screen->viewDidLoad();
    settle();
    ASSERT_TRUE(lastEditor());
    EXPECT_FALSE(lastEditor()->_isFromCard);

    ASSERT_TRUE(CardDB::updataWithCardMessage(stored()));
    ui->events.clear();
    auto shown = std::make_shared<MyCardViewController>();
    shown->viewDidLoad();
    settle();
    EXPECT_TRUE(ui->of("push").empty());
    // The first label joins name and job with three spaces. The second shows the company without
    // its kind, and the third lists the contact lines with the note's kind kept. The code content
    // places ADR before NOTE.
    EXPECT_EQ(shown->firstLabel(), "李明   经理");
    EXPECT_EQ(shown->secondLabel(), "墨万科技");
    EXPECT_EQ(shown->thirdLabel(), "电话:13800000000\n邮箱:li@x.cn\nQQ:12345\n地址:上海");
    EXPECT_EQ(shown->qrContent(), "MECARD:N:李明;ORG:公司:墨万科技;TIL:经理;TEL:13800000000;EMAIL:li@x.cn;ADR:上海;"
                                  "NOTE:QQ:12345;;");

    // Answering 取消 leaves the card in the table; answering 确定 deletes it.
    ui->answer("取消");
    shown->delCell();
    settle();
    EXPECT_EQ(CardDB::getDataArray().size(), 1u);
    ui->answer("确定");
    shown->delCell();
    settle();
    EXPECT_EQ(ui->lastAlert()->message, "您真的要删除此名片吗？");
    EXPECT_TRUE(CardDB::getDataArray().empty());
    EXPECT_EQ(ui->of("pop").size(), 1u) << "leaves once the synchronisation ended, even a failed one";

    // With the only card deleted, opening the screen again brings back the editor.
    auto reopened = std::make_shared<MyCardViewController>();
    reopened->viewDidLoad();
    settle();
    ASSERT_TRUE(lastEditor());
}

TEST_F(MyCard, CompanyWithoutKindShowsNoCompanyAndSavingReloadsTheScreen) {
    CardMessage c = stored();
    // Without a colon neither the company nor the note has a kind, and neither is shown.
    c.companyCard = "Morvane";
    c.qqCard = "12345";
    ASSERT_TRUE(CardDB::updataWithCardMessage(c));
    auto screen = std::make_shared<MyCardViewController>();
    screen->viewDidLoad();
    settle();
    EXPECT_EQ(screen->secondLabel(), "");
    EXPECT_EQ(screen->thirdLabel().find("12345"), std::string::npos);

    screen->editClick();
    auto editor = lastEditor();
    ASSERT_TRUE(editor);
    // editClick opens the editor on the stored card; the company without a kind is not carried
    // into the field.
    EXPECT_TRUE(editor->_isFromCard);
    EXPECT_EQ(editor->companyField, "");
    editor->companyField = "同济大学";
    editor->identityKind = "学校";
    ASSERT_TRUE(editor->makeUpCard());
    // The reload after the save runs on the loop, so settle before reading the label.
    settle();
    EXPECT_EQ(screen->secondLabel(), "同济大学") << "the screen reloads once the card was saved";
}

TEST_F(MyCard, AScannedCardGoesStraightIntoTheEditorAndLeavingClosesTheScreen) {
    // A scanned MECARD text is presented in an editor marked as from scan, with its company kept
    // whole rather than split.
    ASSERT_TRUE(MyCardViewController::openForScannedText("MECARD:N:王芳;ORG:Morvane;TEL:13900000000;;"));
    ASSERT_EQ(ui->of("present").size(), 1u);
    auto editor = lastEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->_isFromScan);
    EXPECT_EQ(editor->nameField, "王芳");
    EXPECT_EQ(editor->companyField, "Morvane");
    editor->clickBack();
    settle();
    EXPECT_EQ(ui->of("dismiss").size(), 1u);
}
