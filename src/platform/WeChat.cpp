/*
 * shared returns the WeChat held in the current facility slot, passing get a factory that makes a
 * LinuxWeChat; setShared replaces it.
 */
#include "platform/WeChat.h"

#include "platform/Facility.h"

namespace morvane {

WeChat& WeChat::shared() {
    return FacilitySlot<WeChat>::current().get([] { return std::make_shared<LinuxWeChat>(); });
}

void WeChat::setShared(std::shared_ptr<WeChat> wechat) {
    FacilitySlot<WeChat>::current().set(std::move(wechat));
}

} // namespace morvane
