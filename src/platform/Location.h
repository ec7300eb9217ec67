#pragma once
#include <functional>
#include <memory>

namespace morvane {

// Position fixes. After startUpdating, exactly one of the two handlers is called, on a
// later turn of the run loop, unless stopUpdating (or destroying the object) comes first.
// On Linux the position is the setting "location" written as "lat,lon" (decimal
// degrees); without a usable value every request fails.
class Location {
public:
    using FixHandler = std::function<void(double latitude, double longitude)>;
    using FailureHandler = std::function<void()>;

    virtual ~Location() = default;
    virtual void startUpdating(FixHandler onFix, FailureHandler onFailure) = 0;
    virtual void stopUpdating() = 0;

    // The platform's location facility.
    static std::unique_ptr<Location> create();
};

} // namespace morvane
