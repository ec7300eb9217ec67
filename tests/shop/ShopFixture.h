#pragma once
#include "platform/Alipay.h"
#include "platform/KeyboardPrompt.h"
#include "platform/PostingWebView.h"
#include "shop/MorvaneShop.h"
#include "support/BridgeFixture.h"
#include "support/FakeAlipay.h"
#include "support/FakeHttp.h"

#include <memory>

namespace morvane::test {

// A scripted Ui that also records the keyboard of each keyboard prompt.
class KeyboardUi : public FakeUi, public KeyboardPrompt {
public:
    std::vector<Keyboard> keyboards;
    void promptWithKeyboard(const std::string& title, const std::string& message, const std::string& initial,
                            Keyboard keyboard, std::function<void(std::optional<std::string>)> done) override {
        keyboards.push_back(keyboard);
        FakeUi::prompt(title, message, initial, std::move(done));
    }
};

// A scripted web view that can post; the bodies of its POST loads are kept.
class PostingFakeWebView : public FakeWebView, public PostingWebView {
public:
    std::vector<std::string> posted;
    void loadPostRequest(const std::string& url, const std::string& body) override {
        posted.push_back(body);
        navigate(url, NavigationType::FormSubmitted);
    }
};

// A client with the shop's handlers and shop view, scripted HTTP, a scripted payment
// application, and a Ui and web views with keyboards and POST loads.
class ShopTest : public BridgeTest {
protected:
    ShopTest() {
        ui = keyboardUi;
        home.env().facilities().ui = ui;
        env().facilities().webView = [this] {
            auto view = std::make_shared<PostingFakeWebView>();
            views.push_back(view);
            postingViews.push_back(view);
            return view;
        };
        home.env().facilities().http = http;
        env().facilities().alipay = alipay;
        MorvaneShop::addMoreAndAction();
    }
    // Runs queued work (HTTP completions, notifications) to the end.
    void settle() { home.env().loop().runUntilIdle(); }

    std::shared_ptr<KeyboardUi> keyboardUi = std::make_shared<KeyboardUi>();
    std::vector<std::shared_ptr<PostingFakeWebView>> postingViews;
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
    std::shared_ptr<FakeAlipay> alipay = std::make_shared<FakeAlipay>();
};

} // namespace morvane::test
