#pragma once
#include "platform/Composer.h"
#include "platform/Launcher.h"
#include "platform/WebView.h"
#include "support/FakeComposer.h"
#include "support/FakeHost.h"
#include "support/FakeLauncher.h"
#include "support/FakeUi.h"
#include "support/FakeWebView.h"
#include "support/TestHome.h"

#include <memory>
#include <vector>

namespace morvane::test {

// A fresh client with scripted Ui, launcher, composer and web views; every web view the
// code makes is kept in `views` (newest last).
class BridgeTest : public HomeTest {
protected:
    BridgeTest() {
        home.env().facilities().ui = ui;
        env().facilities().launcher = launcher;
        env().facilities().composer = composer;
        env().facilities().webView = [this] {
            auto view = std::make_shared<FakeWebView>();
            views.push_back(view);
            return view;
        };
    }

    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<FakeComposer> composer = std::make_shared<FakeComposer>();
    std::vector<std::shared_ptr<FakeWebView>> views;
};

} // namespace morvane::test
