#pragma once
#include <cstdint>
#include <string>

namespace morvane {

// One entry of the feedback list the service returns: what the user wrote and the
// service's reply. Not stored.
struct FeedBackMessageDB {
    int64_t bid = 0;
    std::string telePhone;
    std::string content;
    std::string time;
    std::string retext; // the service's reply
};

} // namespace morvane
