/*
 * Gives the process-wide Pasteboard from its facility slot, by default a LinuxPasteboard backed by
 * pasteboard.txt in the home directory, created on first use; setShared replaces it.
 */
#include "platform/Pasteboard.h"

#include "platform/Facility.h"
#include "platform/linux/LinuxPasteboard.h"

namespace morvane {

Pasteboard& Pasteboard::shared() {
    return FacilitySlot<Pasteboard>::current().get(
        [] { return std::make_shared<LinuxPasteboard>(env().paths().home / "pasteboard.txt"); });
}

void Pasteboard::setShared(std::shared_ptr<Pasteboard> pasteboard) {
    FacilitySlot<Pasteboard>::current().set(std::move(pasteboard));
}

} // namespace morvane
