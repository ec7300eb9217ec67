#pragma once
#include <string>

namespace morvane {

// Usage statistics: fire-and-forget reports to the service; replies and failures are
// ignored. The shared instance serves the action events and the favourite reports.
class Statistics {
public:
    static Statistics& shared();

    // POST "/loganal/statistic/doings/save.action"; code 0 sends nothing.
    void PostActionStat(int code);
    // GET "/loganal/base/favorite/save.action?..." with the kind and the content as given.
    void postFavCodeType(const std::string& codeType, const std::string& codeContent);
};

} // namespace morvane
