#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace httplib {
struct Response;
}

namespace morvane::service {

// How the service's paths answer: a JSON value; a refusal {"result": false,
// "errorreason": why} (with the status the response already has, 200 unless set, or the
// status given, 400 for a request whose fields have the wrong types); and the reading of
// a typed field of a JSON request.
class JsonReply {
public:
    static void send(httplib::Response& res, const nlohmann::json& value);
    static void refuse(httplib::Response& res, const std::string& why);
    static void refuse(httplib::Response& res, const std::string& why, int status);
    // A request that is not what the path takes: 400 with the reason.
    static void badRequest(httplib::Response& res, const std::string& why);

    // A text field: "" when absent or null; nothing when it has another type.
    static std::optional<std::string> text(const nlohmann::json& object, const std::string& key);
    // The reason for a field of the wrong type, as badRequest sends it.
    static std::string mistyped(const std::string& key, const char* expected);
};

} // namespace morvane::service
