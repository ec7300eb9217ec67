/*
 * Checks the forms that build code content from user input. Each form's `validate` or
 * `getQrString` trims and normalises its fields, stops at the first failing check, and shows that
 * check's message through the `FakeUi` the fixture installs. Tests read the message of the last
 * alert back with `lastMessage`. Loops clear the recorded events before each case, so an earlier
 * alert cannot satisfy a later check.
 */
#include "create/GenerateQRBookmarkURL.h"
#include "create/GenerateQRCard.h"
#include "create/GenerateQRMail.h"
#include "create/GenerateQRShortMessage.h"
#include "create/GenerateQRTelephone.h"
#include "create/GenerateQRText.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

class ContentFormsTest : public HomeTest {
protected:
    // Installs the fake UI into the home's environment, so the alerts the forms show are recorded
    // there.
    void SetUp() override { home.env().facilities().ui = ui; }
    // The message of the last alert, "" when none was shown.
    std::string lastMessage() const { return ui->lastAlert() ? ui->lastAlert()->message : ""; }
    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
};

} // namespace

TEST_F(ContentFormsTest, TextIsCarriedAsEnteredUpToTwoHundredCharacters) {
    // Exactly 200 characters passes and 201 fails. Empty and whitespace-only text is refused.
    // Accepted text comes back unchanged, including its surrounding spaces.
    const std::vector<std::pair<std::string, std::string>> cases{
        {std::string(200, 'a'), ""},       {std::string(201, 'a'), "文本内容200字以内"},
        {std::string(), "请输入文本内容"}, {" \n \t\n", "请输入文本内容"},
        {"  keeps its spaces \n", ""},
    };
    for (const auto& [input, message] : cases) {
        ui->events.clear();
        GenerateQRText form;
        form.text = input;
        EXPECT_EQ(form.validate(), message.empty());
        EXPECT_EQ(lastMessage(), message);
        if (message.empty()) {
            EXPECT_EQ(form.contentString(), input);
        }
    }
}

TEST_F(ContentFormsTest, WebAddressIsNormalisedBeforeItIsChecked) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"www.example.com", "", "http://www.example.com"},
        {"  http://http://a.example.cn/x?y=1  ", "", "http://a.example.cn/x?y=1"},
        {"https://a.example.cn", "", "https://a.example.cn"},
        {"www.example.com:8080/a", "", "http://www.example.com:8080/a"},
        {"www.exa mple.com", "网址输入格式不正确", "http://www.exa mple.com"},
        {"http://例子.example.cn", "网址输入格式不正确", "http://例子.example.cn"},
        {"localhost", "网址输入格式不正确", "http://localhost"},
        {"", "网址不能为空,请输入网址!", ""},
        {"  \n", "网址不能为空,请输入网址!", "  \n"},
    };
    for (const auto& [input, message, after] : cases) {
        ui->events.clear();
        GenerateQRBookmarkURL form;
        form.url = input;
        EXPECT_EQ(form.validate(), message.empty()) << input;
        EXPECT_EQ(lastMessage(), message) << input;
        EXPECT_EQ(form.url, after);
    }
}

TEST_F(ContentFormsTest, MailTelephoneAndShortMessageFormats) {
    // An address is trimmed and prefixed with "mailto:", and a host without a dot, such as
    // localhost, is refused.
    GenerateQRMail mail;
    mail.mail.text = " li@example.cn ";
    ASSERT_TRUE(mail.validate());
    EXPECT_EQ(mail.contentString(), "mailto:li@example.cn");
    mail.mail.text = "li@localhost";
    EXPECT_FALSE(mail.validate());
    EXPECT_EQ(lastMessage(), "邮箱输入格式不正确,请重新输入");

    GenerateQRTelephone tel;
    tel.tel.text = "  10086  ";
    ASSERT_TRUE(tel.validate());
    EXPECT_EQ(tel.getQrString(), "TEL:10086");

    // A blank message gives no content. A 300-character message is accepted here, unlike in
    // `touchOutside`. A one-digit number is refused.
    GenerateQRShortMessage sms;
    sms.number.text = "10086";
    sms.message = " \n";
    EXPECT_EQ(sms.getQrString(), std::nullopt);
    EXPECT_EQ(lastMessage(), "请输入短信内容");
    sms.message = std::string(300, 'm'); // the action does not measure the message
    EXPECT_EQ(sms.getQrString(), "smsto:10086:" + std::string(300, 'm'));
    sms.number.text = "1";
    EXPECT_EQ(sms.getQrString(), std::nullopt);
    EXPECT_EQ(lastMessage(), "电话输入格式不正确,请重新输入");
}

// `touchOutside` returns false, keeping the field open, when the trimmed field is too long. 200
// 'm' between spaces fits and 201 does not; 18 digits between spaces fit and 19 do not.
TEST_F(ContentFormsTest, ShortMessageKeyboardStaysOpenForAnOverlongField) {
    GenerateQRShortMessage sms;
    using E = GenerateQRShortMessage::Editing;
    sms.message = "  " + std::string(200, 'm') + "  ";
    EXPECT_TRUE(sms.touchOutside(E::Message));
    sms.message = std::string(201, 'm');
    EXPECT_FALSE(sms.touchOutside(E::Message));
    EXPECT_EQ(lastMessage(), "信息内容：200个字符以内");
    sms.number.text = " 123456789012345678 ";
    EXPECT_TRUE(sms.touchOutside(E::Number));
    sms.number.text = "1234567890123456789";
    EXPECT_FALSE(sms.touchOutside(E::Number));
    EXPECT_EQ(lastMessage(), "电话：18个字符以内");
}

TEST_F(ContentFormsTest, CardContentInItsFixedOrderWithoutEscaping) {
    GenerateQRCard card;
    card.name.text = "Li";
    card.tel.text = "123";
    card.note.text = "456";
    ASSERT_TRUE(card.validate());
    EXPECT_EQ(card.getQrString(), "MECARD:N:Li;TEL:123;NOTE:Q Q:456;;");

    card.note.text.clear();
    card.company.text = "Morvane";
    card.position.text = "Dev";
    card.email.text = "li@example.cn";
    card.weibo.text = "weibo.com/li";
    card.url.text = "http://http://li.example.cn";
    card.address.text = "Road 1; Room 2:3";
    ASSERT_TRUE(card.validate());
    EXPECT_EQ(card.getQrString(), "MECARD:N:Li;ORG:Morvane;TIL:Dev;TEL:123;URL:http://li.example.cn;"
                                  "DIV:http://weibo.com/li;EMAIL:li@example.cn;ADR:Road 1; Room 2:3;;");
}

// Each case breaks two fields; the expected message is that of the one checked first. The order is
// name, tel, email, weibo, url, position, company, address, note, with limits of 20, 40 and 60
// characters.
TEST_F(ContentFormsTest, CardStopsAtTheFirstFailureInItsOrder) {
    struct Case {
        std::function<void(GenerateQRCard&)> edit;
        std::string message;
    };
    const std::vector<Case> cases{
        {[](auto& c) {
             c.name.text = "";
             c.tel.text = "1";
         },
         "姓名不能为空，请重新输入"},
        {[](auto& c) {
             c.tel.text = "1";
             c.email.text = "x";
         },
         "电话输入格式不正确,请重新输入"},
        {[](auto& c) {
             c.email.text = "x";
             c.weibo.text = "bad address";
         },
         "邮箱输入格式不正确,请重新输入"},
        {[](auto& c) {
             c.weibo.text = "bad address";
             c.url.text = "bad";
         },
         "微博输入格式不正确,请重新输入"},
        {[](auto& c) {
             c.url.text = "bad";
             c.position.text = std::string(21, 'p');
         },
         "网址输入格式不正确,请重新输入"},
        {[](auto& c) {
             c.position.text = std::string(21, 'p');
             c.company.text = std::string(41, 'c');
         },
         "职位不能超过20个字符"},
        {[](auto& c) {
             c.company.text = std::string(41, 'c');
             c.address.text = std::string(61, 'a');
         },
         "公司不能超过40个字符"},
        {[](auto& c) {
             c.address.text = std::string(61, 'a');
             c.note.text = "x";
         },
         "地址不能超过60个字符"},
        {[](auto& c) { c.note.text = "qq-number"; }, "Q Q输入格式不正确,请重新输入"},
        {[](auto& c) {
             // `noteKindChosen(2)` makes the note an MSN account, which "li" does not satisfy.
             // Index 3 accepts "li_wechat", and index 0 accepts digits.
             c.noteKindChosen(2);
             c.note.text = "li";
         },
         "MSN输入格式不正确,请重新输入"},
        {[](auto& c) {
             c.noteKindChosen(3);
             c.note.text = "li_wechat";
         },
         ""},
        {[](auto& c) {
             c.noteKindChosen(0);
             c.note.text = "12345";
         },
         ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ui->events.clear();
        GenerateQRCard card;
        card.name.text = "Li";
        card.tel.text = "123";
        cases[i].edit(card);
        EXPECT_EQ(card.validate(), cases[i].message.empty()) << i;
        EXPECT_EQ(lastMessage(), cases[i].message) << i;
    }
}

// The sheet offers cancel plus three kinds. Choosing MSN stores "MSN" and turns the numeric
// keyboard off. Choosing QQ stores "Q Q", the spelling used in the card content, and turns the
// numeric keyboard back on.
TEST_F(ContentFormsTest, NoteKindMenuNamesTheNoteField) {
    GenerateQRCard card;
    card.name.text = "Li";
    card.tel.text = "123";
    card.note.text = "li@example.cn";
    ui->answer("MSN");
    card.chooseNoteKind();
    ASSERT_EQ(ui->of("sheet").size(), 1u);
    EXPECT_EQ(ui->of("sheet")[0].buttons, (std::vector<std::string>{"取消", "QQ", "MSN", "微信"}));
    EXPECT_EQ(card.noteKind, "MSN");
    EXPECT_FALSE(card.noteNumericKeyboard);
    ASSERT_TRUE(card.validate());
    EXPECT_EQ(card.getQrString(), "MECARD:N:Li;TEL:123;NOTE:MSN:li@example.cn;;");

    ui->answer("QQ");
    card.chooseNoteKind();
    EXPECT_EQ(card.noteKind, "Q Q");
    EXPECT_TRUE(card.noteNumericKeyboard);
}
