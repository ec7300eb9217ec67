/*
 * Lets the user pick a library picture, decodes it through a DecodeImage with this screen as its
 * delegate, and shows the outcome. The result page opens one second after a success. Posted
 * callbacks hold weak pointers, so a closed screen is not kept alive by them.
 */
#include "ScanComponent/DecodeImageViewController.h"

#include "platform/Environment.h"
#include "services/Statistics.h"

namespace morvane {

std::shared_ptr<DecodeImageViewController> DecodeImageViewController::create() {
    return std::shared_ptr<DecodeImageViewController>(new DecodeImageViewController());
}

void DecodeImageViewController::openImagePicker() {
    if (presentPicker)
        presentPicker();
}

void DecodeImageViewController::imagePicked(Image edited) {
    // On a screen 1136 pixels high, the picture is cropped starting at (1, 1), which drops its
    // first row and column.
    if (screenPixelHeight == 1136)
        edited =
            imaging::crop(edited, RectF{1, 1, static_cast<double>(edited.width), static_cast<double>(edited.height)});
    oImg = std::move(edited);
    std::weak_ptr<DecodeImageViewController> weak = weak_from_this();
    env().loop().post([weak] {
        if (auto self = weak.lock())
            self->decodeImage();
    });
}

void DecodeImageViewController::imagePickerCancelled() {
    // decodeImage is what sets navigationBarShown, so cancelling leaves the screen only when no
    // picture has been decoded yet.
    if (!navigationBarShown)
        backClick();
}

void DecodeImageViewController::decodeImage() {
    if (!oImg)
        return;
    pictureShown = true;
    infoLabel.clear();
    navigationBarShown = true;
    pickerButtonShown = true;
    env().ui().showProgress(kDecoding, -1);
    Statistics::shared().PostActionStat(4);
    decodeObj = DecodeImage::decodeWithImage(*oImg);
    // The delegate is set before startDecode, so a result cannot arrive while nobody is listening.
    decodeObj->delegate = weak_from_this();
    decodeObj->startDecode();
}

void DecodeImageViewController::didDecodeImage(DecodeImage& decoder) {
    env().ui().hideProgress();
    infoLabel = decoder.result.value_or("");
    std::weak_ptr<DecodeImageViewController> weak = weak_from_this();
    // Type and text are copied into the task, so the page opens with this result even if infoLabel
    // changes during the 1000 ms delay.
    env().loop().postDelayed(1000, [weak, type = decoder.codeType, text = infoLabel] {
        auto self = weak.lock();
        if (self && self->openResultPage)
            self->openResultPage(type, text, false);
    });
}

void DecodeImageViewController::decodeImageError() {
    env().ui().hideProgress();
    infoLabel = kFailed;
}

void DecodeImageViewController::backClick() {
    // A decode still running tells nobody once the screen is gone.
    if (decodeObj)
        decodeObj->delegate.reset();
    env().ui().dismiss();
    env().ui().selectTab(1);
}

} // namespace morvane
