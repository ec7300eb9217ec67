#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "paycommit": the shop page's order button. The query names the payment kind
// ("paytype") and the order address ("url"). Alipay with the payment application there:
// the order is submitted and handed over; Alipay without it: the shop view pays on the
// web at the address with "&f=web"; any other kind: on the web at the address. Never
// calls back.
class HandlePaycommit : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
    static void registerClass();
};

} // namespace morvane
