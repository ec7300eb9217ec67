/*
 * Builds the account service's requests and reads its replies. form, query and json each make a
 * POST to url(path) with the shared timeout. send hands a request to the environment's HTTP
 * facility. object, succeeded and text parse and inspect a JSON reply.
 */
#include "account/AccountRequest.h"

#include "platform/Environment.h"
#include "platform/Text.h"

namespace morvane {

std::string AccountRequest::url(const std::string& path) {
    return env().settings().serviceBase() + path;
}

namespace {
std::string encoded(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [key, value] : fields)
        pairs.emplace_back(key, text::encodeURL(value));
    return joinQuery(pairs);
}
} // namespace

HttpRequest AccountRequest::form(const std::string& path,
                                 const std::vector<std::pair<std::string, std::string>>& fields) {
    HttpRequest request;
    request.method = "POST";
    request.url = url(path);
    request.body = encoded(fields);
    request.contentType = "application/x-www-form-urlencoded";
    request.timeoutMs = kTimeoutMs;
    return request;
}

HttpRequest AccountRequest::query(const std::string& path,
                                  const std::vector<std::pair<std::string, std::string>>& fields) {
    HttpRequest request;
    request.method = "POST";
    // The encoded fields go after "?"; no body or content type is set.
    request.url = url(path) + "?" + encoded(fields);
    request.timeoutMs = kTimeoutMs;
    return request;
}

HttpRequest AccountRequest::json(const std::string& path, const nlohmann::json& body) {
    HttpRequest request;
    request.method = "POST";
    request.url = url(path);
    request.body = body.dump();
    request.contentType = "application/json; charset=utf-8";
    request.timeoutMs = kTimeoutMs;
    return request;
}

void AccountRequest::send(HttpRequest request, std::function<void(HttpResponse)> done) {
    env().http().send(std::move(request), std::move(done));
}

std::optional<nlohmann::json> AccountRequest::object(const HttpResponse& response) {
    if (!response.ok())
        return std::nullopt;
    // Parsing without exceptions returns a discarded value on malformed text instead of throwing.
    auto value = nlohmann::json::parse(response.body, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

bool AccountRequest::succeeded(const nlohmann::json& reply) {
    auto it = reply.find("result");
    if (it == reply.end())
        return false;
    // "result": true and "result": 1 count as success; "1" as a string, 1.0 or 2 do not.
    return (it->is_boolean() && it->get<bool>()) || (it->is_number_integer() && it->get<int64_t>() == 1);
}

std::string AccountRequest::text(const nlohmann::json& reply, const char* key) {
    auto it = reply.find(key);
    if (it == reply.end() || it->is_null())
        return "";
    // Non-string values come back as their JSON text, so 42 gives "42" and true gives "true".
    return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace morvane
