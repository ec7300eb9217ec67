#include "WeiboBindingPaths.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace morvane::service {

void WeiboBindingPaths::mount(httplib::Server& server) {
    server.Post("/loganal/user/band/weibos.action", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = nlohmann::json::parse(req.body, nullptr, false);
        auto field = [&body](const char* key) {
            auto it = body.find(key);
            if (it == body.end())
                return std::string();
            return it->is_string() ? it->get<std::string>() : it->dump();
        };
        nlohmann::json answer;
        if (!body.is_object() || field("accountNumber").empty() || field("token").empty()) {
            answer = {{"result", false}, {"errorreason", "参数错误"}};
        } else {
            WeiboBindingStore::Binding b{field("imei"),  field("accountNumber"), field("interfaceName"),
                                         field("token"), field("expireTime"),    field("platform")};
            answer = store_->bind(b) ? nlohmann::json{{"result", true}}
                                     : nlohmann::json{{"result", false}, {"errorreason", "保存失败"}};
        }
        res.set_content(answer.dump(), "application/json; charset=utf-8");
    });
}

} // namespace morvane::service
