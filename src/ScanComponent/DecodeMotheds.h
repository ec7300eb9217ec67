#pragma once
#include "platform/CameraFrame.h"

#include <optional>
#include <string>

namespace morvane {

// The H-code frame entry: a camera frame in, the decoded text (spaces removed) out.
class DecodeMotheds {
public:
    static DecodeMotheds& sharedInstance();
    // The decoded text, "null" when it is not valid UTF-8, nothing when no code was read.
    // The library's message log goes to the diagnostic log.
    std::optional<std::string> hcodeDecodeGray(const CameraFrame& frame);

    // The grey value of one BGRA pixel.
    static uint8_t greyOf(uint8_t b, uint8_t g, uint8_t r) {
        return static_cast<uint8_t>((29 * b + 150 * g + 77 * r) >> 8);
    }

private:
    // The last result stays until the next call.
    std::optional<std::string> last_;
};

} // namespace morvane
