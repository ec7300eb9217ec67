/*
 * Serves the payment path: each POST body is split into an order and its signature, checked
 * against the merchant's public key, and answered with a return address built from a
 * PaymentResult. The result is marked paid only when verification and re-signing with the
 * service's own key both succeed. Every request, good or bad, is then recorded in the PaymentStore
 * with the status it was answered.
 */
#include "PayStandIn.h"

#include "platform/Text.h"
#include "shop/PaymentResult.h"
#include "shop/PaymentSignature.h"

#include <httplib.h>

namespace morvane::service {

PayStandIn::PayStandIn(std::string merchantPublicPem, KeyPair own, std::unique_ptr<PaymentStore> store)
    : merchantPublicPem_(std::move(merchantPublicPem)), own_(std::move(own)), store_(std::move(store)) {}

// Expects ORDER&sign="SIG"&sign_type="RSA". rfind takes the last sign mark, so a sign mark inside
// the order text does not cut the order short. For example, a=1&sign="xyz"&sign_type="RSA" gives
// order a=1 and signature xyz.
bool PayStandIn::split(const std::string& signedOrder, std::string& order, std::string& signature) {
    const std::string signMark = "&sign=\"", typeMark = "\"&sign_type=\"RSA\"";
    const size_t at = signedOrder.rfind(signMark);
    if (at == std::string::npos || signedOrder.size() < typeMark.size() ||
        signedOrder.compare(signedOrder.size() - typeMark.size(), typeMark.size(), typeMark) != 0)
        return false;
    const size_t start = at + signMark.size(), end = signedOrder.size() - typeMark.size();
    // When the sign mark's closing quote is also the type mark's opening quote, as in
    // &sign="&sign_type="RSA", end lands one below start and the body is refused.
    if (end < start)
        return false;
    auto decoded = text::percentDecode(signedOrder.substr(start, end - start));
    if (!decoded)
        return false;
    order = signedOrder.substr(0, at);
    signature = *decoded;
    return true;
}

void PayStandIn::mount(httplib::Server& server) {
    server.Post("/alipay/pay", [this](const httplib::Request& req, httplib::Response& res) {
        // The scheme becomes the scheme of the answer address, so it must be 1 to 32 lowercase
        // letters; anything else gets 400 before the body is read.
        const std::string scheme = req.has_param("scheme") ? req.get_param_value("scheme") : "";
        bool schemeOk = !scheme.empty() && scheme.size() <= 32;
        for (char c : scheme)
            schemeOk = schemeOk && c >= 'a' && c <= 'z';
        if (!schemeOk) {
            res.status = 400;
            return;
        }
        std::string order, signature;
        PaymentResult result;
        // Each of split, verify, sign and the decode of the own signature must succeed; a failure
        // at any step skips setting kPaid.
        if (split(req.body, order, signature) && PaymentSignature::verify(order, signature, merchantPublicPem_)) {
            result.resultString = order + "&success=\"true\"";
            // signString receives the percent-decoded form of what sign returns, not the encoded
            // text.
            auto own = PaymentSignature::sign(result.resultString, own_.privatePem);
            auto raw = own ? text::percentDecode(*own) : std::nullopt;
            if (raw) {
                result.statusCode = PaymentResult::kPaid;
                result.statusMessage = "支付成功";
                result.signString = *raw;
            }
        }
        if (result.statusCode != PaymentResult::kPaid) {
            // Resetting the whole result drops a resultString set before a failed signing, so a
            // failure carries no signed order.
            result = PaymentResult{};
            result.statusCode = kFailed;
            result.statusMessage = "订单签名错误";
        }
        // The raw body is recorded, not the split order.
        store_->record(req.body, result.statusCode);
        res.set_content(result.toURL(scheme), "text/plain; charset=utf-8");
    });
}

} // namespace morvane::service
