#pragma once
#include <string>

namespace morvane {

// The addresses of the shop's one page, "pm.html" in the resource cache in use: the
// route follows "#!~" and each parameter is written "/:name=value". imei and imsi are the
// client identifier, login_imei and mobile_number the account of the last login.
class ShopRoutes {
public:
    // The cache's page folder, as the result page addresses it.
    static std::string base();
    static std::string orderList();
    static std::string orderDetail(const std::string& goodsId, const std::string& orderId);
    static std::string orderSuccess(const std::string& goodsId, const std::string& orderId);
};

} // namespace morvane
