/*
 * Serves three paths over a TencentWeiboStore: an authorisation page that approves at once, a
 * token path and a picture post. The authorisation page issues a code tied to the redirect address
 * and a new open id. The token path exchanges that code, or a refresh token, for a token pair
 * answered as form-encoded text. The picture post checks the access token and open id against the
 * store and records the post. approvals_ is shared by every request and only increases.
 */
#include "TencentWeiboTestPaths.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace morvane::service {

namespace {
// A missing parameter reads as empty, so it fails any comparison with a non-empty expected value.
std::string param(const httplib::Request& req, const char* key) {
    return req.has_param(key) ? req.get_param_value(key) : "";
}
void refuse(httplib::Response& res, int status, const std::string& why) {
    res.status = status;
    res.set_content(why, "text/plain; charset=utf-8");
}
// Form-encoded answer, for example access_token=A&expires_in=604800&refresh_token=R&name=o1, with
// the open id as the name.
std::string tokenAnswer(const TencentWeiboStore::Token& t) {
    return "access_token=" + t.accessToken + "&expires_in=" + std::to_string(t.expiresIn) +
           "&refresh_token=" + t.refreshToken + "&name=" + t.openid;
}
} // namespace

void TencentWeiboTestPaths::mount(httplib::Server& server) {
    server.Get("/cgi-bin/oauth2/authorize", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string redirect = param(req, "redirect_uri");
        if (param(req, "client_id") != clientId_ || param(req, "response_type") != "code" ||
            (redirect.rfind("http://", 0) != 0 && redirect.rfind("https://", 0) != 0)) {
            refuse(res, 400, "invalid authorisation request");
            return;
        }
        // Each approval stands for a user of its own.
        const std::string openid = "o" + std::to_string(++approvals_);
        const std::string code = store_->issueCode(redirect, openid);
        if (code.empty()) {
            refuse(res, 500, "cannot issue a code");
            return;
        }
        const char sep = redirect.find('?') == std::string::npos ? '?' : '&';
        res.set_redirect(redirect + sep + "code=" + code + "&openid=" + openid + "&openkey=" + code.substr(0, 8));
    });

    auto tokenPath = [this](const httplib::Request& req, httplib::Response& res) {
        // The client id is checked first, for both grants.
        if (param(req, "client_id") != clientId_) {
            refuse(res, 401, "unknown client");
            return;
        }
        const std::string grant = param(req, "grant_type");
        std::optional<TencentWeiboStore::Token> token;
        // A code is redeemed only by POST with the right secret; a refresh token is taken by GET
        // or POST without the secret; any other grant leaves token empty and is answered 400.
        if (grant == "authorization_code" && req.method == "POST") {
            if (param(req, "client_secret") != clientSecret_) {
                refuse(res, 401, "wrong client secret");
                return;
            }
            token = store_->redeemCode(param(req, "code"), param(req, "redirect_uri"));
        } else if (grant == "refresh_token") {
            token = store_->refresh(param(req, "refresh_token"));
        }
        if (!token) {
            refuse(res, 400, "invalid grant");
            return;
        }
        res.set_content(tokenAnswer(*token), "text/plain; charset=utf-8");
    };
    // One handler serves both methods, since it tells the grants apart itself.
    server.Post("/cgi-bin/oauth2/access_token", tokenPath);
    server.Get("/cgi-bin/oauth2/access_token", tokenPath);

    server.Post("/api/t/add_pic", [this](const httplib::Request& req, httplib::Response& res) {
        // Errors are reported in the JSON body as ret and errcode pairs, with the default HTTP
        // status.
        auto answer = [&res](int ret, int errcode, const std::string& msg) {
            res.set_content(nlohmann::json{{"ret", ret}, {"errcode", errcode}, {"msg", msg}}.dump(),
                            "application/json; charset=utf-8");
        };
        const auto openid = store_->openidOf(param(req, "access_token"));
        // The access token must be valid and belong to the open id the request names, under the
        // right consumer key.
        if (param(req, "oauth_consumer_key") != clientId_ || !openid || *openid != param(req, "openid")) {
            answer(3, 37, "access token invalid");
            return;
        }
        auto field = [&req](const char* name) {
            // Each field is read from the multipart parts; an absent one is empty.
            return req.has_file(name) ? req.get_file_value(name).content : std::string();
        };
        // A post without a non-empty pic part is refused before anything is kept.
        if (!req.has_file("pic") || field("pic").empty()) {
            answer(1, 9, "no picture");
            return;
        }
        TencentWeiboStore::Post post{*openid,
                                     field("content"),
                                     field("clientip"),
                                     field("syncflag"),
                                     field("jing"),
                                     field("wei"),
                                     req.get_file_value("pic").content_type};
        post.picBytes = int64_t(field("pic").size());
        if (!store_->addPost(post)) {
            answer(1, 10, "cannot keep the post");
            return;
        }
        answer(0, 0, "ok");
    });
}

} // namespace morvane::service
