#pragma once
#include "platform/Alipay.h"

#include <string>
#include <vector>

namespace morvane::test {

// A payment application that records every hand-over and answers as the real one does:
// an empty order is a signature error, otherwise `installed` decides.
class FakeAlipay : public Alipay {
public:
    bool installed = true;
    std::vector<std::string> orders; // every order handed over (empty: unsigned)
    std::function<void(const std::string&)> returned;

    bool isInstalled() override { return installed; }
    int payOrder(const std::string& order, const std::string&, std::function<void(const std::string&)> back) override {
        orders.push_back(order);
        if (order.empty())
            return kSignatureError;
        if (!installed)
            return kNotInstalled;
        returned = std::move(back);
        return kHandedOver;
    }
};

} // namespace morvane::test
