/*
 * Gives the current environment one shared composer: whatever setShared installed, or else a Linux
 * composer made on first use with the documents "outbox" folder and the run loop.
 */
#include "platform/Composer.h"

#include "platform/Facility.h"
#include "platform/linux/LinuxComposer.h"

namespace morvane {

Composer& Composer::shared() {
    return FacilitySlot<Composer>::current().get(
        [] { return std::make_shared<LinuxComposer>(env().paths().documents / "outbox", &env().loop()); });
}

void Composer::setShared(std::shared_ptr<Composer> composer) {
    FacilitySlot<Composer>::current().set(std::move(composer));
}

} // namespace morvane
