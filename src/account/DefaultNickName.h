#pragma once
#include <functional>
#include <string>

namespace morvane {

// The display name shown while nobody is logged in: "Morvane客" and six digits. The
// digits are the third to eighth of two random numbers below 100000 written one after
// the other, drawn again until the two make exactly ten digits. `draw` gives numbers
// below 100000 (a random source by default).
std::string defaultNickName(const std::function<int()>& draw = {});

// The name stored under "UserDefaultNickName"; made and stored the first time it is
// asked for. The stored name is kept as it is.
std::string userDefaultNickName();

} // namespace morvane
