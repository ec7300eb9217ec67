/*
 * Reads integers from inputs, with a fallback when the key is missing or not an integer, and
 * builds refusal answers.
 */
#include "shell/ShellIo.h"

namespace morvane::shellio {

int intOf(const nlohmann::json& in, const char* key, int fallback) {
    auto it = in.find(key);
    return it != in.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

nlohmann::json refused(const std::string& why) {
    return {{"ok", false}, {"error", why}};
}

} // namespace morvane::shellio
