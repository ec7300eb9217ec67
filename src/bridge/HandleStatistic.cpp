#include "bridge/HandleStatistic.h"

#include "services/Statistics.h"

#include <cctype>
#include <climits>

namespace morvane {

namespace {
// The leading decimal integer of a text (spaces and a sign allowed before it), 0 when
// there is none; values beyond the int range stop at its ends.
int leadingInteger(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
} // namespace

void HandleStatistic::performActionWithController(HostController* host, bool) {
    setHost(host);
    Statistics::shared().PostActionStat(leadingInteger(content));
}

} // namespace morvane
