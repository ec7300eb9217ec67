#pragma once
#include "ScanComponent/DecodeImage.h"
#include "ScanComponent/ResultPageOpener.h"
#include "platform/Ui.h"

#include <functional>
#include <memory>
#include <optional>

namespace morvane {

// The screen that decodes a picture picked from the photo library.
class DecodeImageViewController : public Screen,
                                  public DecodeImageDelegate,
                                  public std::enable_shared_from_this<DecodeImageViewController> {
public:
    static std::shared_ptr<DecodeImageViewController> create();
    std::string screenName() const override { return "DecodeImageViewController"; }

    std::optional<Image> oImg;
    std::shared_ptr<DecodeImage> decodeObj;
    std::string infoLabel;
    bool pictureShown = false;
    bool navigationBarShown = false; // hidden until the first picture is shown
    bool pickerButtonShown = false;
    // The screen's height in pixels: on a 640 × 1136 screen the edited picture loses its
    // first row and column.
    int screenPixelHeight = 960;

    // The front end's photo picker (editing allowed); it answers with imagePicked or
    // imagePickerCancelled.
    std::function<void()> presentPicker;
    ResultPageOpener openResultPage;

    void openImagePicker();
    void imagePicked(Image edited);
    void imagePickerCancelled();
    void decodeImage();
    void didDecodeImage(DecodeImage& decoder) override;
    void decodeImageError() override;
    void backClick();

    static constexpr const char* kDecoding = "图片解码中...";
    static constexpr const char* kFailed = "解码失败...";

private:
    DecodeImageViewController() = default;
};

} // namespace morvane
