#pragma once
// Reading text out of JSON that came from outside.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace morvane {

// The text of a value: a string as it is, null as "", anything else (a number, a truth
// value, an array or object) as its JSON text.
inline std::string jsonText(const nlohmann::json& value) {
    if (value.is_string())
        return value.get<std::string>();
    return value.is_null() ? std::string() : value.dump();
}

// The text of `key` in an object, as jsonText reads it; "" when the value is no object
// or has no such key.
inline std::string jsonTextOf(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object())
        return "";
    auto it = object.find(key);
    return it == object.end() ? std::string() : jsonText(*it);
}

} // namespace morvane
