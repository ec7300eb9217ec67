/*
 * Makes the default display name from two random draws, and keeps it in the preferences so the
 * same name is returned from then on.
 */
#include "account/DefaultNickName.h"

#include "account/Users.h"
#include "platform/Environment.h"

#include <random>

namespace morvane {

std::string defaultNickName(const std::function<int()>& draw) {
    std::function<int()> next = draw;
    if (!next) {
        // The engine is held by a shared_ptr so that the copyable std::function can carry it.
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        next = [engine] { return int(std::uniform_int_distribution<int>(0, 99999)(*engine)); };
    }
    std::string digits;
    // Only two five-digit draws make ten digits. For example, 12345 and 67890 give "1234567890",
    // and the name ends in "345678".
    while (digits.size() != 10) {
        const int first = next();
        const int second = next();
        digits = std::to_string(first) + std::to_string(second);
    }
    return "Morvane客" + digits.substr(2, 6);
}

std::string userDefaultNickName() {
    Preferences& prefs = env().preferences();
    // A stored value that is not a string is replaced by a newly made name.
    if (auto stored = prefs.get(Users::kDefaultNickName); stored && stored->is_string())
        return stored->get<std::string>();
    std::string name = defaultNickName();
    prefs.set(Users::kDefaultNickName, name);
    prefs.synchronize();
    return name;
}

} // namespace morvane
