/*
 * Registers and runs the "paycommit" page command, which reads the payment kind and order address
 * from the query and routes the order to the Alipay application or to a web payment.
 */
#include "shop/HandlePaycommit.h"
#include "platform/Environment.h"

#include "bridge/Url.h"
#include "platform/Alipay.h"
#include "shop/QrPayOrder.h"

namespace morvane {

void HandlePaycommit::registerClass() {
    HandleAct::registerHandlerClass("paycommit", [] { return std::make_shared<HandlePaycommit>(); });
}

void HandlePaycommit::performActionWithController(HostController* host, bool) {
    setHost(host);
    const std::string q = query.value_or("");
    const std::string paytype = queryStringForKey(q, "paytype").value_or("");
    const std::string address = url::escape(queryStringForKey(q, "url").value_or(""));
    auto& order = QrPayOrder::shared();
    if (paytype == "alipay" && env().alipay().isInstalled()) {
        // For Alipay, the text after the first "?" of the escaped address is passed as the order
        // part, or "" when there is none.
        const auto mark = address.find('?');
        order.openAlipay(address, mark == std::string::npos ? "" : address.substr(mark + 1));
    } else if (paytype == "alipay") {
        order.webPay(address + "&f=web");
    } else {
        order.webPay(address);
    }
}

} // namespace morvane
