#include "shop/HandlePromptBox.h"
#include "shop/ShopFixture.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {
class PromptBoxTest : public ShopTest {
protected:
    // Runs "promptBox" with `content` and the callback "fill" on a host page; returns the
    // scripts the page ran.
    std::vector<std::string> prompt(const std::string& content, std::vector<std::string> answers) {
        for (auto& a : answers)
            ui->answer(a);
        auto handler = HandleAct::handlerFor("promptBox");
        EXPECT_TRUE(handler);
        if (!handler)
            return {};
        handler->initWithHandle(content, EventDic{{"functionname", "fill"}});
        handler->performActionWithController(&host, true);
        return host.scripts;
    }
    FakeHost host;
};

TEST_F(PromptBoxTest, AsksForTheKindOfValueAndCallsBackWithFieldAndValue) {
    struct Case {
        std::string name, content;
        std::vector<std::string> answers;
        std::string dialog;            // "prompt" or "pick"
        std::vector<std::string> rows; // the picker's rows, or the prompt's initial text
        KeyboardPrompt::Keyboard keyboard;
        std::vector<std::string> scripts;
    };
    const std::vector<Case> cases{
        {"number range capped at ten",
         "数量_number_1_{\"min\":1,\"max\":20}_qty",
         {"3"},
         "pick",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         KeyboardPrompt::Keyboard::Default,
         {"fill('qty','3');"}},
        {"payment choice gives name and value",
         "支付方式_payment_true_{\"name\":\"支付宝\",\"value\":\"alipay\"},{\"name\":\"货到付款\",\"value\":\"cod\"}_"
         "pay",
         {"货到付款"},
         "pick",
         {"支付宝", "货到付款"},
         KeyboardPrompt::Keyboard::Default,
         {"fill('pay','货到付款_cod');"}},
        {"telephone on a phone pad",
         "电话_tel_0_138_phone",
         {"13800138000"},
         "prompt",
         {"138"},
         KeyboardPrompt::Keyboard::PhonePad,
         {"fill('phone','13800138000');"}},
        {"number typed on a number pad",
         "数量_number_NO_2_qty",
         {"5"},
         "prompt",
         {"2"},
         KeyboardPrompt::Keyboard::NumberPad,
         {"fill('qty','5');"}},
        {"e-mail keyboard",
         "邮箱_email_0__mail",
         {"li@example.cn"},
         "prompt",
         {""},
         KeyboardPrompt::Keyboard::Email,
         {"fill('mail','li@example.cn');"}},
        {"a typed quote arrives as typed",
         "姓名_text_0__name",
         {"O'Brien\\"},
         "prompt",
         {""},
         KeyboardPrompt::Keyboard::Default,
         {"fill('name','O\\'Brien\\\\');"}},
        {"cancelled text asks nothing back",
         "姓名_text_0_Li_name",
         {},
         "prompt",
         {"Li"},
         KeyboardPrompt::Keyboard::Default,
         {}},
        {"cancelled picker asks nothing back",
         "数量_number_1_{\"min\":2,\"max\":3}_qty",
         {},
         "pick",
         {"2", "3"},
         KeyboardPrompt::Keyboard::Default,
         {}},
        {"a range that is not JSON leaves the picker empty",
         "数量_number_1_1-3_qty",
         {},
         "pick",
         {},
         KeyboardPrompt::Keyboard::Default,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->events.clear();
        keyboardUi->keyboards.clear();
        host.scripts.clear();
        const auto scripts = prompt(c.content, c.answers);
        ASSERT_EQ(ui->events.size(), 1u);
        const auto& shown = ui->events[0];
        EXPECT_EQ(shown.kind, c.dialog);
        EXPECT_EQ(shown.buttons, c.rows);
        if (c.dialog == "prompt") {
            EXPECT_EQ(shown.message, "\n\n");
            EXPECT_EQ(keyboardUi->keyboards, std::vector<KeyboardPrompt::Keyboard>{c.keyboard});
        }
        EXPECT_EQ(scripts, c.scripts);
    }
}

TEST_F(PromptBoxTest, AddressIsAProvinceThenOneOfItsCities) {
    const auto scripts = prompt("收货地址_address_1__addr", {"上海", "浦东新区"});
    const auto picks = ui->of("pick");
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0].buttons.front(), "北京"); // the children of region 2
    EXPECT_EQ(picks[1].buttons, (std::vector<std::string>{"黄浦区", "浦东新区", "徐汇区"}));
    EXPECT_EQ(scripts, std::vector<std::string>{"fill('addr','上海浦东新区_112');"});

    // Before any choice the first city of the first province is selected.
    PickerAlert alert;
    alert.initWithPickerView(PickerAlert::Address, "");
    EXPECT_EQ(alert.value(), "北京东城区_101");
    alert.didSelectRow(1, 0);
    EXPECT_EQ(alert.value(), "上海黄浦区_111");
    alert.didSelectRow(7, 1); // no such city: the choice stays
    EXPECT_EQ(alert.value(), "上海黄浦区_111");
}

TEST_F(PromptBoxTest, ContentWithoutAllFiveFieldsAsksNothing) {
    for (const std::string content : {"", "标题", "标题_text_0_旧值"}) {
        EXPECT_TRUE(prompt(content, {"x"}).empty()) << content;
        EXPECT_TRUE(ui->events.empty()) << content;
        ui->answers.clear();
    }
}

TEST(PromptBoxFlag, ReadsThePagesFlagLikeAYesNo) {
    for (const std::string yes : {"1", "true", "YES", "y", " 2", "+01", "T"})
        EXPECT_TRUE(HandlePromptBox::flagValue(yes)) << yes;
    for (const std::string no : {"0", "", "false", "NO", "n", "000", "-0", "x1"})
        EXPECT_FALSE(HandlePromptBox::flagValue(no)) << no;
}

} // namespace
