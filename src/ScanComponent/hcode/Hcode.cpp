#include "ScanComponent/hcode/Hcode.h"

#include "ScanComponent/hcode/Binarizer.h"
#include "ScanComponent/hcode/Components.h"
#include "ScanComponent/hcode/HcodeLog.h"
#include "ScanComponent/hcode/ModuleGrid.h"
#include "ScanComponent/hcode/SymbolReader.h"

#include <cstring>
#include <memory>
#include <new>

struct HcodeHandle {
    int maxWidth = 0;
    int maxHeight = 0;
    int origin = 0;
    int invert = 0;
    morvane::hcode::HcodeLog log;
    // Two work buffers of 4 bytes per pixel: the first holds the grey copy, the smoothed
    // image, the thresholds and the binary image as four planes.
    size_t workSize = 0;
    std::unique_ptr<uint8_t[]> work[2];
};

namespace {

constexpr int kCandidatesTried = 2;

int alignedWidth(int width) {
    return (width + 3) & ~3;
}

} // namespace

extern "C" {

int Hcode_Create(HcodeHandle** handle, int maxWidth, int maxHeight) {
    if (!handle)
        return 1;
    *handle = nullptr;
    std::unique_ptr<HcodeHandle> h;
    try {
        h = std::make_unique<HcodeHandle>();
    } catch (const std::bad_alloc&) {
        return 1;
    }
    if (maxWidth <= 0 || maxHeight <= 0 || maxWidth > 8192 || maxHeight > 8192) {
        h->log.add(morvane::hcode::HcodeLog::kMemory);
        *handle = h.release();
        return 1;
    }
    h->maxWidth = maxWidth;
    h->maxHeight = maxHeight;
    h->workSize = static_cast<size_t>(alignedWidth(maxWidth)) * maxHeight * 4;
    try {
        for (auto& buffer : h->work)
            buffer = std::make_unique_for_overwrite<uint8_t[]>(h->workSize);
    } catch (const std::bad_alloc&) {
        h->log.add(morvane::hcode::HcodeLog::kMemory);
        *handle = h.release();
        return 1;
    }
    *handle = h.release();
    return 0;
}

int Hcode_Set_Origin(HcodeHandle* handle, int origin) {
    if (!handle)
        return -1;
    handle->origin = origin;
    handle->log.reset();
    return 0;
}

int Hcode_Decode_gray(HcodeHandle* handle, const unsigned char* gray, int width, int height, char* out, int* length) {
    using namespace morvane::hcode;
    if (!handle)
        return -1;
    HcodeLog& log = handle->log;
    log.reset();
    // Images beyond the buffers the handle was made for are refused, not overrun.
    if (!gray || !out || !length || *length <= 0 || width <= 0 || height <= 0 || width > handle->maxWidth ||
        height > handle->maxHeight || !handle->work[0] || !handle->work[1]) {
        log.add(HcodeLog::kDecodeFailed);
        return -1;
    }
    const int stride = alignedWidth(width);
    const size_t planeSize = static_cast<size_t>(stride) * height;
    uint8_t* base = handle->work[0].get();
    const Plane grey{base, width, height, stride};
    const Plane smooth{base + planeSize, width, height, stride};
    const Plane threshold{base + 2 * planeSize, width, height, stride};
    const Plane binary{base + 3 * planeSize, width, height, stride};
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = gray + static_cast<size_t>(y) * width;
        uint8_t* dst = grey.row(y);
        if (handle->invert)
            for (int x = 0; x < width; ++x)
                dst[x] = static_cast<uint8_t>(255 - src[x]);
        else
            std::memcpy(dst, src, static_cast<size_t>(width));
    }
    binarize(grey, smooth, threshold, binary, handle->invert != 0);

    auto components = findComponents(binary);
    auto candidates = components.size() <= 4 ? Candidates{} : findCandidates(components);
    if (candidates.moduleSize == 0) {
        // In an upright code, dark modules that meet only at their corners join into one
        // piece, and a code whose every dark module meets another so leaves no module dot:
        // it is read turned but not upright. Its modules are found again with pieces that
        // join only along their sides.
        components = findComponents(binary, false);
        if (components.size() > 4)
            candidates = findCandidates(components);
    }
    if (components.size() <= 4 || candidates.moduleSize == 0 || candidates.boxes.empty()) {
        log.add(HcodeLog::kNotFound);
        return -1;
    }
    for (size_t i = 0; i < candidates.boxes.size() && i < kCandidatesTried; ++i) {
        auto matrix = sampleCandidate(binary, candidates.boxes[i], handle->origin, log);
        if (!matrix)
            continue;
        auto text = SymbolReader::read(*matrix, log, static_cast<size_t>(*length) - 1);
        if (!text)
            continue;
        std::memcpy(out, text->data(), text->size());
        out[text->size()] = '\0';
        *length = static_cast<int>(text->size());
        return 0;
    }
    log.add(HcodeLog::kDecodeFailed);
    return -1;
}

int Hcode_Destroy(HcodeHandle* handle) {
    std::unique_ptr<HcodeHandle> owned(handle);
    return 0;
}

const char* Hcode_Get_Log(const HcodeHandle* handle) {
    return handle ? handle->log.text() : "";
}

} // extern "C"
