/*
 * Gets the launcher from the current facility slot, passing a factory that makes a LinuxLauncher;
 * setShared() puts another one there.
 */
#include "platform/Launcher.h"

#include "platform/Facility.h"
#include "platform/linux/LinuxLauncher.h"

namespace morvane {

Launcher& Launcher::shared() {
    return FacilitySlot<Launcher>::current().get([] { return std::make_shared<LinuxLauncher>(); });
}

void Launcher::setShared(std::shared_ptr<Launcher> launcher) {
    FacilitySlot<Launcher>::current().set(std::move(launcher));
}

} // namespace morvane
