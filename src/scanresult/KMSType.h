#pragma once
#include "scanresult/ScanType.h"

namespace morvane {

// A marketing code's kind, found from the two-character service code after "ZQ_M_".
class KMSType : public ScanType {
public:
    explicit KMSType(const std::string& result);

    std::optional<std::string> serviceCode;

    static constexpr const char* kServiceCodeTable =
        ";http,网址,11,15,16,17,18,19,30,31,32,33,34,35,36,40,41,50,62,;ticket,凭证,10,61,67,;kms,抽奖,60,;"
        "activity,活动,64,65,66,;map,地图,12,;";
};

} // namespace morvane
