/*
 * Checks the text field that validates its own input. checkTextFieldInput trims spaces and rejects
 * blank, overlong or badly formatted text; on failure it shows a hint alert and then focuses the
 * field by its identifier. The format rule depends on the field's name, and the 微信 field accepts
 * any text.
 */
#include "create/UITextField_Addition.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {
// Concatenates n copies; zero or negative n gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    while (n-- > 0)
        out += s;
    return out;
}
} // namespace

TEST(ValidatedField, ChecksBlankLengthAndTheFormatOfItsName) {
    struct Case {
        std::string name;
        int max;
        std::string input;
        std::string message; // "" when accepted
        std::string after;   // the text written back
    };
    // Trimmed text is written back: accepted phone text loses its spaces, and blank spaces become
    // "". The tab and newline cases show that these count as blank but are not trimmed. The
    // 18-character limit is inclusive.
    const std::vector<Case> cases{
        {"电话", 18, "  13800138000  ", "", "13800138000"},
        {"电话", 18, "12", "电话输入格式不正确,请重新输入", "12"},
        {"电话", 18, "1234567890123456789", "电话不能超过18个字符", "1234567890123456789"},
        {"电话", 18, "123456789012345678", "", "123456789012345678"},
        {"电话", 18, "   ", "电话不能为空，请重新输入", ""},
        {"电话", 18, "\n\t", "电话不能为空，请重新输入", "\n\t"},
        {"电话", 18, "\t123", "电话输入格式不正确,请重新输入", "\t123"}, // only spaces are trimmed
        {"Q Q", 40, "12a45", "Q Q输入格式不正确,请重新输入", "12a45"},
        {"邮箱", 40, "li@example.cn", "", "li@example.cn"},
        {"邮箱", 40, "li@example", "邮箱输入格式不正确,请重新输入", "li@example"},
        {"邮箱", 40, "li@例子.cn", "邮箱输入格式不正确,请重新输入", "li@例子.cn"},
        {"MSN", 40, "li", "MSN输入格式不正确,请重新输入", "li"},
        {"微博", 50, "http://weibo.com/li", "", "http://weibo.com/li"},
        {"网址", 50, "weibo", "网址输入格式不正确,请重新输入", "weibo"},
        {"微信", 40, "any thing", "", "any thing"},
        // Lengths count UTF-16 code units: a Chinese character is one, an emoji two.
        {"姓名", 20, repeat("李", 20), "", repeat("李", 20)},
        {"姓名", 20, repeat("李", 21), "姓名不能超过20个字符", repeat("李", 21)},
        {"姓名", 20, repeat("😀", 10), "", repeat("😀", 10)},
        {"姓名", 20, repeat("😀", 10) + "a", "姓名不能超过20个字符", repeat("😀", 10) + "a"},
    };
    for (const auto& c : cases) {
        // A fresh home and UI per case keep each case's events apart.
        TestHome home;
        auto ui = std::make_shared<FakeUi>();
        home.env().facilities().ui = ui;
        UITextField_Addition field(c.name, c.max, "field-id");
        field.text = c.input;
        EXPECT_EQ(field.checkTextFieldInput(), c.message.empty()) << c.name << " " << c.input;
        EXPECT_EQ(field.text, c.after);
        if (c.message.empty()) {
            EXPECT_TRUE(ui->events.empty());
            continue;
        }
        // A failure produces exactly two events: the alert, then focus on the field.
        ASSERT_EQ(ui->events.size(), 2u) << c.input;
        EXPECT_EQ(ui->events[0].kind, "alert");
        EXPECT_EQ(ui->events[0].title, "温馨提示");
        EXPECT_EQ(ui->events[0].message, c.message);
        EXPECT_EQ(ui->events[0].buttons, std::vector<std::string>{"确定"});
        EXPECT_EQ(ui->events[1].kind, "focus");
        EXPECT_EQ(ui->events[1].title, "field-id");
    }
}
