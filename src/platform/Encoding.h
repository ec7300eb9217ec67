#pragma once
#include <optional>
#include <string>

namespace morvane::text {

// The bytes read in `charset` (an ICU converter name such as "GB18030" or "Shift_JIS")
// and given back as UTF-8; nothing when they are not valid text in it.
std::optional<std::string> fromCharset(const std::string& bytes, const char* charset);

inline std::optional<std::string> fromGB18030(const std::string& bytes) {
    return fromCharset(bytes, "GB18030");
}

} // namespace morvane::text
