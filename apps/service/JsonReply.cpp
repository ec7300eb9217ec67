/*
 * Writes every reply as compact UTF-8 JSON and builds the service's refusal shape on top of send,
 * so all paths share one reply format and one field reader.
 */
#include "JsonReply.h"

#include <httplib.h>

namespace morvane::service {

void JsonReply::send(httplib::Response& res, const nlohmann::json& value) {
    // Text from clients may be invalid UTF-8: it is replaced, never a failed reply.
    res.set_content(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

void JsonReply::refuse(httplib::Response& res, const std::string& why) {
    send(res, {{"result", false}, {"errorreason", why}});
}

void JsonReply::refuse(httplib::Response& res, const std::string& why, int status) {
    res.status = status;
    refuse(res, why);
}

void JsonReply::badRequest(httplib::Response& res, const std::string& why) {
    res.status = 400;
    refuse(res, why);
}

std::optional<std::string> JsonReply::text(const nlohmann::json& object, const std::string& key) {
    auto it = object.find(key);
    // Absent and null both read as "", so optional text fields need no separate check. Only a
    // present value of another type yields nothing, which callers answer with badRequest and
    // mistyped.
    if (it == object.end() || it->is_null())
        return std::string();
    if (!it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::string JsonReply::mistyped(const std::string& key, const char* expected) {
    return "参数错误：" + key + " 应为" + expected;
}

} // namespace morvane::service
