/*
 * Turns a BGRA camera frame into packed 8-bit grey, hands it to the Hcode library through a handle
 * created for each call, and returns the text it decodes with spaces removed. The library's log
 * goes to the diagnostic log after the handle is created and again after decoding. The result
 * stays in last_ until the next call, which clears it first.
 */
#include "ScanComponent/DecodeMotheds.h"

#include "ScanComponent/hcode/Hcode.h"
#include "platform/Logger.h"
#include "platform/Text.h"

#include <memory>
#include <mutex>
#include <vector>

namespace morvane {
namespace {

constexpr int kMaxWidth = 800;
constexpr int kMaxHeight = 600;
constexpr int kOutputSize = 1024;

struct HandleCloser {
    void operator()(HcodeHandle* h) const { Hcode_Destroy(h); }
};

// Splits the log at CRLF and skips empty pieces, so "a\r\n\r\nb" logs "hcode: a" and "hcode: b".
// After the last piece, start moves past the end and the loop stops.
void forwardLog(const HcodeHandle* handle) {
    if (!Logger::enabled() || !handle)
        return;
    std::string text = Hcode_Get_Log(handle);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            Logger::log("hcode: " + text.substr(start, end - start));
        start = end + 2;
    }
}

// Removes ASCII spaces and the full-width space U+3000.
std::string withoutSpaces(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ')
            continue;
        if (text.compare(i, 3, "\xE3\x80\x80") == 0) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace

DecodeMotheds& DecodeMotheds::sharedInstance() {
    static std::once_flag once;
    static std::unique_ptr<DecodeMotheds> instance;
    // call_once makes sure exactly one caller creates the instance, even when threads race; the
    // instance then lives until program exit.
    std::call_once(once, [] { instance = std::make_unique<DecodeMotheds>(); });
    return *instance;
}

std::optional<std::string> DecodeMotheds::hcodeDecodeGray(const CameraFrame& frame) {
    // Cleared first, so every early return yields nothing rather than the previous frame's text.
    last_.reset();
    // A frame whose pixels are not all there cannot be read.
    if (frame.width <= 0 || frame.height <= 0 || frame.bytesPerRow < frame.width * 4 ||
        frame.bgra.size() < static_cast<size_t>(frame.bytesPerRow) * frame.height)
        return last_;

    // Grey conversion row by row, so that padded rows are read correctly too.
    std::vector<uint8_t> grey(static_cast<size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* p = frame.bgra.data() + static_cast<size_t>(y) * frame.bytesPerRow;
        uint8_t* q = grey.data() + static_cast<size_t>(y) * frame.width;
        for (int x = 0; x < frame.width; ++x, p += 4)
            q[x] = greyOf(p[0], p[1], p[2]);
    }

    HcodeHandle* raw = nullptr;
    const int created = Hcode_Create(&raw, kMaxWidth, kMaxHeight);
    // The handle is owned at once, so Hcode_Destroy runs on every return path; unique_ptr calls no
    // deleter when raw stays null.
    std::unique_ptr<HcodeHandle, HandleCloser> handle(raw);
    if (created != 0) {
        forwardLog(handle.get());
        return last_;
    }
    Hcode_Set_Origin(handle.get(), 1);
    char out[kOutputSize];
    int length = kOutputSize;
    const int status = Hcode_Decode_gray(handle.get(), grey.data(), frame.width, frame.height, out, &length);
    forwardLog(handle.get());
    if (status != 0)
        return last_;
    const std::string text(out);
    last_ = text::isValidUtf8(text) ? withoutSpaces(text) : std::string("null");
    return last_;
}

} // namespace morvane
