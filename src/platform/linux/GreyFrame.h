#pragma once
#include "platform/CameraFrame.h"
#include "platform/Imaging.h"

namespace morvane {

// A 640×480 camera frame from a grey picture of any size (scaled when it differs), as
// the cameras that do not deliver that size themselves hand it on.
CameraFrame frameFromGrey(const Image& grey);

} // namespace morvane
