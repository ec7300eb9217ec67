#pragma once
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane {

// The user-defaults store: a property-list file of string, integer, boolean, map and
// list values. Every change is written through at once (temporary file + rename,
// mode 0600), so nothing is lost when the process ends. A corrupt or unreadable file
// is moved aside as "<name>.corrupt-<time>" and the store starts empty.
class Preferences {
public:
    explicit Preferences(std::filesystem::path file);

    std::optional<nlohmann::json> get(const std::string& key) const;
    bool contains(const std::string& key) const { return get(key).has_value(); }
    // Typed reads: the default when the key is missing or holds another kind of value.
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    int64_t getInt(const std::string& key, int64_t fallback = 0) const;
    bool getBool(const std::string& key, bool fallback = false) const;

    // Each change is made in memory and written at once; the result is whether the write
    // succeeded (a caller that must not go on with an unsaved change checks it).
    bool set(const std::string& key, nlohmann::json value);
    // Sets every member of `values` and writes the store once, so a process that ends
    // part-way never leaves some of the keys changed and others not.
    bool setMany(const nlohmann::json& values);
    // The same, all or nothing: when the write fails the store keeps its earlier values,
    // in memory too, and false is returned.
    bool setAllOrNone(const nlohmann::json& values);
    bool remove(const std::string& key);
    // Writes the store to its file; false when the write failed.
    bool synchronize();

    nlohmann::json snapshot() const;
    const std::filesystem::path& file() const { return file_; }

private:
    void load();
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
};

} // namespace morvane
