/*
 * Mounts the partner paths: the partner server's connection parameters, the content behind an
 * identifier from PartnerContentStore, and an operator path that sets that content. Each of the
 * two client paths shares one handler between GET and POST.
 */
#include "PartnerPaths.h"

#include "JsonReply.h"

#include "OperatorPeer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace morvane::service {

namespace {} // namespace

void PartnerPaths::mount(httplib::Server& server) {
    auto params = [this](const httplib::Request&, httplib::Response& res) {
        // A port of 0 or less means no partner server is set, which is answered with 404.
        if (partner_.port <= 0) {
            res.status = 404;
            return JsonReply::send(res, {{"result", false}});
        }
        nlohmann::json body = {{"host", partner_.host}, {"port", partner_.port}};
        // uid is sent only when one is set.
        if (!partner_.uid.empty())
            body["uid"] = partner_.uid;
        JsonReply::send(res, body);
    };
    server.Get("/loganal/coop/instreet/params.action", params);
    server.Post("/loganal/coop/instreet/params.action", params);

    auto content = [this](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.get_param_value("instreetid");
        auto found = id.empty() ? std::nullopt : store_->find(id);
        // An empty identifier skips the lookup. An unknown one answers result false with the
        // default status.
        if (!found)
            return JsonReply::send(res, {{"result", false}});
        JsonReply::send(res, {{"result", true}, {"type", found->type}, {"content", found->content}});
    };
    server.Get("/loganal/coop/findInstreetContent.action", content);
    server.Post("/loganal/coop/findInstreetContent.action", content);

    server.Post("/admin/partner/content", [this](const httplib::Request& req, httplib::Response& res) {
        if (!isOperatorPeer(req)) {
            res.status = 403;
            return;
        }
        const std::string id = req.get_param_value("instreetid");
        const std::string type = req.get_param_value("type");
        PartnerContentStore::Content c;
        c.content = req.get_param_value("content");
        // Only plain digits, at most nine, become the type; anything else, or nothing, gives 2. So
        // "1" marks barcode digits and "abc" gives 2.
        c.type = type.empty() || type.size() > 9 || type.find_first_not_of("0123456789") != std::string::npos
                     ? 2
                     : std::stoll(type);
        if (id.empty() || c.content.empty()) {
            res.status = 400;
            return JsonReply::send(res, {{"result", false}, {"errorreason", "参数错误"}});
        }
        if (!store_->put(id, c)) {
            res.status = 500;
            return JsonReply::send(res, {{"result", false}, {"errorreason", "保存失败"}});
        }
        JsonReply::send(res, {{"result", true}});
    });
}

} // namespace morvane::service
