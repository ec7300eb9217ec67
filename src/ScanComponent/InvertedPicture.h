#pragma once
#include "platform/Imaging.h"

namespace morvane {

// The picture with light and dark exchanged (alpha kept): a light-on-dark code becomes
// the dark-on-light code the readers look for.
Image invertedPicture(Image picture);

} // namespace morvane
