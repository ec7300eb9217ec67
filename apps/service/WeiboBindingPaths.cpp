/*
 * Accepts a binding request as a JSON object, checks that each of the six fields is present as
 * text, proves the account with AccountPaths::proven and stores the binding, replacing any earlier
 * one for the same account and microblog.
 */
#include "WeiboBindingPaths.h"

#include "AccountPaths.h"
#include "JsonReply.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace morvane::service {

void WeiboBindingPaths::mount(httplib::Server& server) {
    server.Post("/loganal/user/band/weibos.action", [this](const httplib::Request& req, httplib::Response& res) {
        // Parsing without exceptions marks bad JSON as discarded instead of throwing.
        auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object())
            return JsonReply::badRequest(res, "参数错误：请求应为 JSON 对象");
        const char* keys[] = {"imei", "accountNumber", "interfaceName", "token", "expireTime", "platform"};
        std::map<std::string, std::string> field;
        for (const char* key : keys) {
            auto it = body.find(key);
            // The expiry comes as the open platform gave it: text or a number of seconds.
            if (it != body.end() && it->is_number_integer() && std::string(key) == "expireTime")
                field[key] = it->dump();
            else if (auto text = JsonReply::text(body, key))
                field[key] = *text;
            else
                return JsonReply::badRequest(res, JsonReply::mistyped(key, "文本"));
        }
        // An empty token is refused before the account is checked.
        if (field["token"].empty())
            return JsonReply::refuse(res, "参数错误");
        if (!AccountPaths::proven(*accounts_, field["accountNumber"], field["imei"]))
            return JsonReply::refuse(res, "请重新登录");
        // The imei slot is left empty, so the identity that proved the account is not stored.
        WeiboBindingStore::Binding b{
            "", field["accountNumber"], field["interfaceName"], field["token"], field["expireTime"], field["platform"]};
        if (!store_->bind(b))
            return JsonReply::refuse(res, "保存失败");
        JsonReply::send(res, {{"result", true}});
    });
}

} // namespace morvane::service
