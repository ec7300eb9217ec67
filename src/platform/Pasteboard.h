#pragma once
#include <memory>
#include <optional>
#include <string>

namespace morvane {

// The system pasteboard, plain text only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual void setString(const std::string& text) = 0;
    virtual std::optional<std::string> string() const = 0;
};

} // namespace morvane
