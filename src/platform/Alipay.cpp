/*
 * shared() asks the current FacilitySlot for the payment application and supplies a LinuxAlipay
 * factory; setShared installs another.
 */
#include "platform/Alipay.h"

#include "platform/Facility.h"
#include "platform/linux/LinuxAlipay.h"

namespace morvane {

Alipay& Alipay::shared() {
    return FacilitySlot<Alipay>::current().get([] { return std::make_shared<LinuxAlipay>(); });
}

void Alipay::setShared(std::shared_ptr<Alipay> alipay) {
    FacilitySlot<Alipay>::current().set(std::move(alipay));
}

} // namespace morvane
