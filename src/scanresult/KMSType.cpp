#include "scanresult/KMSType.h"

#include "platform/Regex.h"

namespace morvane {

KMSType::KMSType(const std::string& result) {
    auto match = Regex::firstMatch("ZQ_M_([A-Za-z0-9]{2})[A-Za-z0-9]+", result);
    if (!match)
        return;
    serviceCode = match->groups[1];
    // The service code is letters and digits only, so it is safe inside the pattern.
    const std::string entry = ";([^,]+),([^,]+).*," + *serviceCode + ",";
    for (const auto& segment : Regex::allMatches(";[^;]+", kServiceCodeTable)) {
        auto m = Regex::firstMatch(entry, segment.groups[0]);
        if (m) {
            type_en = m->groups[1];
            type_ch = m->groups[2];
            return;
        }
    }
}

} // namespace morvane
