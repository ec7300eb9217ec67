/*
 * Tests the two feedback screens against fake HTTP and UI facilities: the editor that checks and
 * submits one piece of feedback, and the list that pages through earlier feedback and opens the
 * editor when there is none. Each test calls a screen's methods directly, then runs the home loop
 * with settle() or advances its clock so queued requests, replies and timers fire. What the user
 * was told is read back from the fake UI's last alert.
 */
#include "services/FeedbackEditViewController.h"
#include "services/FeedbackViewController.h"
#include "support/FakeHttp.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane;
using namespace morvane::test;
using json = nlohmann::json;

namespace {

class FeedbackScreens : public HomeTest {
protected:
    void SetUp() override {
        home.env().facilities().ui = ui;
        home.env().facilities().http = http;
    }
    std::string lastMessage() const {
        auto a = ui->lastAlert();
        return a ? a->message : "";
    }
    // The value of one query field of a request address.
    static std::string field(const std::string& url, const std::string& key) {
        const std::string marker = "&" + key + "=";
        size_t at = url.find(marker);
        if (at == std::string::npos) {
            at = url.find("?" + key + "=");
            if (at == std::string::npos)
                return "<absent>";
        }
        // Both markers are one prefix character plus key and "=", so adding marker.size() lands on
        // the value whichever one matched.
        at += marker.size();
        // For the last field, find returns npos. substr then clamps the count and takes the value
        // to the end of the address.
        return url.substr(at, url.find('&', at) - at);
    }
    void settle() { home.env().loop().runUntilIdle(); }

    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
};

// bid cycles through 1 to 6. For example, from 5 and i 1 give 6 % 6 + 1 = 1. The ".0" after the
// time lets tests see the screen cut it off.
json items(int n, int from = 0) {
    json list = json::array();
    for (int i = 0; i < n; ++i)
        list.push_back({{"bid", 1 + (from + i) % 6},
                        {"lytext", "entry " + std::to_string(from + i)},
                        {"lytime", "2013-05-01 10:20:30.0"}});
    return list;
}

} // namespace

// Category 7 fails like a missing one. Blank-only text, newlines included, fails like empty text.
TEST_F(FeedbackScreens, SubmissionIsRefusedWithoutCategoryOrText) {
    struct Case {
        std::optional<int> category;
        std::string text, message;
    } cases[] = {
        {std::nullopt, "很好用", "请您选择反馈内容类型，然后再提交!"},
        {7, "很好用", "请您选择反馈内容类型，然后再提交!"},
        {2, "", "没写内容，请填写两句再提交！"},
        {2, "   ", "没写内容，请填写两句再提交！"},
        {2, " \n ", "没写内容，请填写两句再提交！"},
    };
    for (const auto& c : cases) {
        FeedbackEditViewController screen;
        screen.category = c.category;
        screen.textField = c.text;
        std::optional<bool> outcome;
        screen.finished = [&outcome](bool ok) { outcome = ok; };
        screen.submit();
        settle();
        EXPECT_EQ(lastMessage(), c.message) << "[" << c.text << "]";
        EXPECT_EQ(ui->lastAlert()->title, "提示");
        EXPECT_EQ(outcome, false);
    }
    EXPECT_TRUE(http->requests().empty());
}

// Eleven digits go out as phone, five or ten digits as qq, and a valid-looking address as email.
// Every field not chosen, like telops, is sent as the literal text "(null)". An address ending in
// .company, a number with a space and an empty contact fill no field at all.
TEST_F(FeedbackScreens, ContactIsSentAsPhoneQqOrEmailByItsForm) {
    struct Case {
        std::string contact, phone, qq, email;
    } cases[] = {
        {"13800000000", "13800000000", "(null)", "(null)"},
        {"12345", "(null)", "12345", "(null)"},
        {"1234567890", "(null)", "1234567890", "(null)"},
        {"li.ming@example.cn", "(null)", "(null)", "li.ming%40example.cn"},
        // "+" and "%" are allowed in the address and must not change what the service reads.
        {"a+b%c@x.com", "(null)", "(null)", "a%2Bb%25c%40x.com"},
        {"li@example.company", "(null)", "(null)", "(null)"},
        {"138 0000", "(null)", "(null)", "(null)"},
        {"", "(null)", "(null)", "(null)"},
    };
    http->route("guestbook/save.action", replyWith("{\"result\":true}"));
    for (const auto& c : cases) {
        FeedbackEditViewController screen(c.contact);
        screen.category = 3;
        // The spaces, & and = in the text would break the query if sent raw.
        screen.textField = "扫码 后 没反应 & 闪退=1";
        auto url = screen.submissionUrl();
        ASSERT_TRUE(url) << c.contact;
        EXPECT_EQ(field(*url, "phone"), c.phone) << c.contact;
        EXPECT_EQ(field(*url, "qq"), c.qq) << c.contact;
        EXPECT_EQ(field(*url, "email"), c.email) << c.contact;
        EXPECT_EQ(field(*url, "telops"), "(null)");
        // bid carries the category chosen on the screen.
        EXPECT_EQ(field(*url, "bid"), "3");
        // Blanks are removed and the text is percent-encoded as a whole.
        EXPECT_EQ(field(*url, "lytext"),
                  "%E6%89%AB%E7%A0%81%E5%90%8E%E6%B2%A1%E5%8F%8D%E5%BA%94%26%E9%97%AA%E9%80%80%3D1");
        EXPECT_NE(url->find("/loganal/more/guestbook/save.action?imei="), std::string::npos);
    }
}

// Success depends on the reply's status, not its body: a 200 with a body that is not JSON is still
// thanked. A 500 and a reply built with 0 are both failures.
TEST_F(FeedbackScreens, OnlyAnAcceptedSubmissionIsThankedAndClosesAfterThreeSeconds) {
    struct Case {
        HttpResponse reply;
        std::string title, message;
        bool ok;
    } cases[] = {
        {replyWith("{\"result\":true}"), "温馨提示", "提交成功，谢谢您的反馈!", true},
        {replyWith("not json"), "温馨提示", "提交成功，谢谢您的反馈!", true},
        {replyWith("{\"result\":false}", 500), "提示", "提交失败，请重新提交!", false},
        {replyWith("", 0), "提示", "提交失败，请重新提交!", false},
    };
    for (const auto& c : cases) {
        auto fake = std::make_shared<FakeHttp>(home.env().loop());
        fake->route("guestbook/save.action", c.reply);
        home.env().facilities().http = fake;
        // The second constructor argument sets firstUse. An accepted submission clears it, and a
        // failed one leaves it set.
        FeedbackEditViewController screen("", true);
        screen.category = 6;
        screen.textField = "建议增加夜间模式";
        std::optional<bool> outcome;
        screen.finished = [&outcome](bool ok) { outcome = ok; };
        screen.submit();
        settle();
        EXPECT_EQ(ui->of("progress").back().title, "正在提交您的反馈...");
        EXPECT_EQ(ui->lastAlert()->title, c.title);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(screen.firstUse, !c.ok);
        // On success, finished is held back until the loop clock advances 3000 ms. On failure it
        // runs at once with false.
        if (c.ok) {
            EXPECT_FALSE(outcome) << "closes only after the thanks were shown for a while";
            home.env().loop().advance(3000);
        }
        EXPECT_EQ(outcome, c.ok) << c.message;
    }
}

TEST_F(FeedbackScreens, ListPagesByFiveUntilTheTotalAndCutsTheTime) {
    // The second page is told apart by "&start=5&" in its address. It returns items 5 and 6, and
    // the first page returns items 0 to 4, whose first entry carries a reply text. total is 7 in
    // both.
    http->route("guestbook/list.action", [](const HttpRequest& r) {
        const bool second = r.url.find("&start=5&") != std::string::npos;
        json list = second ? items(2, 5) : items(5);
        if (!second)
            list[0]["retext"] = "已修复，请更新";
        return replyWith(json{{"total", 7}, {"list", list}}.dump());
    });
    FeedbackViewController screen;
    screen.open();
    settle();
    // Opening only schedules the first request. It goes out when the clock has advanced 500 ms.
    EXPECT_TRUE(http->requests().empty()) << "the first page is asked for half a second after opening";
    home.env().loop().advance(500);
    ASSERT_EQ(http->requests().size(), 1u);
    EXPECT_NE(http->requests()[0].url.find("list.action?imei="), std::string::npos);
    EXPECT_EQ(field(http->requests()[0].url, "start"), "0");
    EXPECT_EQ(field(http->requests()[0].url, "size"), "5");
    EXPECT_EQ(http->requests()[0].method, "POST");
    ASSERT_EQ(screen.entries.size(), 5u);
    EXPECT_EQ(screen.entries[0].time, "2013-05-01 10:20:30");
    EXPECT_EQ(screen.entries[0].retext, "已修复，请更新");
    const std::string shown = FeedbackViewController::entryText(screen.entries[0]);
    // An entry shows a numbered category label chosen by its bid, then the text, the time without
    // ".0" and any reply, one per line. Only the start is compared because more may follow.
    EXPECT_EQ(shown.rfind("1.扫码页面中\nentry 0\n2013-05-01 10:20:30\n已修复，请更新\n", 0), 0u) << shown;
    // Without a reply text, the entry ends at the time with no trailing newline.
    EXPECT_EQ(FeedbackViewController::entryText(screen.entries[1]), "2.扫码后的页面\nentry 1\n2013-05-01 10:20:30");

    // loadMore returns true when it starts a request. It returns false while one is in flight and
    // once the 5 + 2 entries reach the total of 7.
    EXPECT_TRUE(screen.loadMore());
    EXPECT_FALSE(screen.loadMore()) << "one request at a time";
    settle();
    EXPECT_EQ(field(http->requests().back().url, "start"), "5");
    EXPECT_EQ(screen.entries.size(), 7u);
    EXPECT_FALSE(screen.loadMore()) << "nothing beyond the total";
    EXPECT_EQ(http->requests().size(), 2u);
}

// An empty list opens the editor with firstUse set and the screen's account number as contact. A
// body that is not JSON opens nothing and shows nothing. A failed request shows a network notice.
TEST_F(FeedbackScreens, ListRepliesThatAreEmptyMalformedOrMissing) {
    struct Case {
        HttpResponse reply;
        bool editorOpens;
        std::string notice;
    } cases[] = {
        {replyWith("{\"total\":0,\"list\":[]}"), true, ""},
        {replyWith("<html>busy</html>"), false, ""},
        {replyWith("", 0), false, "网络连接失败，请检查网络配置"},
    };
    for (const auto& c : cases) {
        auto fake = std::make_shared<FakeHttp>(home.env().loop());
        fake->route("guestbook/list.action", c.reply);
        home.env().facilities().http = fake;
        // Clearing old events makes lastMessage report this case alone.
        ui->events.clear();
        FeedbackViewController screen;
        screen.accountNumber = "13800000000";
        // The placeholder entry shows whether a load clears the list. It is kept only when the
        // request fails.
        screen.entries = {FeedBackMessageDB{}};
        std::shared_ptr<FeedbackEditViewController> editor;
        screen.openEditor = [&editor](std::shared_ptr<FeedbackEditViewController> e) { editor = e; };
        screen.load();
        settle();
        EXPECT_EQ(editor != nullptr, c.editorOpens);
        if (editor) {
            EXPECT_TRUE(editor->firstUse);
            EXPECT_EQ(editor->contactField, "13800000000");
        }
        EXPECT_EQ(lastMessage(), c.notice);
        EXPECT_EQ(screen.entries.empty(), c.notice.empty());
        // loading goes back to false after each of the three outcomes.
        EXPECT_FALSE(screen.loading);
    }
}
