/*
 * Answers location requests from the "location" setting rather than from a device. startUpdating
 * parses the setting once and posts a single result to the run loop: a fix for a valid "lat,lon",
 * or a failure otherwise. A shared flag ties each posted result to its own request, so
 * stopUpdating, a later start or destruction silences a result that has not yet been delivered.
 */
#include "platform/Environment.h"
#include "platform/Location.h"

#include <cmath>
#include <cstdlib>

namespace morvane {

namespace {

// "lat,lon" in decimal degrees within range; nothing otherwise.
std::optional<std::pair<double, double>> parsePosition(const std::string& text) {
    auto comma = text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    const std::string a = text.substr(0, comma), b = text.substr(comma + 1);
    char* end = nullptr;
    double lat = std::strtod(a.c_str(), &end);
    // The end check rejects trailing text such as "12x". The empty check rejects ",5", where
    // strtod would read nothing and yet leave end at the terminator.
    if (a.empty() || *end != '\0')
        return std::nullopt;
    double lon = std::strtod(b.c_str(), &end);
    if (b.empty() || *end != '\0')
        return std::nullopt;
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180)
        return std::nullopt;
    return std::make_pair(lat, lon);
}

class SettingsLocation : public Location {
public:
    ~SettingsLocation() override { stopUpdating(); }

    void startUpdating(FixHandler onFix, FailureHandler onFailure) override {
        stopUpdating();
        auto active = std::make_shared<bool>(true);
        active_ = active;
        auto position = parsePosition(env().settings().get("location"));
        env().loop().post([active, position, onFix = std::move(onFix), onFailure = std::move(onFailure)] {
            // The flag is cleared before either handler runs, so each request reports at most
            // once, even if a handler starts or stops updating.
            if (!*active)
                return;
            *active = false;
            if (position && onFix)
                onFix(position->first, position->second);
            else if (!position && onFailure)
                onFailure();
        });
    }

    void stopUpdating() override {
        if (active_)
            *active_ = false;
        active_.reset();
    }

private:
    std::shared_ptr<bool> active_;
};

} // namespace

std::unique_ptr<Location> Location::create() {
    return std::make_unique<SettingsLocation>();
}

} // namespace morvane
