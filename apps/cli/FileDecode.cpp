#include "FileDecode.h"

#include "ScanComponent/AVCamViewController.h"
#include "ScanComponent/CameraFrameCrop.h"
#include "ScanComponent/CodeFormats.h"
#include "ScanComponent/DecodeImage.h"
#include "ScanComponent/HalvioScanEngine.h"
#include "platform/Environment.h"

namespace morvane::cli {

namespace {
// Collects the engine's report for one frame.
struct FrameOutcome : HalvioScanEngineDelegate {
    std::optional<std::pair<std::string, std::string>> code;
    std::string format;
    bool failed = false;
    void halvioScanEngineRead(HalvioScanEngine&, const std::string& type, const std::string& result,
                              const std::string& codeFormat) override {
        code = {type, result};
        format = codeFormat;
    }
    void halvioScanEngineDidFail(HalvioScanEngine&) override { failed = true; }
};

// What the camera screen tells a person when image recognition found nothing.
// Image recognition ends by itself (a reply, a refusal or the partner's time-out, then
// the service's content lookup with its own); this only guards against a stuck loop.
constexpr int64_t kRecognitionLimitMs = 60000;
} // namespace

nlohmann::json FileDecode::toJson() const {
    nlohmann::json j = {{"file", file}};
    if (!error.empty())
        j["error"] = error;
    else if (text) {
        j["codeType"] = codeType;
        j["format"] = format;
        j["text"] = *text;
    } else {
        j["codeType"] = nullptr;
        j["format"] = nullptr;
        j["text"] = nullptr;
    }
    return j;
}

nlohmann::json FileCodes::toJson() const {
    nlohmann::json j = {{"file", file}};
    if (!error.empty()) {
        j["error"] = error;
        return j;
    }
    j["codes"] = nlohmann::json::array();
    for (const auto& c : codes) {
        nlohmann::json points = nlohmann::json::array();
        for (const auto& [x, y] : c.points)
            points.push_back({x, y});
        j["codes"].push_back({{"codeType", c.codeType}, {"format", c.format}, {"text", c.text}, {"points", points}});
    }
    return j;
}

FileCodes decodeAllInFile(const std::filesystem::path& file) {
    FileCodes out;
    out.file = file.string();
    ImageLoad load = imaging::readFile(file);
    if (!load) {
        out.error = load.error;
        return out;
    }
    for (const auto& code : DecodeImage::readAll(*load.image)) {
        FileCodes::Code c{CodeFormats::codeType(code.format), code.format, code.text, {}};
        for (const auto& p : code.points)
            c.points.emplace_back(p.x, p.y);
        out.codes.push_back(std::move(c));
    }
    return out;
}

FileDecode decodeFile(const std::filesystem::path& file, int cameraMode) {
    FileDecode out;
    out.file = file.string();
    ImageLoad load = imaging::readFile(file);
    if (!load) {
        out.error = load.error;
        return out;
    }
    if (cameraMode == 0) {
        auto decoder = DecodeImage::decodeWithImage(std::move(*load.image));
        decoder->decodeNow();
        if (decoder->result) {
            out.codeType = decoder->codeType;
            out.format = decoder->format;
            out.text = decoder->result;
        }
        return out;
    }
    if (cameraMode == kScanModeImage || cameraMode == kScanModeQr) {
        // Shown as a person sees it on the portrait screen: the camera's landscape frame
        // holds it turned a quarter counter-clockwise (QR codes read either way, PDF417
        // only as it stands on the screen).
        load.image->orientation = Orientation::Left;
        load.image = imaging::upright(*load.image);
    }
    const CameraFrame frame = CameraFrameCrop::frameShowing(*load.image);
    Image picture = CameraFrameCrop::prepare(frame);
    auto engine = HalvioScanEngine::create();
    auto outcome = std::make_shared<FrameOutcome>();
    engine->delegate = outcome;
    engine->getResultWithImage(std::move(picture), frame, cameraMode);
    if (cameraMode == kScanModeImage)
        env().loop().runUntil([&] { return outcome->code || outcome->failed; }, kRecognitionLimitMs);
    else
        env().loop().runUntilIdle();
    if (cameraMode == kScanModeImage && !outcome->code)
        out.error = AVCamViewController::kNoResult;
    if (outcome->code) {
        out.codeType = outcome->code->first;
        out.format = outcome->format;
        out.text = outcome->code->second;
    }
    return out;
}

} // namespace morvane::cli
