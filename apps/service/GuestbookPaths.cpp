/*
 * Mounts the feedback paths on the HTTP server and turns their query parameters into
 * GuestbookStore calls. Saving checks the required fields before anything is stored, listing pages
 * a device's feedback newest first, and answering is limited by isOperatorPeer. Replies go through
 * JsonReply: 400 for bad parameters, 404 for an unknown or malformed id, and 500 when the store
 * fails.
 */
#include "GuestbookPaths.h"

#include "JsonReply.h"

#include "OperatorPeer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace morvane::service {

namespace {
// Accepts only plain digits, at most nine, so the value fits int64_t: "12" gives 12, while "-3",
// "1e3" or "1234567890" give the fallback.
int64_t number(const httplib::Request& req, const char* key, int64_t fallback) {
    const std::string v = req.get_param_value(key);
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 9)
        return fallback;
    return std::stoll(v);
}

} // namespace

void GuestbookPaths::mount(httplib::Server& server) {
    server.Post("/loganal/more/guestbook/save.action", [this](const httplib::Request& req, httplib::Response& res) {
        GuestbookStore::Entry e;
        e.imei = req.get_param_value("imei");
        e.bid = number(req, "bid", 0);
        e.lytext = req.get_param_value("lytext");
        // bid must be 1 to 6; a missing or malformed bid reads as 0 and is refused.
        if (e.imei.empty() || e.bid < 1 || e.bid > 6 || e.lytext.empty()) {
            res.status = 400;
            return JsonReply::send(res, {{"result", false}, {"errorreason", "参数错误"}});
        }
        e.phone = req.get_param_value("phone");
        e.qq = req.get_param_value("qq");
        e.email = req.get_param_value("email");
        e.platform = req.get_param_value("platform");
        e.softwareversion = req.get_param_value("softwareversion");
        e.device = req.get_param_value("device");
        e.telops = req.get_param_value("telops");
        e.rominfo = req.get_param_value("rominfo");
        const int64_t id = store_->save(e);
        if (id == 0) {
            res.status = 500;
            return JsonReply::send(res, {{"result", false}, {"errorreason", "保存失败"}});
        }
        JsonReply::send(res, {{"result", true}, {"id", id}});
    });

    server.Post("/loganal/more/guestbook/list.action", [this](const httplib::Request& req, httplib::Response& res) {
        int64_t total = 0;
        // Five per page by default, never more than 50: size=200 lists 50.
        const int64_t size = std::min<int64_t>(number(req, "size", 5), 50);
        nlohmann::json list = nlohmann::json::array();
        for (const auto& e : store_->list(req.get_param_value("imei"), number(req, "start", 0), size, total)) {
            nlohmann::json item = {{"id", e.id},       {"bid", e.bid},       {"phone", e.phone},  {"qq", e.qq},
                                   {"email", e.email}, {"lytext", e.lytext}, {"lytime", e.lytime}};
            // retext is sent only once the operator has answered.
            if (e.retext)
                item["retext"] = *e.retext;
            list.push_back(std::move(item));
        }
        JsonReply::send(res, {{"total", total}, {"list", list}});
    });

    server.Post("/admin/guestbook/answer", [this](const httplib::Request& req, httplib::Response& res) {
        if (!isOperatorPeer(req)) {
            res.status = 403;
            // A refused peer gets 403 with no body.
            return;
        }
        const int64_t id = number(req, "id", 0);
        const std::string text = req.get_param_value("retext");
        // A missing or malformed id reads as 0. That, an empty answer, or an id that matches no
        // feedback all give 404.
        if (id == 0 || text.empty() || !store_->answer(id, text)) {
            res.status = 404;
            return JsonReply::send(res, {{"result", false}});
        }
        JsonReply::send(res, {{"result", true}});
    });
}

} // namespace morvane::service
