#include "platform/linux/HeadlessWebView.h"
#include "support/FakeHttp.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {
class HeadlessWebViewTest : public HomeTest {
protected:
    HeadlessWebViewTest() { home.env().facilities().http = http; }
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
};

TEST_F(HeadlessWebViewTest, AFormIsPostedWithItsBodyAndAPlainLoadIsAGet) {
    http->route("/pay", HttpResponse{200, "<title>付款</title>", {}, ""});
    auto view = std::make_shared<HeadlessWebView>();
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

} // namespace
