#pragma once
#include <string>

namespace morvane {

// The menu's store rating ("去Appstore评分"): opens the rating address outside the client.
class ToAppstore {
public:
    // "commentUrl" of "config/appstore.plist" in the result-page folder in use when that
    // file names one, else the setting "storeReviewUrl".
    static std::string reviewUrl();
    // Opens reviewUrl() outside the client; false when it could not be handed over.
    static bool open();
};

} // namespace morvane
