#include "bridge/HandleSound.h"
#include "platform/Environment.h"

#include "platform/Feedback.h"
#include <cstdlib>

namespace morvane {

namespace {
// A query value read as an integer: its leading digits, 0 when there are none.
int intValue(const std::optional<std::string>& value) {
    if (!value)
        return 0;
    const long v = std::strtol(value->c_str(), nullptr, 10);
    return v > 1000000000L || v < -1000000000L ? 0 : static_cast<int>(v);
}
} // namespace

void HandleSound::performActionWithController(HostController* host, bool) {
    setHost(host);
    const std::string q = query.value_or("");
    const int shake = intValue(queryStringForKey(q, "shake"));
    const int id = intValue(queryStringForKey(q, "soundID"));
    auto feedback = env().facilities().feedback;
    if (shake == 1)
        feedback->vibrate(); // the system sound 4095
    if (id != 0)
        feedback->playSystemSound(id);
}

} // namespace morvane
