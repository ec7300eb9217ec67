/*
 * Runs the Tencent Weibo share flow. uploadImage stores the picture, text and location flag, then
 * either posts at once with the stored token or opens the authorisation page. That page's
 * navigations reach shouldStartLoad, which exchanges the redirect's code for a token, stores it,
 * binds it to the account, and then either tells the delegate of a login or posts. When
 * sendPicture gets its answer, it reports success, or refreshes the token once on error 37 and
 * posts again, or shows the failure alert. The page, the token in the preferences and the upload
 * fields are the state these steps share.
 */
#include "share/QQWeiBoShared.h"

#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/Imaging.h"
#include "platform/Text.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace morvane {

namespace {
// The four token fields, in the order parseTokenAnswer falls back to when an answer carries no
// names.
const char* const kTokenFields[] = {"access_token", "expires_in", "refresh_token", "name"};

// Splits at every separator and keeps empty parts: "a&&b" gives a, empty, b, and an empty string
// gives one empty part.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Four decimals: 31.23456 becomes "31.2346".
std::string format4(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}
} // namespace

QQWeiBoShared& QQWeiBoShared::sharedQQWeibo() {
    return env().service<QQWeiBoShared>();
}

QQWeiBoShared::~QQWeiBoShared() {
    if (page_ && page_->webView)
        page_->webView->setDelegate(nullptr);
}

std::string QQWeiBoShared::setting(const std::string& key, const std::string& fallback) const {
    std::string value = env().settings().get(key);
    return value.empty() ? fallback : value;
}

std::string QQWeiBoShared::host() const {
    std::string h = setting("tencentWeiboHost", "https://open.t.qq.com");
    // Trailing slashes are cut because every path appended here starts with a slash; a host ending
    // in "//" loses both.
    while (!h.empty() && h.back() == '/')
        h.pop_back();
    return h;
}

std::string QQWeiBoShared::authorizeUrl() const {
    return host() + "/cgi-bin/oauth2/authorize?" +
           joinQuery({{"client_id", text::encodeURL(setting("tencentWeiboAppKey", ""))},
                      {"redirect_uri", text::encodeURL(setting("tencentWeiboRedirectUri", ""))},
                      {"response_type", "code"}});
}

bool QQWeiBoShared::isLogin() const {
    // Login here only means a token entry exists; its content and expiry are not looked at.
    return env().preferences().contains(kTokenKey);
}

void QQWeiBoShared::QQWeiBoLogout() {
    env().preferences().remove(kTokenKey);
    env().preferences().synchronize();
    if (auto d = delegate.lock())
        d->QQWeiboLogoutFinish();
}

void QQWeiBoShared::QQWeiBoLoginWithView() {
    // isFirstLogin makes shouldStartLoad notify the delegate instead of posting once the token
    // arrives.
    isFirstLogin = true;
    getTokenWithRootView();
}

void QQWeiBoShared::uploadImage(const std::string& png, const std::string& words, bool withLocation) {
    image = png;
    text = words;
    locationCompleted = withLocation;
    // A new upload clears the login-only flag and the one-refresh guard, so a token arriving now
    // leads to the post.
    isFirstLogin = false;
    refreshed_ = false;
    const auto token = env().preferences().get(kTokenKey);
    if (!token || !token->is_object() || !token->contains("access_token") || token->value("access_token", "").empty()) {
        getTokenWithRootView();
        return;
    }
    sendPicture();
}

void QQWeiBoShared::getTokenWithRootView() {
    // Any page still open is closed first, so only one authorisation page and web view delegate
    // are live.
    closeAuthorisation();
    auto view = env().makeWebView();
    page_ = std::make_shared<QQWeiBoAuthPage>(view);
    page_->onClose = [this] { closeAuthorisation(); };
    view->setDelegate(this);
    env().ui().present(page_);
    view->loadRequest(authorizeUrl(), false);
}

void QQWeiBoShared::closeAuthorisation() {
    if (!page_)
        return;
    // page_ is emptied before the dismissal, so re-entrant calls see no page and return at once;
    // the local copy keeps the page alive until the posted task releases it.
    auto page = std::move(page_);
    page_ = nullptr;
    page->spinning = false;
    if (page->webView) {
        page->webView->setDelegate(nullptr);
        page->webView->stopLoading();
    }
    env().ui().dismiss();
    // The page may be closing from inside its own navigation: it goes on the next turn.
    env().loop().post([page] {});
}

void QQWeiBoShared::didFinishLoad() {
    if (page_)
        page_->spinning = false;
}

void QQWeiBoShared::didFailLoad(int, const std::string&) {
    if (page_)
        page_->spinning = false;
}

std::map<std::string, std::string> QQWeiBoShared::parseTokenAnswer(const std::string& answer) {
    std::map<std::string, std::string> byName;
    std::vector<std::string> byPosition;
    for (const auto& pair : split(answer, '&')) {
        const size_t eq = pair.find('=');
        // A pair without "=" still takes a position, with an empty value, but gets no name.
        const std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
        byPosition.push_back(value);
        if (eq != std::string::npos)
            byName[pair.substr(0, eq)] = value;
    }
    std::map<std::string, std::string> fields;
    for (size_t i = 0; i < 4; ++i) {
        auto it = byName.find(kTokenFields[i]);
        // For example, "a=1&b=2" gives access_token 1 and expires_in 2 by position, with
        // refresh_token and name empty; a named field always wins over its position.
        fields[kTokenFields[i]] = it != byName.end() ? it->second : (i < byPosition.size() ? byPosition[i] : "");
    }
    return fields;
}

bool QQWeiBoShared::shouldStartLoad(const std::string& url, NavigationType) {
    if (page_)
        page_->spinning = true;
    const size_t at = url.find("code=");
    // Every other address loads normally; only a navigation whose address holds the code is
    // intercepted.
    if (at == std::string::npos)
        return true;
    // "code=C&openid=O&...": the code up to the first "&", the open id the value of the
    // second part.
    const auto parts = split(url.substr(at + 5), '&');
    const std::string code = parts[0];
    std::string openid;
    if (parts.size() > 1) {
        const size_t eq = parts[1].find('=');
        openid = eq == std::string::npos ? "" : parts[1].substr(eq + 1);
    }
    // The open id is stored even when the exchange then fails, and stored empty when the redirect
    // has no second part.
    env().preferences().set(kOpenIdKey, openid);

    HttpRequest request;
    request.method = "POST";
    request.url = host() + "/cgi-bin/oauth2/access_token?" +
                  joinQuery({{"client_id", text::encodeURL(setting("tencentWeiboAppKey", ""))},
                             {"client_secret", text::encodeURL(setting("tencentWeiboAppSecret", ""))},
                             {"redirect_uri", text::encodeURL(setting("tencentWeiboRedirectUri", ""))},
                             {"grant_type", "authorization_code"},
                             {"code", text::encodeURL(code)}});
    // The exchange is synchronous, so the navigation callback waits for it; a failed request
    // parses as an empty answer and thus as no token.
    const HttpResponse answer = env().http().sendSync(request);
    const auto fields = parseTokenAnswer(answer.ok() ? answer.body : "");
    // The redirect is another site's address: it is not loaded, the page goes.
    closeAuthorisation();
    if (fields.at("access_token").empty()) {
        // Without a token the upload would only ask for authorisation again.
        uploadFailed();
        return false;
    }
    // All four fields are stored, so the entry may hold an empty expires_in, refresh_token or
    // name.
    env().preferences().set(kTokenKey, nlohmann::json(fields));
    env().preferences().synchronize();
    bindAccount(fields.at("access_token"), fields.at("expires_in"));
    if (isFirstLogin) {
        if (auto d = delegate.lock())
            d->QQWeiboLoginFinish();
    } else {
        sendPicture();
    }
    return false;
}

void QQWeiBoShared::bindAccount(const std::string& accessToken, const std::string& expiresIn) {
    Preferences& prefs = env().preferences();
    // Binding needs a logged-in account, with both the account number and the IMEI stored;
    // otherwise it is skipped.
    if (!prefs.contains(Users::kAccountNumber) || !prefs.contains(Users::kUserIMEI))
        return;
    HttpRequest request;
    request.method = "POST";
    request.url = env().settings().serviceBase() + "/loganal/user/band/weibos.action";
    request.contentType = "application/json";
    request.body = nlohmann::json{
        {"imei", prefs.getString(Users::kUserIMEI)},
        {"accountNumber", prefs.getString(Users::kAccountNumber)},
        {"interfaceName", "腾讯微博"},
        {"token", accessToken},
        {"expireTime", expiresIn},
        {"platform",
         "iphone"}}.dump();
    // The reply is ignored, so binding never affects the upload.
    env().http().send(request, [](HttpResponse) {});
}

void QQWeiBoShared::sendPicture() {
    const auto token = env().preferences().get(kTokenKey).value_or(nlohmann::json::object());
    const std::string accessToken = token.is_object() ? token.value("access_token", "") : "";
    const std::string clientIp = setting("tencentWeiboClientIp", "127.0.0.1");
    HttpRequest request;
    request.method = "POST";
    request.url = host() + "/api/" + "t/add_pic?" +
                  joinQuery({{"oauth_consumer_key", text::encodeURL(setting("tencentWeiboAppKey", ""))},
                             {"access_token", text::encodeURL(accessToken)},
                             {"openid", text::encodeURL(env().preferences().getString(kOpenIdKey))},
                             {"clientip", text::encodeURL(clientIp)},
                             {"oauth_version", "2.a"},
                             {"scope", "all"}});
    request.multipart = {{"format", "", "", "json"},
                         {"content", "", "", text},
                         {"clientip", "", "", clientIp},
                         {"syncflag", "", "", "1"}};
    // jing carries the longitude and wei the latitude, taken from the pair's second and first
    // members.
    if (locationCompleted && location) {
        request.multipart.push_back({"jing", "", "", format4(location->second)});
        request.multipart.push_back({"wei", "", "", format4(location->first)});
    }
    std::string jpeg;
    // A picture that fails to decode is still sent, as an empty JPEG part.
    if (ImageLoad picture = imaging::decode(image))
        jpeg = imaging::encodeJpeg(*picture.image, 100);
    request.multipart.push_back({"pic", "shared.jpg", "image/jpeg", jpeg});
    // isSendOK stays false until a success answer, so a pending or failed post reads false.
    isSendOK = false;
    env().http().send(request, [this](HttpResponse response) {
        if (!response.ok()) {
            uploadFailed();
            return;
        }
        auto answer = nlohmann::json::parse(response.body, nullptr, false);
        // ret and errcode may arrive as numbers or numeric strings; a missing key, a non-object
        // answer or another type gives -1, which counts as neither success nor error 37.
        auto integer = [&answer](const char* key) -> long long {
            if (!answer.is_object() || !answer.contains(key))
                return -1;
            const auto& v = answer[key];
            if (v.is_number_integer())
                return v.get<long long>();
            if (v.is_string())
                return std::atoll(v.get<std::string>().c_str());
            return -1;
        };
        const long long ret = integer("ret");
        const long long errcode = integer("errcode");
        if (ret == 0) {
            isSendOK = true;
            if (feedback)
                feedback->playSystemSound(1001);
            env().ui().notice("腾讯微博提示", "上传成功");
            if (auto d = delegate.lock())
                d->sendQQWeiboFinish(true);
            return;
        }
        // 37: the token is no longer valid. One refresh, then one more try.
        if (errcode == 37 && !refreshed_) {
            refreshed_ = true;
            // refreshed_ is set whether or not the refresh works, so a second error 37 ends in the
            // failure alert.
            if (refreshToken()) {
                sendPicture();
                return;
            }
        }
        uploadFailed();
    });
}

bool QQWeiBoShared::refreshToken() {
    auto stored = env().preferences().get(kTokenKey).value_or(nlohmann::json::object());
    if (!stored.is_object())
        return false;
    HttpRequest request;
    request.url = host() + "/cgi-bin/oauth2/access_token?" +
                  joinQuery({{"client_id", text::encodeURL(setting("tencentWeiboAppKey", ""))},
                             {"grant_type", "refresh_token"},
                             {"refresh_token", text::encodeURL(stored.value("refresh_token", ""))}});
    const HttpResponse answer = env().http().sendSync(request);
    const auto fields = parseTokenAnswer(answer.ok() ? answer.body : "");
    // An answer without a token leaves the stored entry untouched and reports failure, which
    // sendPicture turns into the alert.
    if (fields.at("access_token").empty())
        return false;
    // The refreshed token replaces the stored one; what the answer leaves out is kept.
    for (const auto& [key, value] : fields)
        if (!value.empty())
            stored[key] = value;
    env().preferences().set(kTokenKey, stored);
    env().preferences().synchronize();
    // The refreshed token is bound again, so the account holds the current one.
    bindAccount(stored.value("access_token", ""), stored.value("expires_in", ""));
    return true;
}

void QQWeiBoShared::uploadFailed() {
    env().ui().alert("腾讯微博提示", "上传失败,请检查...", std::nullopt, {"我懂了"}, [](int) {});
}

} // namespace morvane
