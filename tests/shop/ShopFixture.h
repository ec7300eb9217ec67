#pragma once
#include "platform/Alipay.h"
#include "shop/MorvaneShop.h"
#include "support/BridgeFixture.h"
#include "support/FakeAlipay.h"
#include "support/FakeHttp.h"

#include <memory>

namespace morvane::test {

// A client with the shop's handlers and shop view, scripted HTTP and a scripted payment
// application.
class ShopTest : public BridgeTest {
protected:
    ShopTest() {
        home.env().setHttp(http);
        Alipay::setShared(alipay);
        MorvaneShop::addMoreAndAction();
    }
    // Runs queued work (HTTP completions, notifications) to the end.
    void settle() { home.env().loop().runUntilIdle(); }

    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
    std::shared_ptr<FakeAlipay> alipay = std::make_shared<FakeAlipay>();
};

} // namespace morvane::test
