#pragma once
// The Linux defaults of the facility table.
#include "platform/Facilities.h"
#include "platform/Paths.h"

namespace morvane {

class RunLoop;

// Every facility as this machine serves it without a window: dialogs answered by their
// defaults, HTTP through cpp-httplib, headless web views, no camera, no sound and no
// microphone, silent feedback, media and other URLs handed to the desktop (xdg-open),
// the composers' outbox, vCard files for contacts, a pasteboard file, desktop
// notifications over D-Bus, and outside-service libraries that are not installed. Each
// is cheap to make: connections and threads start on first use. The partner client is
// left empty (the scan component makes its own).
Facilities linuxFacilities(const Paths& paths, RunLoop& loop);

} // namespace morvane
