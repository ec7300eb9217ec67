#include "ScanComponent/DecodeMotheds.h"

namespace morvane {

DecodeMotheds& DecodeMotheds::sharedInstance() {
    static DecodeMotheds instance;
    return instance;
}

// The H-code decoding library plugs in here; until then no frame yields a code.
std::optional<std::string> DecodeMotheds::hcodeDecodeGray(const CameraFrame&) { return std::nullopt; }

} // namespace morvane
