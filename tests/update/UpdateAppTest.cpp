/*
 * Tests the manual check for a new client version. UpdateApp posts the version request, shows a
 * progress indicator, then shows one alert for the reply, and opens the offered address only when
 * "更新" is tapped. The callback's bool tells whether the service gave a readable answer: unreadable
 * text, status 0 and status 500 show the network error alert and report false. SetUp installs fake
 * UI, HTTP and launcher objects, and each case swaps in a fresh HTTP fake so its single route
 * answers only that case.
 */
#include "update/UpdateApp.h"
#include "platform/Launcher.h"
#include "support/FakeHttp.h"
#include "support/FakeLauncher.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

class UpdateAppCheck : public HomeTest {
protected:
    void SetUp() override {
        home.env().facilities().ui = ui;
        home.env().facilities().http = http;
        env().facilities().launcher = launcher;
    }

    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
};

} // namespace

TEST_F(UpdateAppCheck, RepliesGiveTheirNoticeAndUpdateOpensTheAddress) {
    const std::string newer =
        R"({"result":true,"tips":"2.17 修复闪退","url":"http://d.example/m.apk","forceUpdate":false})";
    struct Case {
        HttpResponse reply;
        std::string answer, title, message;
        std::vector<std::string> buttons;
        bool answered;
        std::vector<std::string> opened;
    } cases[] = {
        {replyWith(newer), "更新", "更新提示", "2.17 修复闪退", {"取消", "更新"}, true, {"http://d.example/m.apk"}},
        {replyWith(newer), "取消", "更新提示", "2.17 修复闪退", {"取消", "更新"}, true, {}},
        {replyWith(R"({"result":1,"tips":"t","url":"http://d.example/x"})"),
         "",
         "更新提示",
         "t",
         {"取消", "更新"},
         true,
         {}},
        {replyWith(R"({"result":false})"), "", "更新提示", "当前版本是最新版本", {"确定"}, true, {}},
        // An answer that cannot be read says nothing of the version: the check failed.
        {replyWith("not json"), "", "提示", "网络连接失败，请检查网络配置", {"确定"}, false, {}},
        // An offer with nowhere safe to go is no offer.
        {replyWith(R"({"result":true,"tips":"t","url":"file:///etc/passwd"})"),
         "更新",
         "更新提示",
         "当前版本是最新版本",
         {"确定"},
         true,
         {}},
        {replyWith("", 0), "", "提示", "网络连接失败，请检查网络配置", {"确定"}, false, {}},
        {replyWith("oops", 500), "", "提示", "网络连接失败，请检查网络配置", {"确定"}, false, {}},
    };
    for (const auto& c : cases) {
        auto fake = std::make_shared<FakeHttp>(home.env().loop());
        // The route keys on the path and parameters up to "version=" and leaves the version value
        // out.
        fake->route("/loganal/more/version/getUpdateInfo.action?platform=iphone&version=", c.reply);
        home.env().facilities().http = fake;
        launcher->opened.clear();
        if (!c.answer.empty())
            ui->answer(c.answer);
        // Stays empty if the callback never runs, which then fails the comparison with c.answered.
        std::optional<bool> answered;
        UpdateApp().check([&answered](const UpdateApp::Reply&, bool got) { answered = got; });
        home.env().loop().runUntilIdle();
        ASSERT_EQ(fake->requests().size(), 1u);
        EXPECT_EQ(fake->requests()[0].method, "POST");
        ASSERT_TRUE(ui->lastAlert());
        EXPECT_EQ(ui->lastAlert()->title, c.title);
        EXPECT_EQ(ui->lastAlert()->message, c.message);
        EXPECT_EQ(ui->lastAlert()->buttons, c.buttons);
        EXPECT_EQ(answered, c.answered) << c.message;
        EXPECT_EQ(launcher->opened, c.opened) << c.message;
        ui->answers.clear();
    }
    // Checked once after all cases; front() is the first progress indicator shown.
    EXPECT_EQ(ui->of("progress").front().title, "查找新版本...");
}
