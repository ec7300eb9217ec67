#include "SyncPaths.h"

#include "AccountPaths.h"

#include <httplib.h>

namespace morvane::service {

namespace {
void reply(httplib::Response& res, const nlohmann::json& value) {
    res.set_content(value.dump(), "application/json; charset=utf-8");
}

void refuse(httplib::Response& res, const std::string& why) {
    reply(res, {{"result", false}, {"errorreason", why}});
}

// The fields of a list item the service keeps, by the list's prefix ("history", "favour").
std::vector<std::string> itemKeys(const std::string& prefix) {
    return {prefix + "UUID",    prefix + "Status", prefix + "Content", prefix + "Type_en",
            prefix + "Type_ch", prefix + "Time",   "primaryField",     "secondaryField"};
}

const char* const kCardKeys[] = {"name",  "tel",   "pos",     "corp",  "school",        "QQ", "MSN", "weixin",
                                 "email", "weibo", "website", "addrs", "namecardStatus"};

std::optional<int> statusOf(const nlohmann::json& item, const std::string& key) {
    auto it = item.find(key);
    if (it != item.end() && it->is_number_integer()) {
        const int64_t v = it->get<int64_t>();
        if (v == 1 || v == -1 || v == 0)
            return int(v);
    }
    return std::nullopt;
}
} // namespace

void SyncPaths::mount(httplib::Server& svr) {
    // Runs `body` for the account the request's JSON proves; anything else is refused.
    auto forAccount = [this](std::function<void(int64_t, const nlohmann::json&, httplib::Response&)> body) {
        return [this, body](const httplib::Request& req, httplib::Response& res) {
            auto request = nlohmann::json::parse(req.body, nullptr, false);
            if (request.is_discarded() || !request.is_object())
                return refuse(res, "参数错误");
            auto text = [&](const char* key) {
                auto it = request.find(key);
                return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
            };
            auto id = AccountPaths::proven(*store_, text("accountNumber"), text("imei"));
            if (!id)
                return refuse(res, "请重新登录");
            body(*id, request, res);
        };
    };

    for (const std::string list : {"history", "favour"}) {
        const std::string prefix = list;
        svr.Post("/loganal/user/" + list + "/syn.action",
                 forAccount([this, prefix](int64_t id, const nlohmann::json& request, httplib::Response& res) {
                     auto beans = request.find(prefix + "Beans");
                     if (beans == request.end() || !beans->is_array())
                         return refuse(res, "参数错误");
                     std::vector<AccountStore::Item> items;
                     const auto keys = itemKeys(prefix);
                     for (const auto& bean : *beans) {
                         if (!bean.is_object())
                             continue;
                         auto uuid = bean.find(prefix + "UUID");
                         auto status = statusOf(bean, prefix + "Status");
                         // An item without an identity cannot be told apart from others.
                         if (uuid == bean.end() || !uuid->is_string() || uuid->get<std::string>().empty() ||
                             uuid->get<std::string>().size() > 64 || !status)
                             continue;
                         AccountStore::Item item;
                         item.uuid = uuid->get<std::string>();
                         item.status = *status;
                         item.fields = nlohmann::json::object();
                         for (const auto& key : keys)
                             if (auto it = bean.find(key); it != bean.end() && (it->is_string() || it->is_number()))
                                 item.fields[key] = *it;
                         items.push_back(std::move(item));
                     }
                     if (!store_->putItems(id, prefix, items))
                         return refuse(res, "服务器忙，请稍后再试");
                     reply(res, {{"result", true}, {"errorreason", "同步成功"}});
                 }));

        svr.Post("/loganal/user/" + list + "/get.action",
                 forAccount([this, prefix](int64_t id, const nlohmann::json&, httplib::Response& res) {
                     nlohmann::json out = nlohmann::json::array();
                     for (auto& item : store_->items(id, prefix)) {
                         nlohmann::json fields = item.fields.is_object() ? item.fields : nlohmann::json::object();
                         fields[prefix + "UUID"] = item.uuid;
                         fields[prefix + "Status"] = item.status;
                         out.push_back(std::move(fields));
                     }
                     reply(res, out);
                 }));
    }

    svr.Post("/loganal/user/namecard/update.action",
             forAccount([this](int64_t id, const nlohmann::json& request, httplib::Response& res) {
                 nlohmann::json card = nlohmann::json::object();
                 for (const char* key : kCardKeys)
                     if (auto it = request.find(key); it != request.end() && (it->is_string() || it->is_number()))
                         card[key] = *it;
                 if (!store_->setCard(id, card))
                     return refuse(res, "服务器忙，请稍后再试");
                 reply(res, {{"result", true}, {"errorreason", "同步成功"}});
             }));

    svr.Post("/loganal/user/namecard/get.action",
             forAccount([this](int64_t id, const nlohmann::json&, httplib::Response& res) {
                 // No card: null, which the client merges as nothing.
                 auto card = store_->card(id);
                 reply(res, card ? *card : nlohmann::json());
             }));

    svr.Post("/loganal/user/message/get.action",
             forAccount([this](int64_t id, const nlohmann::json& request, httplib::Response& res) {
                 if (auto list = request.find("messageList"); list != request.end() && list->is_array())
                     for (const auto& entry : *list) {
                         if (!entry.is_object())
                             continue;
                         auto uuid = entry.find("messageUUID");
                         auto status = statusOf(entry, "messageStatus");
                         if (uuid != entry.end() && uuid->is_string() && status)
                             store_->setMessageStatus(id, uuid->get<std::string>(), *status);
                     }
                 nlohmann::json beans = nlohmann::json::array();
                 for (auto& m : store_->messages(id))
                     beans.push_back(std::move(m));
                 reply(res, {{"messageBeans", beans}});
             }));
}

} // namespace morvane::service
