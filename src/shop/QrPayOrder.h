#pragma once
#include "platform/Http.h"

#include <nlohmann/json.hpp>
#include <string>

namespace morvane {

// The one order and payment coordinator of the client: submits an order to the shop
// server, signs the order string from its answer, hands it to the payment application
// and, when that returns through "morvaneshop", sends every shop view to the order's
// result route. Between the hand-over and the return it keeps only `isWeb`, the payment
// service's public key and the two routes.
class QrPayOrder {
public:
    static constexpr const char* kScheme = "morvaneshop";
    static constexpr const char* kBody = "这个是事例商品描述";

    static QrPayOrder& shared();

    bool isWeb = false;
    std::string rsa_alipay_public;
    std::string shop_callback_url; // after a successful payment
    std::string shop_cancel_url;   // after a failed or cancelled one

    // Posts `queryString` to `url` and goes on with the answer (a newer order replaces a
    // running one).
    void openAlipay(const std::string& url, const std::string& queryString);
    // Goes on with the shop server's answer text: order string, key, routes, signature,
    // hand-over.
    void sendAlipay(const std::string& answer);
    // The seven fields of the order string, each written name="value", joined by "&".
    static std::string orderString(const nlohmann::json& answer);
    void CallBackUrlGoodsID(const std::string& goodsId, const std::string& orderId, bool isUserLogin);
    // The return from the payment application; false when the address carries no result.
    bool handleOpenURL(const std::string& url);
    // Web payment: the shop view loads `address` by POST.
    void webPay(const std::string& address);

    // The signing key in effect: the "alipayPrivateKey" setting when set, else the
    // order's own key; the verifying key likewise from "alipayPublicKey".
    static std::string signingKey(const nlohmann::json& answer);
    std::string verifyingKey() const;

private:
    void submissionFailed();
    unsigned generation_ = 0;
};

} // namespace morvane
