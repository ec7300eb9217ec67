#pragma once
// A value, or the reason there is none: what an operation that can fail returns.
#include <optional>
#include <string>
#include <utility>

namespace morvane {

// Either holds the value or says why it could not be had. Test it like a pointer
// (`if (auto made = make()) use(*made); else report(made.error());`).
template <class T> class Outcome {
public:
    Outcome(T value) : value_(std::move(value)) {}
    static Outcome failure(std::string why) { return Outcome(std::nullopt, std::move(why)); }

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // Why there is no value ("" when there is one).
    const std::string& error() const { return error_; }

private:
    Outcome(std::nullopt_t, std::string why) : error_(std::move(why)) {}
    std::optional<T> value_;
    std::string error_;
};

// The same for operations that only succeed or fail.
template <> class Outcome<void> {
public:
    Outcome() = default;
    static Outcome failure(std::string why) {
        Outcome o;
        o.failed_ = true;
        o.error_ = std::move(why);
        return o;
    }
    explicit operator bool() const { return !failed_; }
    const std::string& error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};

} // namespace morvane
