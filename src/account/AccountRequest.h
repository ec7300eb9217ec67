#pragma once
#include "platform/Http.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The requests of the account screens and what they share: the service address, the
// three request forms the account paths use and the reading of a reply.
class AccountRequest {
public:
    static constexpr int kTimeoutMs = 20000;

    // Service base + path (which starts with "/loganal/").
    static std::string url(const std::string& path);
    // A form-encoded POST body ("key=value&..."; the values are percent-encoded).
    static HttpRequest form(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields);
    // A POST with empty body and the values in the query string (percent-encoded).
    static HttpRequest query(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields);
    // A POST of a JSON body.
    static HttpRequest json(const std::string& path, const nlohmann::json& body);
    // Sends on the client's HTTP facility; `done` runs on the run loop.
    static void send(HttpRequest request, std::function<void(HttpResponse)> done);

    // The reply body as a JSON object; nothing when it is not one.
    static std::optional<nlohmann::json> object(const HttpResponse& response);
    // "result" is true or 1.
    static bool succeeded(const nlohmann::json& reply);
    // A reply field as text ("" when absent or null; numbers in decimal).
    static std::string text(const nlohmann::json& reply, const char* key);

    // What the screens show when a request gets no answer.
    static constexpr const char* kNetworkFailure = "网络连接失败，请检查网络配置";
};

} // namespace morvane
