#pragma once
#include <map>
#include <optional>
#include <string>

namespace morvane {

// What the payment application reports when it returns to the client, as the address
// "<scheme>://safepay/?resultStatus=9000&memo=...&result=...&sign=..." (each value
// percent-encoded as UTF-8). After a web payment it also names the order: "goods_id",
// "order_id" and "user_login_state".
struct PaymentResult {
    static constexpr int kPaid = 9000;

    int statusCode = 0;
    std::string statusMessage;
    std::string resultString; // the signed part
    std::string signString;   // its signature (Base64)
    std::map<std::string, std::string> webResult;

    // The result an address carries; nothing when its host is not "safepay" or it holds
    // no status.
    static std::optional<PaymentResult> fromURL(const std::string& url);
    // The address that carries this result back to `scheme`.
    std::string toURL(const std::string& scheme) const;
};

} // namespace morvane
