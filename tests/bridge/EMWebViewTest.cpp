/*
 * Tests the web view wrapper's navigation decisions, load indicator, toolbar tint and page menu,
 * plus the general web page controller, the off-screen script evaluator and the user agent string.
 * EMWebViewTest gives the wrapper a DecidingHost that records each load it is asked about and
 * answers from a flag. It also registers a recording "tel" handler, so the content of a client
 * command can be seen. view() is the most recently created fake web view, which the tests drive
 * through navigate, finish and fail; the BridgeTest cases read their fake views from the same
 * list.
 */
#include "bridge/EMWebView.h"
#include "bridge/CommonWebViewController.h"
#include "bridge/EMKJavascriptEvaluation.h"
#include "bridge/EMKJavascriptEvaluator.h"
#include "bridge/HandleAct.h"
#include "bridge/UserAgent.h"
#include "support/BridgeFixture.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {
// A host that has a say on loads and records what it was asked.
class DecidingHost : public FakeHost {
public:
    // The host offers script execution and load decisions, so the wrapper consults it about loads.
    DecidingHost() : FakeHost({Operation::ExecJS, Operation::ShouldStartLoad}) {}
    bool answer = true;
    std::vector<std::pair<std::string, bool>> asked;
    int finished = 0;
    // Records the URL and whether the wrapper treated it as a file URL, then returns the preset
    // answer.
    bool webViewShouldStartLoad(const std::string& url, NavigationType, bool isFileURL) override {
        asked.emplace_back(url, isFileURL);
        return answer;
    }
    void webViewDidFinishLoad() override { ++finished; }
};

class EMWebViewTest : public BridgeTest {
protected:
    EMWebViewTest() {
        web = std::make_unique<EMWebView>();
        web->setaDelegate(host.get());
        // Registering under "tel" makes "client[tel:...]" commands reach this recorder.
        HandleAct::registerWebViewAction(tel, "tel");
    }
    // Records each content it receives. The menu test reuses it under "qrcode".
    struct Tel : HandleAct {
        std::vector<std::string> contents;
        void performActionWithController(HostController*, bool) override { contents.push_back(content); }
    };
    std::shared_ptr<DecidingHost> host = std::make_shared<DecidingHost>();
    std::unique_ptr<EMWebView> web;
    std::shared_ptr<Tel> tel = std::make_shared<Tel>();
    FakeWebView& view() { return *views.back(); }
};
} // namespace

TEST_F(EMWebViewTest, NavigationDecisions) {
    struct Case {
        std::string url;
        bool loads;
        bool leaves;
        std::optional<bool> hostAskedFile; // nothing: the host is not asked
    };
    // Local and plain web pages load after asking the host, with the file flag set only for file
    // URLs. Archives (".ZIP" included), pkpass files with a query, ftp, tel and App Store links
    // are opened outside. A client command neither loads nor leaves and is dispatched instead.
    const std::vector<Case> cases = {
        {"file:///docs/wap/wap_res/index.html#!x", true, false, true},
        {"http://www.example.cn/page.html", true, false, false},
        {"https://dl.example.cn/app.ZIP", false, true, std::nullopt},
        {"http://dl.example.cn/pass.pkpass?x=1", false, true, std::nullopt},
        {"ftp://files.example.cn/", false, true, std::nullopt},
        {"tel:10086", false, true, std::nullopt},
        {"https://itunes.apple.com/cn/app/id123", false, true, std::nullopt},
        {"http://client[tel:10086]", false, false, std::nullopt},
        {"http://clientele.example.cn/", false, true, std::nullopt}, // no command: opened outside by the dispatcher
        {"HTTP://client[tel:1]", true, false, false},                // the prefix is tested exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        launcher->opened.clear();
        host->asked.clear();
        EXPECT_EQ(view().navigate(c.url), c.loads);
        EXPECT_EQ(!launcher->opened.empty(), c.leaves);
        if (c.hostAskedFile) {
            ASSERT_EQ(host->asked.size(), 1u);
            EXPECT_EQ(host->asked[0].second, *c.hostAskedFile);
        } else {
            EXPECT_TRUE(host->asked.empty());
        }
    }
    EXPECT_EQ(tel->contents, std::vector<std::string>{"10086"});
}

TEST_F(EMWebViewTest, LocalPagesAreDecidedByTheHostAlone) {
    // A refusal from the host stops a local page from loading, and the page is not opened outside
    // either.
    host->answer = false;
    EXPECT_FALSE(view().navigate("file:///docs/page.html"));
    EXPECT_TRUE(launcher->opened.empty());
    // Without a delegate there is nobody to ask, and the local page loads.
    web->setaDelegate(nullptr);
    EXPECT_TRUE(view().navigate("file:///docs/page.html")); // no host: loads
}

TEST_F(EMWebViewTest, LoadEventsDriveIndicatorAndToolbarTint) {
    view().navigate("http://a.cn/");
    EXPECT_TRUE(web->hudVisible());
    // With one back step and none forward, only the back button is tinted after the load finishes.
    // The finish also hides the indicator and notifies the host once.
    view().backSteps = 1;
    view().finish();
    EXPECT_FALSE(web->hudVisible());
    EXPECT_TRUE(web->backTinted());
    EXPECT_FALSE(web->forwardTinted());
    EXPECT_EQ(host->finished, 1);
}

TEST_F(EMWebViewTest, PageMenuOpensTheAddressOutside) {
    view().navigate("http://a.cn/p");
    // The sheet lists "取消", "生成二维码", "分享" and "Safari打开" in that order. Choosing "Safari打开" opens
    // the current address outside.
    ui->answer("Safari打开");
    web->openUrl();
    EXPECT_EQ(ui->of("sheet").back().buttons, (std::vector<std::string>{"取消", "生成二维码", "分享", "Safari打开"}));
    EXPECT_EQ(launcher->opened, std::vector<std::string>{"http://a.cn/p"});

    // The QR entry hands the escaped page address to the "qrcode" handler.
    auto qrcode = std::make_shared<Tel>();
    HandleAct::registerWebViewAction(qrcode, "qrcode");
    // The page address is read by script. Its "&", "<" and ">" become "&amp;", "&lt;" and "&gt;"
    // in the query handed to the handler.
    view().answers["document.location.href"] = "http://a.cn/?a=1&b=<2>";
    ui->answer("生成二维码");
    web->openUrl();
    EXPECT_EQ(qrcode->contents.size(), 1u);
    EXPECT_EQ(qrcode->query, "type=http&content=http://a.cn/?a=1&amp;b=&lt;2&gt;");
}

TEST_F(BridgeTest, GeneralWebPageCompletesTheSchemeAndAnnouncesTheFirstTitleOnce) {
    auto page = std::make_shared<CommonWebViewController>("www.example.cn");
    std::vector<std::string> titles;
    home.env().notifications().addObserver("kUpdateHttpTitle",
                                           [&](const nlohmann::json& info) { titles.push_back(info["title"]); });
    page->viewDidLoad();
    auto& view = *views.back();
    EXPECT_EQ(view.loaded, std::vector<std::string>{"http://www.example.cn"});
    view.answers["document.title"] = "First";
    view.finish();
    view.answers["document.title"] = "Second";
    view.navigate("http://www.example.cn/2");
    view.finish();
    home.env().loop().runUntilIdle();
    EXPECT_EQ(titles, std::vector<std::string>{"First"});

    // A file URL is loaded exactly as given.
    auto local = std::make_shared<CommonWebViewController>("file:///docs/a.html");
    local->viewDidLoad();
    EXPECT_EQ(views.back()->loaded, std::vector<std::string>{"file:///docs/a.html"});
}

TEST_F(BridgeTest, GeneralWebPagePromptLine) {
    auto page = std::make_shared<CommonWebViewController>("http://a.cn");
    page->viewDidLoad();
    auto& view = *views.back();
    // A failure with code 204 shows the waiting text, which clears exactly at 5000 ms: 4999 ms is
    // not enough, and one more millisecond is.
    view.fail(204);
    EXPECT_FALSE(page->prompt.hidden);
    EXPECT_EQ(page->prompt.text, "请稍等，载入中...");
    home.env().loop().advance(4999);
    EXPECT_EQ(page->prompt.text, "请稍等，载入中...");
    home.env().loop().advance(1);
    EXPECT_EQ(page->prompt.text, "");

    // A new navigation hides the prompt. A later failure then shows the error's own description.
    view.navigate("http://a.cn/2");
    EXPECT_TRUE(page->prompt.hidden);
    view.fail(-1009, "The Internet connection appears to be offline.");
    EXPECT_EQ(page->prompt.text, "The Internet connection appears to be offline.");

    page->closeClick();
    EXPECT_EQ(ui->of("dismiss").size(), 1u);
}

TEST_F(BridgeTest, EvaluatorWaitsForTheDocumentThenRunsEachScriptInTurn) {
    // Both evaluations share one fake view: the first loads and the second waits, so the pending
    // count is 1. After the first load, the ready probe script runs first, and the result waits
    // until the probe answers "TRUE" on the 1000 ms poll.
    auto first = EMKJavascriptEvaluation::evaluateScriptWithHtml("document.title", "<title>A</title>");
    auto second = EMKJavascriptEvaluation::evaluateScriptWithHtml("1+1", "<p>");
    second->readyState = 2;
    std::vector<std::string> completed;
    home.env().notifications().addObserver("EMKJavascriptEvaluationComplete",
                                           [&](const nlohmann::json& info) { completed.push_back(info["script"]); });
    first->evaluate();
    second->evaluate();
    auto& evaluator = EMKJavascriptEvaluator::sharedEvaluator();
    ASSERT_EQ(views.size(), 1u);
    auto view = views.back();
    EXPECT_EQ(evaluator.pendingCount(), 1u);
    view->answers["document.title"] = "A";
    view->finish();
    EXPECT_EQ(view->scripts.front(), EMKJavascriptEvaluator::kReadyScriptContent);
    EXPECT_FALSE(first->finished());

    view->answers["document.UIWebViewDocumentIsReady;"] = "TRUE";
    home.env().loop().advance(1000);
    EXPECT_EQ(first->result(), "A");
    // The second document loads next and, with readyState 2, runs at once.
    view->answers["1+1"] = "2";
    // With readyState 2, the second script runs as soon as its document finishes. The evaluator
    // then drops its view, and completions are announced in order.
    view->finish();
    EXPECT_EQ(second->result(), "2");
    EXPECT_FALSE(evaluator.hasWebView());
    home.env().loop().runUntilIdle();
    EXPECT_EQ(completed, (std::vector<std::string>{"document.title", "1+1"}));
}

TEST_F(BridgeTest, EvaluatorGivesNothingForAnUnreadableAddress) {
    auto missing = EMKJavascriptEvaluation::evaluateScriptWithHtmlAtURL("x", "file:///no/such/file.html");
    missing->evaluate();
    // The unreadable file is dealt with on the pool and finished on the loop, so both are waited
    // on before checking that there is no result and no view.
    home.env().pool().waitIdle();
    home.env().loop().runUntilIdle();
    EXPECT_TRUE(missing->finished());
    EXPECT_FALSE(missing->result());
    EXPECT_FALSE(EMKJavascriptEvaluator::sharedEvaluator().hasWebView());
}

TEST_F(BridgeTest, UserAgentAppendsTheClientVersion) {
    UserAgent::registerUserAgent();
    // The client name and version are appended after the platform's base agent, with a space
    // between them.
    EXPECT_EQ(WebView::applicationUserAgent(), "FakeKit/1.0 MorvaneQR/2.16.2");
}
