/*
 * Holds the camera overlay's display state and turns user actions into it. The constructor
 * restores the stored scan mode, falling back to 4. Only changeYinqingIndex changes and stores the
 * mode afterwards. It, clickBtn and setMenuOpen pass the user's actions on to the delegate, when
 * there is one.
 */
#include "ScanComponent/OverlayView.h"

#include "platform/Environment.h"
#include "platform/Preferences.h"

namespace morvane {

OverlayView::OverlayView(OverlayViewDelegate* delegate, bool reducedOverlay)
    : reduced(reducedOverlay), delegate_(delegate) {
    Preferences& prefs = env().preferences();
    if (prefs.contains(kScanTypeKey)) {
        scanType = static_cast<int>(prefs.getInt(kScanTypeKey, 4));
    } else {
        scanType = 4;
        // Storing the fallback at once means later overlays take the first branch.
        prefs.set(kScanTypeKey, scanType);
        prefs.synchronize();
    }
    // Starts with the switch-on look, which matches isOpenLight being false.
    showTorchLook(true);
    changeScanEngineView(scanType);
}

void OverlayView::changeScanEngineView(int mode) {
    static const char* const hints[] = {"scan_DM.png", "scan_H.png", "scan_image.png", "scan_one.png", "scan_qr.png"};
    // Mode 1 shows help and the red frame. Mode 2 shows help, the picture button and its label.
    // Modes 3 and 4 select their buttons. A mode outside 0 to 4 gets no hint picture.
    helpVisible = mode == 1 || mode == 2;
    shotVisible = mode == 2;
    shangjieLabel = mode == 2 ? "请点击图片进行图像识别" : "";
    barcodeSelected = mode == 3;
    qrSelected = mode == 4;
    tishiImage = mode >= 0 && mode <= 4 ? hints[mode] : "";
    hintRedFrame = mode == 1;
}

void OverlayView::changeYinqingIndex(int mode) {
    if (mode == scanType)
        return;
    // The counter only grows, so the front end can spot a new fade by comparing values.
    ++fades; // out, then back in over half a second
    scanType = mode;
    Preferences& prefs = env().preferences();
    prefs.set(kScanTypeKey, scanType);
    prefs.synchronize();
    changeScanEngineView(mode);
    if (delegate_)
        delegate_->shrinkQuadCurveMenu(*this, false);
}

void OverlayView::switchQRorOne(int tag) {
    changeYinqingIndex(tag);
}

void OverlayView::clickBtn(int tag) {
    if (tag == kTorchTag) {
        // The look is chosen from the state before the flip. With the light off, the switch-off
        // look is shown, and then isOpenLight becomes true.
        showTorchLook(isOpenLight);
        isOpenLight = !isOpenLight;
    }
    // Every tag reaches the delegate, the torch's included.
    if (delegate_)
        delegate_->clickButton(tag, *this);
}

void OverlayView::setMenuOpen(bool open) {
    menuOpen = open;
    if (delegate_)
        delegate_->shrinkQuadCurveMenu(*this, open);
}

void OverlayView::chooseMenuEntry(int index) {
    menuOpen = false;
    // Entry 0 and indexes of 3 or more only close the menu, and the delegate hears nothing of the
    // close.
    if (index <= 0 || index >= kMenuEntries)
        return;
    changeYinqingIndex(index);
}

void OverlayView::showTorchLook(bool switchOnLook) {
    // The main overlay shows pictures only; the reduced overlay's bar has titles too.
    if (switchOnLook) {
        torchPicture = reduced ? "open_light.png" : "openlight.png";
        torchTitle = reduced ? "开灯" : "";
        torchTitleColor = "grey";
    } else {
        torchPicture = reduced ? "close_light.png" : "closelight.png";
        torchTitle = reduced ? "关灯" : "";
        torchTitleColor = "white";
    }
}

} // namespace morvane
