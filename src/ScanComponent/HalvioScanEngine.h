#pragma once
#include "ScanComponent/PartnerLookup.h"
#include "ScanComponent/ZXingDecoder.h"
#include "platform/CameraFrame.h"
#include "platform/Imaging.h"

#include <memory>
#include <string>

namespace morvane {

class HalvioScanEngine;

// Told what a frame gave. Both operations are optional.
class HalvioScanEngineDelegate {
public:
    virtual ~HalvioScanEngineDelegate() = default;
    // A code was read: type "qrcode" or "onedcode" and its text.
    virtual void halvioScanEngine(HalvioScanEngine&, const std::string& /*type*/, const std::string& /*result*/) {}
    // The same with the code's format name (CodeFormats; "H-code" for H-codes, empty for
    // image recognition); by default it passes the code on without it.
    virtual void halvioScanEngineRead(HalvioScanEngine& engine, const std::string& type, const std::string& result,
                                      const std::string& /*format*/) {
        halvioScanEngine(engine, type, result);
    }
    // The QR decoder or the partner lookup gave up; the mode tells which.
    virtual void halvioScanEngineDidFail(HalvioScanEngine&) {}
};

// Scan modes, stored under "scan_type".
enum ScanMode { kScanModeReserved = 0, kScanModeHCode = 1, kScanModeImage = 2, kScanModeBarcode = 3, kScanModeQr = 4 };

// Where a camera frame becomes a decoded code: picks the decoder for the scan mode,
// runs it on the run loop's thread and tells the delegate. Unless the setting
// "scanFormats" keeps to the original formats, barcode mode reads every linear format and
// QR mode every two-dimensional one, and every fourth frame of those modes is read with
// light and dark exchanged, for light-on-dark codes.
class HalvioScanEngine : public DecoderDelegate,
                         public PartnerLookupDelegate,
                         public std::enable_shared_from_this<HalvioScanEngine> {
public:
    // A new engine with its QR decoder (the engine is the decoder's delegate).
    static std::shared_ptr<HalvioScanEngine> create();

    std::weak_ptr<HalvioScanEngineDelegate> delegate;
    // Dropped after its first success, so one scan reports at most one QR result.
    std::shared_ptr<ZXingDecoder> decoder;

    // One frame: the cropped picture as the camera screen prepared it (handed over), the
    // whole raw frame, and the scan mode.
    void getResultWithImage(Image picture, const CameraFrame& frame, int mode);

    // The picture drawn upright into exactly width × height pixels.
    static Image imageWithImage(const Image& picture, int width, int height);
    // An 8-bit grey copy, or nothing when the picture is empty.
    static std::optional<Image> getGrayImage(const Image& picture);
    // The small grey JPEG sent for image recognition: 100 pixels wide, lowest quality.
    static std::string recognitionJpeg(const Image& picture);

    // DecoderDelegate
    void decoderDidDecodeImage(ZXingDecoder&, const Image&, const Image&, const TwoDDecoderResult& result) override;
    void decoderFailedToDecodeImage(ZXingDecoder&, const Image&, const Image&, const std::string&) override;
    // PartnerLookupDelegate
    // The "img-shangjie" report, then the service's content for the identifier (an empty
    // or "null" identifier does nothing).
    void shangjieFinish(const std::string& identifier) override;
    void shangjieError() override;

    // "onedcode" for a result with exactly two points (a linear reader's), else "qrcode".
    static std::string codeTypeForPoints(size_t pointCount);
    // "onedcode" for partner content of type 1, else "qrcode".
    static std::string codeTypeForPartnerContent(int type);

private:
    HalvioScanEngine() = default;
    void report(const std::string& type, const std::string& text, const std::string& format = {});
    void reportFailure();
    void readLinear(const Image& picture);
    unsigned frames_ = 0;
};

} // namespace morvane
