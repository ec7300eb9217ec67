/*
 * Tests HeadlessWebView against a FakeHttp installed in the test home's facilities. The fixture
 * wires the fake in, and each test loads pages, then runs the event loop until idle so the fake
 * answers. It then inspects the recorded requests, the page, the delegate and the UI alerts.
 */
#include "platform/linux/HeadlessWebView.h"
#include "support/FakeHttp.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {
class HeadlessWebViewTest : public HomeTest {
protected:
    // The base HomeTest and the http member are both built before this body runs, so the fake is
    // ready to install here.
    HeadlessWebViewTest() { home.env().facilities().http = http; }
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
};

TEST_F(HeadlessWebViewTest, AFormIsPostedWithItsBodyAndAPlainLoadIsAGet) {
    http->route("/pay", HttpResponse{200, "<title>付款</title>", {}, ""});
    auto view = std::make_shared<HeadlessWebView>();
    // Loading with a body must produce a form POST. The later loadRequest has no body and must be
    // a GET with an empty body.
    PostingWebView::load(*view, "http://127.0.0.1:9/pay?a=1&f=web", "a=1&f=web");
    home.env().loop().runUntilIdle();
    view->loadRequest("http://127.0.0.1:9/pay?a=1", true);
    home.env().loop().runUntilIdle();

    const auto requests = http->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].url, "http://127.0.0.1:9/pay?a=1&f=web");
    EXPECT_EQ(requests[0].body, "a=1&f=web");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(view->evaluate("document.title"), "付款");
}

// A web page that redirects to a local file (or any address that is not a web page) is
// not followed: the user is told the address was refused, and the load does not end as
// a network fault.
TEST_F(HeadlessWebViewTest, ARedirectToAnAddressThatIsNotAWebPageIsRefused) {
    // Records the URLs the view asks about and each failure code it reports, and lets every
    // navigation start.
    struct Delegate : WebViewDelegate {
        std::vector<std::string> asked;
        std::vector<int> failures;
        bool shouldStartLoad(const std::string& url, NavigationType) override {
            asked.push_back(url);
            return true;
        }
        void didStartLoad() override {}
        void didFinishLoad() override {}
        void didFailLoad(int code, const std::string&) override { failures.push_back(code); }
    };
    auto ui = std::make_shared<FakeUi>();
    home.env().facilities().ui = ui;
    // One target has an upper-case scheme, so the refusal cannot depend on the scheme's letter
    // case.
    const std::vector<std::string> targets{"file:///etc/passwd", "FILE:///etc/hosts", "data:text/html,hi"};
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string& target = targets[i];
        const std::string path = "/moved" + std::to_string(i);
        http->route(path, HttpResponse{302, "", {{"Location", target}}, ""});
        auto view = std::make_shared<HeadlessWebView>();
        view->redirectsAsNavigations = true;
        Delegate delegate;
        view->setDelegate(&delegate);
        view->loadRequest("http://127.0.0.1:9" + path, false);
        home.env().loop().runUntilIdle();
        // Only the first address is put to the delegate, because the redirect target is refused
        // without being asked about. The load fails once with code 102, no page text is kept, and
        // the alert names the refused address.
        EXPECT_EQ(delegate.asked, std::vector<std::string>{"http://127.0.0.1:9" + path}) << target;
        EXPECT_EQ(delegate.failures, std::vector<int>{102}) << target;
        EXPECT_EQ(view->pageText(), "") << target;
        ASSERT_TRUE(ui->lastAlert()) << target;
        EXPECT_NE(ui->lastAlert()->message.find(target), std::string::npos) << ui->lastAlert()->message;
        // The delegate is declared after the view, so it is destroyed first at the end of the
        // iteration. Clearing it here keeps the view from holding a pointer to it.
        view->setDelegate(nullptr);
    }
}

} // namespace
