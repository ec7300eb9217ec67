#pragma once
#include "ScanComponent/CameraFrame.h"

#include <optional>
#include <string>

namespace morvane {

// The H-code frame entry: a camera frame in, the decoded text (spaces removed) out.
class DecodeMotheds {
public:
    static DecodeMotheds& sharedInstance();
    // The decoded text, "null" when it is not valid UTF-8, nothing when no code was read.
    std::optional<std::string> hcodeDecodeGray(const CameraFrame& frame);
};

} // namespace morvane
