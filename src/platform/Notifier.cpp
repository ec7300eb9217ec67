/*
 * Gives the process-wide Notifier from its facility slot, creating a FreedesktopNotifier on first
 * use unless setShared has installed another.
 */
#include "platform/Notifier.h"

#include "platform/Facility.h"
#include "platform/linux/FreedesktopNotifier.h"

namespace morvane {

Notifier& Notifier::shared() {
    return FacilitySlot<Notifier>::current().get([] { return std::make_shared<FreedesktopNotifier>(); });
}

void Notifier::setShared(std::shared_ptr<Notifier> notifier) {
    FacilitySlot<Notifier>::current().set(std::move(notifier));
}

} // namespace morvane
