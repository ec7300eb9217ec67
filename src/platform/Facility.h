#pragma once
#include "platform/Environment.h"

#include <functional>
#include <memory>
#include <mutex>

namespace morvane {

// Holds the one instance of a platform facility for the current client environment:
// the front end (or a test) sets it, otherwise the Linux implementation is made on
// first use. It dies with the environment like every other single object.
template <class T> class FacilitySlot {
public:
    static FacilitySlot& current() { return env().service<FacilitySlot<T>>(); }

    T& get(const std::function<std::shared_ptr<T>()>& makeDefault) { return *pointer(makeDefault); }
    // The same, for callers that keep the facility.
    std::shared_ptr<T> pointer(const std::function<std::shared_ptr<T>()>& makeDefault) {
        std::lock_guard lock(mutex_);
        if (!value_)
            value_ = makeDefault();
        return value_;
    }
    void set(std::shared_ptr<T> value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<T> value_;
};

} // namespace morvane
