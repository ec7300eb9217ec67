#include "bridge/CommonWebViewController.h"
#include "bridge/HandleAct.h"
#include "bridge/HandleMailto.h"
#include "bridge/HandleSearch.h"
#include "bridge/WebViewAction.h"
#include "platform/MediaPlayer.h"
#include "platform/Pasteboard.h"
#include "support/BridgeFixture.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {
class HandlersTest : public BridgeTest {
protected:
    // Unlike the data tests, run drains no loop here; every assertion follows the dispatch
    // directly.
    void run(const std::string& url) { WebViewAction(host.get()).doAction(url); }
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
};
} // namespace

TEST_F(HandlersTest, TelAsksThenDials) {
    ui->answer("确定");
    // Confirming the dialog dials tel:10086. The dialog shows the number as its message and offers
    // "取消" then "确定".
    run("http://client[tel:10086]jscallback[done]");
    auto alert = ui->lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "您是否要拨打此电话");
    EXPECT_EQ(alert->message, "10086");
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"取消", "确定"}));
    EXPECT_EQ(launcher->opened, std::vector<std::string>{"tel:10086"});
    EXPECT_TRUE(host->scripts.empty()); // "tel" never calls back

    ui->answer("取消");
    // Cancelling dials nothing, so the launcher still has only the first open.
    run("http://client[tel:10010]");
    EXPECT_EQ(launcher->opened.size(), 1u);
}

TEST_F(HandlersTest, TelWithoutConfirmationDialsAtOnceAndReportsMissingTelephone) {
    // handlerFor returns the registered "tel" instance, and its content is set directly. Passing
    // false skips the confirmation, so no dialog appears.
    auto tel = HandleAct::handlerFor("tel");
    tel->content = "112";
    tel->performActionWithController(host.get(), false);
    EXPECT_TRUE(ui->events.empty());
    EXPECT_EQ(launcher->opened, std::vector<std::string>{"tel:112"});

    // When the launcher cannot open tel:, the "温馨提示" alert reports that the device cannot make
    // calls.
    launcher->openSucceeds = false;
    tel->performActionWithController(host.get(), false);
    ASSERT_TRUE(ui->lastAlert());
    EXPECT_EQ(ui->lastAlert()->title, "温馨提示");
    EXPECT_EQ(ui->lastAlert()->message, "设备没有打电话功能");
}

TEST_F(HandlersTest, AlertCallsBackOnlyOnConfirm) {
    ui->answer("确定");
    // Only the confirm answer runs the callback as "doDelete();". Cancelling the second alert adds
    // no script.
    run("http://client[alert:Delete this?]jscallback[doDelete]");
    EXPECT_EQ(ui->lastAlert()->title, "Delete this?");
    EXPECT_EQ(host->scripts, std::vector<std::string>{"doDelete();"});

    ui->answer("取消");
    run("http://client[alert:Again?]jscallback[doDelete]");
    EXPECT_EQ(host->scripts.size(), 1u);

    // An empty callback name still calls, naming no function.
    ui->answer("确定");
    run("http://client[alert:x]jscallback[]");
    EXPECT_EQ(host->scripts.back(), "();");
}

TEST_F(HandlersTest, CallbacksSkipHostsThatDoNotOfferScripts) {
    // A host offering no operations never receives a callback script, even after a confirm.
    auto bare = std::make_shared<FakeHost>(std::set<HostController::Operation>{});
    ui->answer("确定");
    WebViewAction(bare.get()).doAction("http://client[alert:x]jscallback[cb]");
    EXPECT_TRUE(bare->scripts.empty());
}

TEST_F(HandlersTest, CallbackIsSkippedWhenTheHostWentAwayDuringTheDialog) {
    // The Ui keeps the dialog's answer until the host is gone.
    struct LateUi : FakeUi {
        // Keeps the dialog's completion instead of answering, so the test decides when the answer
        // arrives.
        std::function<void(int)> pending;
        void alert(const std::string&, const std::string&, const std::optional<std::string>&,
                   const std::vector<std::string>&, std::function<void(int)> done) override {
            pending = done;
        }
    };
    auto late = std::make_shared<LateUi>();
    home.env().facilities().ui = late;
    auto shortLived = std::make_shared<FakeHost>();
    WebViewAction(shortLived.get()).doAction("http://client[alert:x]jscallback[cb]");
    shortLived.reset();
    ASSERT_TRUE(late->pending);
    late->pending(1); // must not touch the destroyed host
}

TEST_F(HandlersTest, SmsSplitsRecipientAndBody) {
    struct Case {
        std::string content;
        std::vector<std::string> recipients;
        std::string body;
    };
    // Content without a colon becomes the whole body, with one empty recipient. Otherwise the text
    // before the first colon is the recipient and the rest, further colons included, is the body.
    for (const auto& c : std::vector<Case>{{"10086", {""}, "10086"}, {"10086:a:b", {"10086"}, "a:b"}}) {
        composer->messages.clear();
        ui->answer("确定");
        run("http://client[sms:" + c.content + "]");
        ASSERT_EQ(composer->messages.size(), 1u) << c.content;
        EXPECT_EQ(composer->messages[0].recipients, c.recipients);
        EXPECT_EQ(composer->messages[0].body, c.body);
    }
    EXPECT_EQ(ui->of("alert")[0].title, "您是否要发送短信");
    EXPECT_EQ(ui->of("alert")[0].message, "10086");
}

TEST_F(HandlersTest, SmsCallsBackWhenTheSentNoticeCloses) {
    ui->answer("确定");
    run("http://client[sms:10086:hi]jscallback[sent]");
    EXPECT_EQ(ui->lastAlert()->title, "短信已发送");
    EXPECT_EQ(host->scripts, std::vector<std::string>{"sent();"});

    // A cancelled composer shows no sent notice, so the callback never runs.
    composer->result = Composer::Result::Cancelled;
    ui->answer("确定");
    run("http://client[sms:10086:hi]jscallback[sent]");
    EXPECT_EQ(host->scripts.size(), 1u);
}

TEST_F(HandlersTest, SmsReportsMissingComposers) {
    struct Case {
        bool exists, canSend;
        std::string message;
    };
    // A missing message composer and a composer that cannot send get different "温馨提示" messages.
    // Neither case ever reaches the composer.
    for (const auto& c : std::vector<Case>{{false, false, "iOS版本过低,iOS4.0以上才支持程序内发送短信"},
                                           {true, false, "设备没有短信功能!"}}) {
        composer->messageExists = c.exists;
        composer->textAvailable = c.canSend;
        ui->answer("确定");
        run("http://client[sms:1:x]");
        EXPECT_EQ(ui->lastAlert()->title, "温馨提示");
        EXPECT_EQ(ui->lastAlert()->message, c.message);
    }
    EXPECT_TRUE(composer->messages.empty());
}

TEST_F(HandlersTest, MailtoFillsTheComposerAndAttachesTheScreen) {
    // The host's screenshot bytes are attached as "imagePath" with type image/png, and the body is
    // marked as HTML.
    host->screenshot = std::string("\x89PNG", 4);
    ui->answer("确定");
    run("http://client[mailto:a@b.cn?subject=Hi&body=Text]");
    EXPECT_EQ(ui->of("alert")[0].title, "您是否要给此地址发邮件");
    ASSERT_EQ(composer->mails.size(), 1u);
    const auto& mail = composer->mails[0];
    EXPECT_EQ(mail.windowTitle, "New Message");
    EXPECT_EQ(mail.to, std::vector<std::string>{"a@b.cn"});
    EXPECT_EQ(mail.subject, "Hi");
    EXPECT_EQ(mail.body, "Text");
    EXPECT_TRUE(mail.bodyIsHtml);
    ASSERT_TRUE(mail.attachment);
    EXPECT_EQ(mail.attachment->fileName, "imagePath");
    EXPECT_EQ(mail.attachment->mimeType, "image/png");
    EXPECT_EQ(mail.attachment->data, *host->screenshot);
    EXPECT_EQ(ui->lastAlert()->title, "邮件已发送！");
}

TEST_F(HandlersTest, MailtoUsesTheSharedPictureOnceAndFallsBackToAMailtoUrl) {
    auto mailto = std::static_pointer_cast<HandleMailto>(HandleAct::handlerFor("mailto"));
    // A picture set on the handler replaces the screenshot for one mail and is then cleared.
    mailto->image = "picture";
    mailto->content = "x@y.cn";
    mailto->performActionWithController(host.get(), false);
    ASSERT_EQ(composer->mails.size(), 1u);
    EXPECT_EQ(composer->mails[0].attachment->data, "picture");
    EXPECT_FALSE(mailto->image);

    // Without mail, the handler opens a mailto: URL with the query percent-encoded as UTF-8, so "大
    // 家" becomes %E5%A4%A7%20%E5%AE%B6. The picture is cleared in this case too.
    composer->mailAvailable = false;
    mailto->image = "picture";
    mailto->content = "x@y.cn?subject=大 家";
    mailto->performActionWithController(host.get(), false);
    EXPECT_EQ(launcher->opened, std::vector<std::string>{"mailto:x@y.cn?subject=%E5%A4%A7%20%E5%AE%B6"});
    EXPECT_FALSE(mailto->image);
}

TEST_F(HandlersTest, MapCopyAndBrowser) {
    ui->answer("确定");
    // The coordinates are opened in the map address with six decimals each: 39.9 becomes
    // 39.900000.
    run("http://client[map:39.9,116.4]");
    EXPECT_EQ(ui->lastAlert()->title, "您是否要在地图上地位此位置");
    EXPECT_EQ(launcher->opened.back(), "https://maps.google.com/maps?ll=39.900000,116.400000");

    ui->answer("确定");
    run("http://client[copy:hello 世界]");
    EXPECT_EQ(env().pasteboard().string(), "hello 世界");
    EXPECT_EQ(ui->lastAlert()->message, "复制成功");

    struct Case {
        std::string content, opened;
    };
    for (const auto& c : std::vector<Case>{{"www.a.cn/x", "http://www.a.cn/x"},
                                           {"https://a.cn/?q=1", "https://a.cn/?q=1"},
                                           {"a.cn/中文", "http://a.cn/%E4%B8%AD%E6%96%87"}}) {
        run("http://client[browser:" + c.content + "]");
        EXPECT_EQ(launcher->opened.back(), c.opened);
    }
    const auto count = launcher->opened.size();
    run("http://client[browser:not a url]");
    EXPECT_EQ(launcher->opened.size(), count);
}

TEST_F(HandlersTest, InnerBrowserPresentsTheGeneralWebPage) {
    run("http://client[innerBrowser:www.a.cn/新闻]");
    auto presented = ui->of("present");
    ASSERT_EQ(presented.size(), 1u);
    auto page = std::dynamic_pointer_cast<CommonWebViewController>(presented[0].screen);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, "www.a.cn/%E6%96%B0%E9%97%BB");
    page->viewDidLoad();
    EXPECT_EQ(views.back()->loaded, std::vector<std::string>{"http://www.a.cn/%E6%96%B0%E9%97%BB"});

    // A local file, or any address that is not a web page, is refused with the reason.
    for (const std::string address : {"file:///etc/passwd", "FILE:///etc/hosts", "data:text/html,x"}) {
        run("http://client[innerBrowser:" + address + "]");
        EXPECT_EQ(ui->of("present").size(), 1u) << address;
        ASSERT_TRUE(ui->lastAlert()) << address;
        EXPECT_EQ(ui->lastAlert()->message, "已拒绝打开不是网页的地址: " + address);
    }
}

TEST_F(HandlersTest, AppStartsTellsOrOffersTheDownload) {
    // The "someapp:" prefix counts as installed. With a callback, the handler only reports '1' and
    // opens nothing; without one, it opens the address.
    launcher->openable = {"someapp:"};
    run("http://client[app:someapp://x]jscallback[cb]");
    EXPECT_EQ(host->scripts, std::vector<std::string>{"cb('1');"});
    EXPECT_TRUE(launcher->opened.empty());

    run("http://client[app:someapp://x]");
    EXPECT_EQ(launcher->opened, std::vector<std::string>{"someapp://x"});

    launcher->opened.clear();
    ui->answer("确定");
    // For an app that is not installed, the "download[address(name)]" part names the app in the
    // alert, and confirming opens the download address.
    run("http://client[app:other://]download[https://dl.example.cn/app(Other App)]");
    EXPECT_EQ(ui->lastAlert()->title, "温馨提示");
    EXPECT_EQ(ui->lastAlert()->message, "您还没有安装Other App，请下载安装");
    EXPECT_EQ(launcher->opened, std::vector<std::string>{"https://dl.example.cn/app"});

    // With a callback, a missing app is reported as '0'. With neither a callback nor a download,
    // "无法打开网页" is shown with the single button "好".
    run("http://client[app:other://]jscallback[cb]");
    EXPECT_EQ(host->scripts.back(), "cb('0');");

    run("http://client[app:other://]");
    EXPECT_EQ(ui->lastAlert()->title, "无法打开网页");
    EXPECT_EQ(ui->lastAlert()->buttons, std::vector<std::string>{"好"});
}

TEST_F(HandlersTest, SearchMenuEntriesAndAddresses) {
    // The fields are name|code|type|type name. With a name, the menu offers six entries; the
    // chosen one presents a general page titled with that entry, and its address carries the name
    // percent-encoded.
    ui->answer("淘宝搜索商品");
    run("http://client[search:Milk Tea|6901234567892|product|商品]");
    auto sheet = ui->of("sheet").back();
    EXPECT_EQ(sheet.buttons, (std::vector<std::string>{"取消", "百度搜索商品", "百度搜索条码", "谷歌搜索商品",
                                                       "谷歌搜索条码", "淘宝搜索商品"}));
    auto page = std::dynamic_pointer_cast<CommonWebViewController>(ui->of("present").back().screen);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleLabel, "淘宝搜索商品");
    EXPECT_EQ(page->url,
              "https://s.m.taobao.com/search.htm?top_search=1&sst=1&sid=5e2a7c09d13f86b4&iwRet=true&q=Milk%20Tea");

    ui->answer("百度搜索条码");
    // Without a name, only the barcode searches remain, and the Baidu address is the shared base
    // followed by the code.
    run("http://client[search:|9787111213826|book|书籍]");
    EXPECT_EQ(ui->of("sheet").back().buttons, (std::vector<std::string>{"取消", "百度搜索条码", "谷歌搜索条码"}));
    page = std::dynamic_pointer_cast<CommonWebViewController>(ui->of("present").back().screen);
    EXPECT_EQ(page->url, HandleSearch::baiduBase() + "9787111213826");
    EXPECT_NE(page->url.find("/s?from=1733b&ua=morvane_"), std::string::npos);

    // Too few fields: still a menu, never a failure.
    run("http://client[search:onlyname]");
    EXPECT_EQ(ui->of("sheet").back().buttons.size(), 3u);
}

TEST_F(HandlersTest, BackAndUpdateGoToTheHost) {
    // "back" with a callback reaches the host as "back:goBack:" and without one as "backToo".
    // "update" passes its content through. A bare host gets no calls, even from several commands
    // in one URL.
    run("http://client[back]jscallback[goBack]");
    run("http://client[back]");
    run("http://client[update:a=1,b=2]");
    EXPECT_EQ(host->calls, (std::vector<std::string>{"back:goBack:", "backToo", "update:a=1,b=2"}));

    auto bare = std::make_shared<FakeHost>(std::set<HostController::Operation>{});
    WebViewAction(bare.get()).doAction("http://client[back]jscallback[x][update:a=1]");
    EXPECT_TRUE(bare->calls.empty());
}

TEST_F(HandlersTest, NetworkCheckAndMedia) {
    // Records each address played and keeps the end callback, so the test decides when playback
    // ends.
    struct Player : MediaPlayer {
        std::vector<std::string> played;
        std::function<void()> ended;
        void play(const std::string& url, std::function<void()> end) override {
            played.push_back(url);
            ended = std::move(end);
        }
    };
    auto player = std::make_shared<Player>();
    env().facilities().mediaPlayer = player;

    // With settings.network at "2", innetchk raises nothing and media plays. The jscallback
    // address is opened only once playback ends.
    home.env().preferences().set("settings.network", "2");
    run("http://client[innetchk]");
    EXPECT_TRUE(ui->events.empty());
    run("http://client[media:http://v.example.cn/a.mp4]jscallback[http://example.cn/after]");
    ASSERT_EQ(player->played, std::vector<std::string>{"http://v.example.cn/a.mp4"});
    EXPECT_TRUE(launcher->opened.empty());
    player->ended();
    EXPECT_EQ(launcher->opened, std::vector<std::string>{"http://example.cn/after"});

    // With "0", innetchk and media both show the network error and open the network settings, and
    // the second video is never played.
    home.env().preferences().set("settings.network", "0");
    for (const char* url : {"http://client[innetchk]", "http://client[media:http://v.example.cn/b.mp4]"}) {
        ui->answer("确定");
        run(url);
        EXPECT_EQ(ui->lastAlert()->title, "温馨提示");
        EXPECT_EQ(ui->lastAlert()->message, "网络错误，请检查您的网络设置！");
        EXPECT_EQ(launcher->opened.back(), "prefs:root=General&path=Network");
    }
    EXPECT_EQ(player->played.size(), 1u);
}

TEST_F(HandlersTest, SameKeyTwiceInOneUrlConfirmsTheSecondCommandTwice) {
    // The answers come after both commands were given to the one "tel" handler.
    struct LateUi : FakeUi {
        std::vector<std::function<void(int)>> pending;
        void alert(const std::string&, const std::string&, const std::optional<std::string>&,
                   const std::vector<std::string>&, std::function<void(int)> done) override {
            pending.push_back(done);
        }
    };
    auto late = std::make_shared<LateUi>();
    home.env().facilities().ui = late;
    // Both commands are given to the one "tel" handler before any answer arrives. The second
    // content has overwritten the first by then, so both confirmations dial "tel:222".
    run("http://client[tel:111][tel:222]");
    ASSERT_EQ(late->pending.size(), 2u);
    for (auto& answer : late->pending)
        answer(1);
    EXPECT_EQ(launcher->opened, (std::vector<std::string>{"tel:222", "tel:222"}));
}
