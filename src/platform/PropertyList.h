#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

namespace morvane {

// Property-list files (XML or binary) read into and written from JSON values:
// dictionaries become objects, arrays arrays, strings, integers, booleans and reals
// their JSON kinds; data becomes a string of its bytes and dates seconds since 2001.
std::optional<nlohmann::json> readPropertyList(const std::filesystem::path& path);
std::optional<nlohmann::json> parsePropertyList(const std::string& bytes);
// The XML form; empty when the value cannot be written as a property list.
std::string toPropertyListXml(const nlohmann::json& value);
bool writePropertyList(const std::filesystem::path& path, const nlohmann::json& value, unsigned mode = 0644);

} // namespace morvane
