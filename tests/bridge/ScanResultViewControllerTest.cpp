/*
 * Tests the scan result page controller against a fake web view, a fake HTTP client and
 * recognition rules that the fixture constructor loads. Each test opens a page from scanned text.
 * The page matches a rule by its pattern, fills that rule's page template into htmlPath, loads it,
 * may store a history row and sends a scan report. The tests then drive the page through web view
 * events, bridge commands sent with WebViewAction, notifications and button presses. They check
 * the stored summary, the scripts the view ran and the ui record of dismissals and pops, which
 * adds up across every page opened in one test.
 */
#include "bridge/ScanResultViewController.h"
#include "bridge/HandleAct.h"
#include "bridge/WebViewAction.h"
#include "platform/Regex.h"
#include "store/HistoryDB.h"
#include "support/BridgeFixture.h"
#include "support/FakeHttp.h"
#include "support/RuleFixture.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {
// Fixture whose home environment, ui and views list are shared by every page a test opens.
class ResultPageTest : public BridgeTest {
protected:
    // The fake HTTP client must be installed before any page is opened, or the scan reports would
    // not reach http->requests().
    ResultPageTest() {
        // The fake is bound to the environment loop, so the first test runs the loop until idle
        // before it reads the reports.
        http = std::make_shared<FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
        rules = std::make_unique<RuleFixture>();
        // As the tests show, the second argument is the pattern matched against the scanned text.
        // The third is the page template, where $wap$ becomes resourceRoot(), $content$ the
        // percent-encoded text and $time$ a date. The fourth is the summary template. The kind and
        // its label are stored as scanType and scanType_ch.
        rules->rule("url", "^http", "$wap$/url.html?u=$content$&d=$time$", "$title$", 50, "qrcode", "http", "网址");
        rules->rule("pair", "^PAIR", "$wap$/pair.html", "$a$,$b$", 40, "qrcode", "text", "文本");
        rules->rule("upd", "^UPD", "$wap$/u.html", "a b c", 40, "qrcode", "text", "文本");
        rules->rule("card", "^MECARD", "$wap$/card.html", "$title$", 40, "qrcode", "namecard", "名片");
        rules->rule("dovi", "^DOVI", "$wap$/dovi.html", "$title$", 40, "qrcode", "dovi", "Dovi");
        rules->rule("shop", "^ZQ_PM_", "$wap$/pm.html", "$title$", 40, "qrcode", "shopping", "购物");
        rules->rule("web", "^WEB", "http://www.example.cn/p?x=$content$", "$title$", 40, "qrcode", "http", "网址");
        // Rules added above take effect only after this reload.
        rules->reload();
    }
    // Acts like a camera scan of a QR code; viewDidLoad runs the whole preparation (address, load,
    // history row, report) before the page is returned.
    std::shared_ptr<ScanResultViewController> open(const std::string& text) {
        auto page = ScanResultViewController::fromCameraScan(text, "qrcode");
        page->viewDidLoad();
        return page;
    }
    // The most recently created fake view, which is the last opened page's only while nothing else
    // creates a view after it.
    FakeWebView& view() { return *views.back(); }
    std::string storedSummary(const ScanResultViewController& page) {
        auto rows = HistoryDB::getHistoryByID(page.scanData.m_id);
        return rows.empty() ? "<none>" : rows[0].summary.value_or("");
    }
    std::shared_ptr<FakeHttp> http;
    std::unique_ptr<RuleFixture> rules;
};
} // namespace

TEST_F(ResultPageTest, PreparationCompletesTheAddressRecordsHistoryAndReports) {
    auto page = open("http://a.cn/");
    const std::string root = "file://" + (home.env().paths().documents / "wap").string() + "/wap_res";
    EXPECT_EQ(ScanResultViewController::resourceRoot(), root);
    // rfind with position 0 returning 0 is a prefix test; the message prints the full address when
    // it fails.
    ASSERT_EQ(page->htmlPath.rfind(root + "/url.html?u=http%3A%2F%2Fa.cn%2F&d=", 0), 0u) << page->htmlPath;
    EXPECT_TRUE(Regex::search("&d=\\d{4}-\\d{2}-\\d{2}$", page->htmlPath));
    EXPECT_EQ(view().loaded, std::vector<std::string>{page->htmlPath});
    EXPECT_TRUE(page->webView()->toolbarHidden());
    EXPECT_TRUE(page->rightButton.hidden); // a local page hides the right button
    EXPECT_EQ(page->rightButton.title, "收藏");

    // A camera scan gets a positive history id; the history opener below leaves it at 0.
    ASSERT_GT(page->scanData.m_id, 0);
    auto rows = HistoryDB::getHistoryByID(page->scanData.m_id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].scanCode, "http://a.cn/");
    EXPECT_EQ(rows[0].scanType, "http");
    EXPECT_EQ(rows[0].scanType_ch, "网址");
    EXPECT_EQ(rows[0].codeType, "qrcode");

    // The report is only checked after pending loop work has run.
    home.env().loop().runUntilIdle();
    auto reports = http->requests();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].url.find("http%3A%2F%2Fa.cn%2F"), std::string::npos) << reports[0].url;
}

TEST_F(ResultPageTest, TitleFillsTheSummaryAndLeavingFinalisesIt) {
    auto page = open("http://a.cn/");
    // An empty document title leaves the summary as the raw "$title$" template.
    view().answers["document.title"] = "";
    view().finish();
    EXPECT_EQ(storedSummary(*page), "$title$");
    // Leaving a scanned page finalises an unfilled summary to the kind label followed by a colon,
    // and dismisses the page once.
    page->back_Button();
    EXPECT_EQ(storedSummary(*page), "网址:");
    EXPECT_EQ(ui->of("dismiss").size(), 1u);

    // A non-empty title replaces the placeholder directly.
    auto titled = open("http://b.cn/");
    view().answers["document.title"] = "B page";
    view().finish();
    EXPECT_EQ(storedSummary(*titled), "B page");
}

// Template "$a$,$b$" has two placeholders and no values for them, so the explicit update falls
// back to the scanned text.
TEST_F(ResultPageTest, TwoUnfilledPlaceholdersBecomeTheScannedText) {
    auto page = open("PAIR-1");
    EXPECT_EQ(storedSummary(*page), "$a$,$b$");
    page->updateHistorySummary();
    EXPECT_EQ(storedSummary(*page), "PAIR-1");
}

TEST_F(ResultPageTest, PageUpdatesEditTheSummary) {
    auto page = open("UPD");
    // Against template "a b c", "a=1" sets a to 1, "b" has no "=" and keeps b, and "c=2=3" gives
    // 2. The summary becomes "1 b 2".
    WebViewAction(page.get()).doAction("http://client[update:a=1,b,c=2=3]");
    EXPECT_EQ(storedSummary(*page), "1 b 2");
}

TEST_F(ResultPageTest, RegisteredBackHandlerRunsOnceBeforeLeaving) {
    auto page = open("http://a.cn/");
    // A back command with a jscallback registers a handler that the next back press runs instead
    // of leaving.
    WebViewAction(page.get()).doAction("http://client[back]jscallback[goBack]");
    page->back_Button();
    // The first press only runs the script; the second press finds no handler and dismisses, so
    // the handler is used once.
    EXPECT_EQ(view().scripts.back(), "goBack");
    EXPECT_TRUE(ui->of("dismiss").empty());
    page->back_Button();
    EXPECT_EQ(ui->of("dismiss").size(), 1u);
}

TEST_F(ResultPageTest, PageCommandsLeaveAfterAPause) {
    auto page = open("http://a.cn/");
    WebViewAction(page.get()).doAction("http://client[back]");
    // A back command without a callback dismisses after 200 ticks: nothing at 199, one dismissal
    // at 200.
    home.env().loop().advance(199);
    EXPECT_TRUE(ui->of("dismiss").empty());
    home.env().loop().advance(1);
    EXPECT_EQ(ui->of("dismiss").size(), 1u);

    // The same through the notification the code screens send.
    auto other = open("http://b.cn/");
    // The first page was already dismissed once. The count goes from 1 to 3, so each of the two
    // open pages reacts to the notification.
    home.env().notifications().post("结果页面也退出");
    home.env().loop().advance(200);
    EXPECT_EQ(ui->of("dismiss").size(), 3u); // both pages observed it
}

// Each kind brings its own extras: a right button title for cards, a nav title built from the kind
// label for Dovi, and a separate view for shopping.
TEST_F(ResultPageTest, KindSpecifics) {
    auto card = open("MECARD:N:Li;;");
    EXPECT_EQ(card->rightButton.title, "生成");
    auto dovi = open("DOVI-1");
    EXPECT_EQ(dovi->navTitleLabel, "Dovi详情");

    // The shopping page has no webView but its shopView must add exactly one fake view, which
    // views.back() then refers to.
    const size_t before = views.size();
    auto shop = open("ZQ_PM_1_x");
    EXPECT_FALSE(shop->webView());
    ASSERT_TRUE(shop->shopView());
    ASSERT_EQ(views.size(), before + 1);
    WebViewAction(shop.get()).doAction("http://client[update:x=y]jscallback[paid]");
    // The script is the callback name with the argument in parentheses and a semicolon: "paid"
    // with "'1'" gives "paid('1');".
    shop->webViewToExecJS("paid", std::string("'1'"));
    EXPECT_EQ(views.back()->scripts.back(), "paid('1');");
}

// A template without $wap$ is loaded as it stands, with the toolbar, the right button and a white
// background shown.
TEST_F(ResultPageTest, WebPagesShowTheChromeAndTheRightButton) {
    auto page = open("WEB1");
    // "WEB1" has nothing to percent-encode, so the filled address equals the template with the
    // text inserted.
    EXPECT_EQ(view().loaded, std::vector<std::string>{"http://www.example.cn/p?x=WEB1"});
    EXPECT_FALSE(page->webView()->toolbarHidden());
    EXPECT_FALSE(page->rightButton.hidden);
    EXPECT_EQ(page->pageBackground, "white");
}

// The opener decides three things: where $time$ comes from, whether a history row is made, and how
// back leaves.
TEST_F(ResultPageTest, OpenersDecideHistoryAndDate) {
    ScanData entry;
    entry.scanCode = "http://a.cn/";
    entry.codeType = "qrcode";
    // A history entry's own date fills $time$.
    entry.scanDate = "2013-05-01";
    auto reopened = ScanResultViewController::fromHistory(entry);
    reopened->viewDidLoad();
    EXPECT_NE(reopened->htmlPath.find("&d=2013-05-01"), std::string::npos);
    // Reopening from history stores no new row.
    EXPECT_EQ(reopened->scanData.m_id, 0);

    // Opened this way, the page leaves $time$ unfilled in the address.
    auto tavo = ScanResultViewController::fromTavo("http://a.cn/");
    tavo->viewDidLoad();
    EXPECT_NE(tavo->htmlPath.find("&d=$time$"), std::string::npos);
    // Back from the history page pops rather than dismisses, as the pop count below shows.
    tavo->back_Button(); // not from a scan: nothing is finalised, the page is dismissed
    EXPECT_EQ(ui->of("dismiss").size(), 1u);
    reopened->back_Button();
    EXPECT_EQ(ui->of("pop").size(), 1u);

    // A 13-digit manual entry is treated as a one-dimensional code and flagged isNoAuto.
    auto manual = ScanResultViewController::fromManualEntry("6901234567892");
    EXPECT_EQ(manual->codeType, "onedcode");
    EXPECT_TRUE(manual->isNoAuto);
}

TEST_F(ResultPageTest, LoadFailures) {
    // These failure codes raise no alert.
    for (int ignored : {102, 204, -999}) {
        auto page = open("http://a.cn/");
        view().fail(ignored);
        EXPECT_FALSE(ui->lastAlert()) << ignored;
    }
    auto page = open("http://a.cn/");
    // This code shows an alert and, like leaving, finalises the unfilled summary to "网址:".
    view().fail(-1009);
    ASSERT_TRUE(ui->lastAlert());
    EXPECT_EQ(ui->lastAlert()->title, "提示");
    EXPECT_EQ(ui->lastAlert()->message, "网络挂了");
    EXPECT_EQ(storedSummary(*page), "网址:");
}

// The title notification reaches the page through the loop, so the loop runs until idle before the
// summary is read.
TEST_F(ResultPageTest, TitleNotificationAndFavouriteButton) {
    auto page = open("http://a.cn/");
    // The notification's "title" entry becomes the page's summary.
    home.env().notifications().post("kUpdateHttpTitle", {{"title", "Inner"}});
    home.env().loop().runUntilIdle();
    EXPECT_EQ(storedSummary(*page), "Inner");

    // A local handler that records which host it was performed with.
    struct Favorite : HandleAct {
        HostController* host = nullptr;
        void performActionWithController(HostController* h, bool) override { host = h; }
    };
    auto favorite = std::make_shared<Favorite>();
    HandleAct::registerWebViewAction(favorite, "favorite");
    // The right button runs whatever handler is registered under "favorite", with the page's
    // content set and the page as host.
    page->rightButtonClick();
    EXPECT_EQ(favorite->content, "http://a.cn/");
    EXPECT_EQ(favorite->host, page.get());
}

// Text that matches no rule still gets a page whose address contains the text, with the whole text
// as its summary.
TEST_F(ResultPageTest, UnmatchedTextShowsTheFallbackPage) {
    auto page = open("nothing matches this");
    EXPECT_NE(page->htmlPath.find("nothing"), std::string::npos) << page->htmlPath;
    EXPECT_EQ(storedSummary(*page), "nothing matches this");
    EXPECT_FALSE(page->loadedUrl.empty());
}
