#include "SyncPaths.h"

#include "AccountPaths.h"
#include "JsonReply.h"

#include <httplib.h>

namespace morvane::service {

namespace {
// The text fields of a list item the service keeps, by the list's prefix ("history", "favour").
std::vector<std::string> itemTextKeys(const std::string& prefix) {
    return {prefix + "Content", prefix + "Type_en", prefix + "Type_ch",
            prefix + "Time",    "primaryField",     "secondaryField"};
}

// The card's text fields a client always sends, and those it sends for some labels only.
const char* const kCardTexts[] = {"name", "tel", "pos", "email", "weibo", "website", "addrs"};
const char* const kCardLabelTexts[] = {"corp", "school", "QQ", "MSN", "weixin", "createTime"};

bool isStatus(const nlohmann::json& value) {
    if (!value.is_number_integer())
        return false;
    const int64_t v = value.get<int64_t>();
    return v == 1 || v == -1 || v == 0;
}

// Why an integer field is not one (or not in range), "" when it is absent or fits.
std::string integerProblem(const nlohmann::json& object, const std::string& key, int64_t low, int64_t high) {
    auto it = object.find(key);
    if (it == object.end())
        return "";
    if (!it->is_number_integer())
        return JsonReply::mistyped(key, "整数");
    const int64_t v = it->get<int64_t>();
    return v < low || v > high ? "参数错误：" + key + " 超出范围" : "";
}
} // namespace

void SyncPaths::mount(httplib::Server& svr) {
    // Runs `body` for the account the request's JSON proves; anything else is refused.
    auto forAccount = [this](std::function<void(int64_t, const nlohmann::json&, httplib::Response&)> body) {
        return [this, body](const httplib::Request& req, httplib::Response& res) {
            auto request = nlohmann::json::parse(req.body, nullptr, false);
            if (request.is_discarded() || !request.is_object())
                return JsonReply::badRequest(res, "参数错误：请求应为 JSON 对象");
            const auto number = JsonReply::text(request, "accountNumber");
            const auto identity = JsonReply::text(request, "imei");
            if (!number || !identity)
                return JsonReply::badRequest(res, JsonReply::mistyped(number ? "imei" : "accountNumber", "文本"));
            auto id = AccountPaths::proven(*store_, *number, *identity);
            if (!id)
                return JsonReply::refuse(res, "请重新登录");
            body(*id, request, res);
        };
    };

    for (const std::string list : {"history", "favour"}) {
        const std::string prefix = list;
        svr.Post("/loganal/user/" + list + "/syn.action",
                 forAccount([this, prefix](int64_t id, const nlohmann::json& request, httplib::Response& res) {
                     auto beans = request.find(prefix + "Beans");
                     if (beans == request.end() || !beans->is_array())
                         return JsonReply::badRequest(res, JsonReply::mistyped(prefix + "Beans", "列表"));
                     std::vector<AccountStore::Item> items;
                     const auto keys = itemTextKeys(prefix);
                     const std::string uuidKey = prefix + "UUID", statusKey = prefix + "Status";
                     for (const auto& bean : *beans) {
                         if (!bean.is_object())
                             return JsonReply::badRequest(res, JsonReply::mistyped(prefix + "Beans 的项", "对象"));
                         for (const auto& key : keys)
                             if (!JsonReply::text(bean, key))
                                 return JsonReply::badRequest(res, JsonReply::mistyped(key, "文本"));
                         const auto uuid = JsonReply::text(bean, uuidKey);
                         if (!uuid)
                             return JsonReply::badRequest(res, JsonReply::mistyped(uuidKey, "文本"));
                         auto status = bean.find(statusKey);
                         if (status != bean.end() && !status->is_number_integer())
                             return JsonReply::badRequest(res, JsonReply::mistyped(statusKey, "整数"));
                         // An item without an identity cannot be told apart from others, and
                         // one of an unknown status has no meaning: both are left out.
                         if (uuid->empty() || uuid->size() > 64 || status == bean.end() || !isStatus(*status))
                             continue;
                         AccountStore::Item item;
                         item.uuid = *uuid;
                         item.status = status->get<int>();
                         item.fields = nlohmann::json::object();
                         for (const auto& key : keys)
                             if (auto it = bean.find(key); it != bean.end() && it->is_string())
                                 item.fields[key] = *it;
                         items.push_back(std::move(item));
                     }
                     if (!store_->putItems(id, prefix, items))
                         return JsonReply::refuse(res, "服务器忙，请稍后再试");
                     JsonReply::send(res, {{"result", true}, {"errorreason", "同步成功"}});
                 }));

        // A client that asks for pages ("pageSize", and "pageAfter" from the previous reply's
        // kNextPageHeader) gets the list a page at a time; any other gets all of it.
        svr.Post("/loganal/user/" + list + "/get.action",
                 forAccount([this, prefix](int64_t id, const nlohmann::json& request, httplib::Response& res) {
                     for (const auto& [key, high] :
                          {std::pair<const char*, int64_t>{kPageSizeKey, kMaxPageSize}, {kPageAfterKey, INT64_MAX}})
                         if (auto why = integerProblem(request, key, std::string(key) == kPageSizeKey, high);
                             !why.empty())
                             return JsonReply::badRequest(res, why);
                     const int64_t size = request.value(kPageSizeKey, int64_t(-1));
                     const int64_t after = request.value(kPageAfterKey, int64_t(0));
                     // One more than the page, to know whether another follows.
                     auto items = store_->items(id, prefix, after, size < 0 ? -1 : size + 1);
                     if (size >= 0 && int64_t(items.size()) > size) {
                         items.pop_back();
                         res.set_header(kNextPageHeader, std::to_string(items.back().seq));
                     }
                     nlohmann::json out = nlohmann::json::array();
                     for (auto& item : items) {
                         nlohmann::json fields = item.fields.is_object() ? item.fields : nlohmann::json::object();
                         fields[prefix + "UUID"] = item.uuid;
                         fields[prefix + "Status"] = item.status;
                         out.push_back(std::move(fields));
                     }
                     JsonReply::send(res, out);
                 }));
    }

    // The card is kept only whole: every text field a client sends, as text, and a name
    // unless the card is deleted; anything else is refused and nothing is stored.
    svr.Post("/loganal/user/namecard/update.action",
             forAccount([this](int64_t id, const nlohmann::json& request, httplib::Response& res) {
                 nlohmann::json card = nlohmann::json::object();
                 for (const char* key : kCardTexts) {
                     auto it = request.find(key);
                     if (it == request.end())
                         return JsonReply::badRequest(res, std::string("参数错误：缺少 ") + key);
                     if (!it->is_string())
                         return JsonReply::badRequest(res, JsonReply::mistyped(key, "文本"));
                     card[key] = *it;
                 }
                 for (const char* key : kCardLabelTexts) {
                     auto it = request.find(key);
                     if (it != request.end() && !it->is_string())
                         return JsonReply::badRequest(res, JsonReply::mistyped(key, "文本"));
                     if (it != request.end() && std::string(key) != "createTime")
                         card[key] = *it;
                 }
                 if (auto status = request.find("namecardStatus"); status != request.end()) {
                     if (!isStatus(*status))
                         return JsonReply::badRequest(res, JsonReply::mistyped("namecardStatus", "1、0 或 -1"));
                     card["namecardStatus"] = *status;
                 }
                 if (card["name"].get<std::string>().empty() && card.value("namecardStatus", 0) != -1)
                     return JsonReply::badRequest(res, "参数错误：name 不能为空");
                 if (!store_->setCard(id, card))
                     return JsonReply::refuse(res, "服务器忙，请稍后再试");
                 JsonReply::send(res, {{"result", true}, {"errorreason", "同步成功"}});
             }));

    svr.Post("/loganal/user/namecard/get.action",
             forAccount([this](int64_t id, const nlohmann::json&, httplib::Response& res) {
                 // No card: null, which the client merges as nothing.
                 auto card = store_->card(id);
                 JsonReply::send(res, card ? *card : nlohmann::json());
             }));

    svr.Post("/loganal/user/message/get.action",
             forAccount([this](int64_t id, const nlohmann::json& request, httplib::Response& res) {
                 std::vector<std::pair<std::string, int>> statuses;
                 if (auto list = request.find("messageList"); list != request.end() && !list->is_null()) {
                     if (!list->is_array())
                         return JsonReply::badRequest(res, JsonReply::mistyped("messageList", "列表"));
                     for (const auto& entry : *list) {
                         if (!entry.is_object())
                             return JsonReply::badRequest(res, JsonReply::mistyped("messageList 的项", "对象"));
                         auto uuid = entry.find("messageUUID");
                         auto status = entry.find("messageStatus");
                         if (uuid == entry.end() || !uuid->is_string())
                             return JsonReply::badRequest(res, JsonReply::mistyped("messageUUID", "文本"));
                         if (status == entry.end() || !status->is_number_integer())
                             return JsonReply::badRequest(res, JsonReply::mistyped("messageStatus", "整数"));
                         if (isStatus(*status))
                             statuses.emplace_back(uuid->get<std::string>(), status->get<int>());
                     }
                 }
                 for (const auto& [uuid, status] : statuses)
                     store_->setMessageStatus(id, uuid, status);
                 nlohmann::json beans = nlohmann::json::array();
                 for (auto& m : store_->messages(id))
                     beans.push_back(std::move(m));
                 JsonReply::send(res, {{"messageBeans", beans}});
             }));
}

} // namespace morvane::service
