/*
 * Runs the native payment flow for one order at a time. openAlipay posts the order query,
 * sendAlipay turns the server's JSON answer into a signed order string and hands it to the payment
 * application, and handleOpenURL reads the returned result and posts "pAlipayStatus" so shop views
 * load the success or cancel route. The steps share the isWeb flag, the public key taken from the
 * answer and the two routes set by CallBackUrlGoodsID. A generation counter lets only the latest
 * submission's HTTP answer go on.
 */
#include "shop/QrPayOrder.h"

#include "platform/Alipay.h"
#include "platform/Environment.h"
#include "platform/JsonText.h"
#include "platform/Text.h"
#include "shop/PaymentResult.h"
#include "shop/PaymentSignature.h"
#include "shop/ShopRoutes.h"

namespace morvane {

namespace {
// Numbers count as true when non-zero, and strings only when they are "1", "true", "YES" or "yes".
// Null, arrays, objects and any other string count as false.
bool truthOf(const nlohmann::json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        return s == "1" || s == "true" || s == "YES" || s == "yes";
    }
    return false;
}

void notice(const std::string& title, const std::string& message) {
    env().ui().alert(title, message, std::nullopt, {"确定"}, [](int) {});
}
} // namespace

QrPayOrder& QrPayOrder::shared() {
    return env().service<QrPayOrder>();
}

void QrPayOrder::webPay(const std::string& address) {
    // Setting isWeb makes handleOpenURL take its routes from the result and skip signature
    // verification.
    isWeb = true;
    env().notifications().post("pAlipayStatus", {{"shop_href", address}, {"method", "POST"}});
}

void QrPayOrder::openAlipay(const std::string& url, const std::string& queryString) {
    isWeb = false;
    // Each call raises the counter, and the callback compares it with its captured value. With
    // orders 1 and 2 in flight, only the answer for generation 2 goes on.
    const unsigned generation = ++generation_;
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = queryString;
    request.contentType = "application/x-www-form-urlencoded";
    request.maxBodyBytes = 256 * 1024;
    env().http().send(std::move(request), [this, generation](HttpResponse response) {
        if (generation != generation_)
            return; // a newer order replaced this one
        if (!response.ok()) {
            submissionFailed();
            return;
        }
        const std::string& text = response.body;
        // An empty body, "0" or text that is not valid UTF-8 counts as an expired order, not as a
        // transport failure, so the page is not sent back.
        if (text.empty() || text == "0" || !text::isValidUtf8(text)) {
            notice("温馨提示", "订单已过期，请重新购买产品");
            return;
        }
        sendAlipay(text);
    });
}

void QrPayOrder::submissionFailed() {
    // After the user confirms, "pShopGoBack" makes every shop view go back one page.
    env().ui().alert("温馨提示", "订单提交失败，请再次尝试", std::nullopt, {"确定"},
                     [](int) { env().notifications().post("pShopGoBack"); });
}

std::string QrPayOrder::orderString(const nlohmann::json& answer) {
    // The fields are written in this fixed order, unescaped inside quotes, and the result is both
    // the signed text and the text handed over.
    const std::pair<const char*, std::string> fields[] = {
        {"partner", jsonTextOf(answer, "partner")},
        {"seller", jsonTextOf(answer, "seller_email")},
        {"out_trade_no", jsonTextOf(answer, "order")},
        {"subject", jsonTextOf(answer, "goods_name")},
        {"body", kBody},
        {"total_fee", jsonTextOf(answer, "order_amount")},
        {"notify_url", jsonTextOf(answer, "notify_url")},
    };
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out += "&";
        out += std::string(name) + "=\"" + value + "\"";
    }
    return out;
}

std::string QrPayOrder::signingKey(const nlohmann::json& answer) {
    const std::string configured = env().settings().get("alipayPrivateKey");
    return configured.empty() ? jsonTextOf(answer, "rsa_private") : configured;
}

std::string QrPayOrder::verifyingKey() const {
    const std::string configured = env().settings().get("alipayPublicKey");
    return configured.empty() ? rsa_alipay_public : configured;
}

void QrPayOrder::sendAlipay(const std::string& answerText) {
    const auto answer = nlohmann::json::parse(answerText, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        submissionFailed();
        return;
    }
    const std::string order = orderString(answer);
    // The routes and the public key are stored before the hand-over because the return arrives
    // later through handleOpenURL.
    rsa_alipay_public = jsonTextOf(answer, "rsa_alipay_public");
    CallBackUrlGoodsID(jsonTextOf(answer, "goods_id"), jsonTextOf(answer, "order_id"),
                       truthOf(answer.value("user_login_state", nlohmann::json())));
    std::string payment;
    // When signing yields nothing, an empty payment string is still handed over, and the payment
    // application's result code picks the notice.
    if (auto signature = PaymentSignature::sign(order, signingKey(answer)))
        payment = order + "&sign=\"" + *signature + "\"&sign_type=\"RSA\"";
    // The return callback fetches the shared instance again, and only while an environment is
    // current.
    const int result = env().alipay().payOrder(payment, kScheme, [](const std::string& url) {
        if (Environment::hasCurrent())
            QrPayOrder::shared().handleOpenURL(url);
    });
    if (result == Alipay::kNotInstalled)
        notice("提示", "没有安装支付宝！");
    else if (result == Alipay::kSignatureError)
        notice("提示", "签名错误！");
}

void QrPayOrder::CallBackUrlGoodsID(const std::string& goodsId, const std::string& orderId, bool isUserLogin) {
    shop_cancel_url = ShopRoutes::orderDetail(goodsId, orderId);
    // A logged-in user returns to the order detail after success as well; others go to the
    // order-success route.
    shop_callback_url = isUserLogin ? shop_cancel_url : ShopRoutes::orderSuccess(goodsId, orderId);
}

bool QrPayOrder::handleOpenURL(const std::string& url) {
    const auto result = PaymentResult::fromURL(url);
    if (!result)
        return false;
    const auto& web = result->webResult;
    auto webValue = [&web](const char* key) {
        auto it = web.find(key);
        return it == web.end() ? std::string() : it->second;
    };
    // A client that was restarted since the hand-over knows no routes: a result that
    // names its order still leads to that order instead of to an empty page.
    const bool noRoutes = shop_callback_url.empty() && shop_cancel_url.empty();
    // Web payments always take their routes from the result's own fields; native ones do so only
    // when no route is known. A result without web fields keeps the current routes.
    if ((isWeb || noRoutes) && !web.empty())
        CallBackUrlGoodsID(webValue("goods_id"), webValue("order_id"),
                           truthOf(nlohmann::json(webValue("user_login_state"))));
    // Any status other than paid loads the cancel route.
    if (result->statusCode != PaymentResult::kPaid) {
        env().notifications().post("pAlipayStatus", {{"shop_href", shop_cancel_url}, {"method", "GET"}});
        return true;
    }
    // A native result must carry a valid signature over resultString; otherwise only the status
    // message is shown and no route is loaded.
    if (!isWeb && !PaymentSignature::verify(result->resultString, result->signString, verifyingKey())) {
        notice("提示", result->statusMessage);
        return true;
    }
    env().notifications().post("pAlipayStatus", {{"shop_href", shop_callback_url}, {"method", "GET"}});
    return true;
}

} // namespace morvane
