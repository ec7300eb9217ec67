/*
 * Holds the preferences as one JSON object in memory, filled from the property-list file at
 * construction and written back whole after every change. Reads and writes of the object take the
 * mutex, while synchronize writes a snapshot taken under it, so the file write runs unlocked. The
 * typed getters convert between kinds, and setAllOrNone restores an earlier snapshot when the
 * write fails.
 */
#include "platform/Preferences.h"

#include "platform/FileUtil.h"
#include "platform/Logger.h"
#include "platform/PropertyList.h"

namespace fs = std::filesystem;

namespace morvane {

Preferences::Preferences(fs::path file) : file_(std::move(file)) {
    load();
}

void Preferences::load() {
    std::error_code ec;
    // A missing file is not an error: the store starts empty and the file appears on the first
    // write.
    if (!fs::exists(file_, ec))
        return;
    auto value = readPropertyList(file_);
    if (value && value->is_object()) {
        values_ = std::move(*value);
        return;
    }
    // Input that cannot be parsed, or is not a dictionary, is moved aside so the next write does
    // not overwrite it; values_ stays the empty object.
    auto aside = moveAside(file_);
    Logger::warn("the preferences file " + file_.string() + " could not be read; " +
                 (aside ? "it was moved to " + aside->string() : std::string("it could not be moved aside")) +
                 " and the preferences start empty");
}

std::optional<nlohmann::json> Preferences::get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return *it;
}

std::string Preferences::getString(const std::string& key, const std::string& fallback) const {
    auto v = get(key);
    if (v && v->is_string())
        return v->get<std::string>();
    // An integer comes back as its decimal text, so 42 gives "42"; floats, booleans and other
    // kinds give the fallback.
    if (v && v->is_number_integer())
        return std::to_string(v->get<int64_t>());
    return fallback;
}

int64_t Preferences::getInt(const std::string& key, int64_t fallback) const {
    auto v = get(key);
    if (!v)
        return fallback;
    if (v->is_number_integer())
        return v->get<int64_t>();
    if (v->is_boolean())
        return v->get<bool>() ? 1 : 0;
    // Floats are truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (v->is_number_float())
        return int64_t(v->get<double>());
    if (v->is_string()) {
        try {
            // stoll reads a leading number, so "12abc" gives 12, while "abc" throws and gives the
            // fallback.
            return std::stoll(v->get<std::string>());
        } catch (...) {
            return fallback;
        }
    }
    return fallback;
}

bool Preferences::getBool(const std::string& key, bool fallback) const {
    auto v = get(key);
    if (!v)
        return fallback;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() != 0;
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        // Only these four spellings count as true; any other string, such as "TRUE" or "no", gives
        // false rather than the fallback.
        return s == "1" || s == "true" || s == "YES" || s == "yes";
    }
    return fallback;
}

bool Preferences::set(const std::string& key, nlohmann::json value) {
    {
        std::lock_guard lock(mutex_);
        values_[key] = std::move(value);
    }
    return synchronize();
}

bool Preferences::setMany(const nlohmann::json& values) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : values.items())
            values_[key] = value;
    }
    return synchronize();
}

bool Preferences::setAllOrNone(const nlohmann::json& values) {
    // Taken before the change, so a failed write puts back exactly the earlier object.
    nlohmann::json before = snapshot();
    if (setMany(values))
        return true;
    std::lock_guard lock(mutex_);
    values_ = std::move(before);
    return false;
}

bool Preferences::remove(const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        values_.erase(key);
    }
    return synchronize();
}

bool Preferences::synchronize() {
    nlohmann::json copy = snapshot();
    // Mode 0600 makes the file readable and writable by its owner only.
    return writePropertyList(file_, copy, 0600);
}

nlohmann::json Preferences::snapshot() const {
    std::lock_guard lock(mutex_);
    return values_;
}

} // namespace morvane
