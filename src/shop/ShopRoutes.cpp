/*
 * Builds shop page addresses from the resource root, a route name and "/:name=value" parameters.
 * Every route carries the client identity and the last account, and the order routes also carry
 * the goods and order ids.
 */
#include "shop/ShopRoutes.h"

#include "account/Users.h"
#include "bridge/ScanResultViewController.h"
#include "services/MorvaneQRAPP.h"

namespace morvane {

namespace {
std::string identity() {
    const std::string id = MorvaneQRAPP::guid();
    // The same guid fills both imei and imsi.
    return "/:imei=" + id + "/:imsi=" + id;
}
std::string account() {
    const auto& users = Users::shared();
    return "/:login_imei=" + users.lastUserIMEI + "/:mobile_number=" + users.lastAccount;
}
} // namespace

std::string ShopRoutes::base() {
    return ScanResultViewController::resourceRoot();
}

std::string ShopRoutes::orderList() {
    return base() + "/pm.html#!~pmorderlist" + identity() + account();
}

std::string ShopRoutes::orderDetail(const std::string& goodsId, const std::string& orderId) {
    // The ids are inserted unescaped; the detail route also adds act=pay.
    return base() + "/pm.html#!~pmorderdetail" + identity() + "/:id=" + goodsId + "/:orderId=" + orderId + "/:act=pay" +
           account();
}

std::string ShopRoutes::orderSuccess(const std::string& goodsId, const std::string& orderId) {
    return base() + "/pm.html#!~pmordersuccess" + identity() + "/:id=" + goodsId + "/:orderId=" + orderId + account();
}

} // namespace morvane
