#pragma once
#include <functional>
#include <memory>
#include <string>

namespace morvane {

// The payment application: it takes a signed order string and, once the user has paid
// or given up, returns to the client by opening "<scheme>://safepay/..." with the
// signed result. On Linux the application is a payment stand-in reached over HTTP when
// one is configured; otherwise the application counts as not installed.
class Alipay {
public:
    // Results of the hand-over.
    static constexpr int kHandedOver = 0;
    static constexpr int kNotInstalled = 1;
    static constexpr int kSignatureError = 2;

    virtual ~Alipay() = default;
    // Whether the payment application is there (the "alipay://" test).
    virtual bool isInstalled() = 0;
    // Hands `order` over. An empty order (it could not be signed) gives kSignatureError.
    // When the application comes back within this run, `returned` receives the address
    // it opens (on the run loop).
    virtual int payOrder(const std::string& order, const std::string& scheme,
                         std::function<void(const std::string& url)> returned) = 0;
};

} // namespace morvane
