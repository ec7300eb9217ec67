#pragma once
#include "KeyPair.h"
#include "PathGroup.h"
#include "PaymentStore.h"

#include <memory>
#include <string>

namespace morvane::service {

// A stand-in for the payment application, "/alipay/pay?scheme=NAME": the body is the
// client's signed order string. It checks the signature with the merchant's public key
// and answers with the address that returns to the client,
// "NAME://safepay/?resultStatus=...", carrying 9000 and the order signed with its own
// key when the order's signature holds, else 4000 and nothing signed.
class PayStandIn : public PathGroup {
public:
    static constexpr int kFailed = 4000;

    PayStandIn(std::string merchantPublicPem, KeyPair own, std::unique_ptr<PaymentStore> store);
    void mount(httplib::Server& server) override;

    // The order part and the signature (Base64) of a signed order string; false when it
    // is not one.
    static bool split(const std::string& signedOrder, std::string& order, std::string& signature);

private:
    std::string merchantPublicPem_;
    KeyPair own_;
    std::unique_ptr<PaymentStore> store_;
};

} // namespace morvane::service
