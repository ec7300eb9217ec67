#include "bridge/HandleMap.h"

#include "bridge/Url.h"
#include "platform/Environment.h"
#include "platform/Launcher.h"

#include <cstdio>
#include <cstdlib>

namespace morvane {

std::string HandleMap::mapUrl(const std::string& content) {
    // Each half is read as a number the way a lenient parser does: a leading number or 0.
    auto comma = content.find(',');
    std::string lat = content.substr(0, comma);
    std::string lng = comma == std::string::npos ? "" : content.substr(comma + 1);
    char ll[128];
    std::snprintf(ll, sizeof ll, "%f,%f", std::strtod(lat.c_str(), nullptr), std::strtod(lng.c_str(), nullptr));
    std::string host = env().settings().get("mapHost");
    return host + "/maps?ll=" + url::escape(ll);
}

void HandleMap::handle() {
    env().launcher().openURL(mapUrl(content));
}

} // namespace morvane
