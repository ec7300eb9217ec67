#pragma once
#include <optional>
#include <string>

namespace morvane::text {

// The bytes read as GB18030 and given back as UTF-8; nothing when they are not valid
// GB18030 text.
std::optional<std::string> fromGB18030(const std::string& bytes);

} // namespace morvane::text
