#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane::cli {

// What one picture file gave: a code, nothing, or an error (unreadable, not an image...).
struct FileDecode {
    std::string file;
    std::string codeType;
    std::optional<std::string> text;
    std::string error;

    nlohmann::json toJson() const;
};

// The still-image path (the QR reader, then zbar), or with cameraMode 1 to 4 the
// picture shown to the camera: placed in a 640 × 480 frame so that the camera screen's
// crop holds all of it (scaled to fit, aspect kept), cropped as the camera screen crops
// it, and run through the scan engine in that mode. Mode 2 sends it to the partner and
// waits for the content; finding none is an error ("没有识别出结果,请重新尝试!").
// The client environment must be open.
FileDecode decodeFile(const std::filesystem::path& file, int cameraMode = 0);

} // namespace morvane::cli
