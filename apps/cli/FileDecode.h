#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvane::cli {

// What one picture file gave: a code, nothing, or an error (unreadable, not an image...).
struct FileDecode {
    std::string file;
    std::string codeType;
    std::string format; // "QRCode", "EAN-13", "UPC-A", "Code128", "H-code"... (may be empty)
    std::optional<std::string> text;
    std::string error;

    nlohmann::json toJson() const;
};

// Every code in one picture file (decode --all): format, text and corners.
struct FileCodes {
    std::string file;
    struct Code {
        std::string codeType;
        std::string format;
        std::string text;
        std::vector<std::pair<float, float>> points; // corners in the upright picture's pixels
    };
    std::vector<Code> codes;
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

// Every code the still-image readers find in the picture file.
FileCodes decodeAllInFile(const std::filesystem::path& file);

} // namespace morvane::cli
