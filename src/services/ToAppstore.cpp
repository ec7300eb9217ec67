/*
 * Finds the store rating address, preferring the entry in the result-page folder's property list
 * over the setting, and hands it to the launcher to open outside the client.
 */
#include "services/ToAppstore.h"

#include "platform/Environment.h"
#include "platform/Launcher.h"
#include "platform/PropertyList.h"
#include "store/CacheExtension.h"

namespace morvane {

std::string ToAppstore::reviewUrl() {
    const auto file = env().paths().documents / ("wap" + CacheExtension::main()) / "config" / "appstore.plist";
    if (auto plist = readPropertyList(file); plist && plist->is_object()) {
        auto it = plist->find("commentUrl");
        // An entry that is missing, is not a string or is empty counts as absent, so the setting
        // is used.
        if (it != plist->end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    }
    return env().settings().get("storeReviewUrl");
}

bool ToAppstore::open() {
    const std::string url = reviewUrl();
    return !url.empty() && env().launcher().openURL(url);
}

} // namespace morvane
