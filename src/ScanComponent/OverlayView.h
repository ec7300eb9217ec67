#pragma once
#include <string>

namespace morvane {

class OverlayView;

// Hears the overlay: a button pressed, and the mode menu opened, closed or used.
class OverlayViewDelegate {
public:
    virtual ~OverlayViewDelegate() = default;
    virtual void clickButton(int tag, OverlayView& overlay) = 0;
    // The mode menu opened (isExpanding) or closed, or a mode was picked (not expanding).
    virtual void shrinkQuadCurveMenu(OverlayView& overlay, bool isExpanding) = 0;
};

// The camera screen's overlay: the scan mode with its controls, the mode menu, the torch
// button's look and the other entry points. What it shows is state a front end draws.
class OverlayView {
public:
    enum Tag {
        kBarcodeTag = 3,
        kQrTag = 4,
        kTorchTag = 1000,
        kMyTag = 1001,
        kMoreTag = 1002,
        kInputTag = 1003,
        kDecodeTag = 1004,
        kShotTag = 1005,
        kHelpTag = 1006,
        kCancelTag = 1007, // only on the reduced overlay of a page's scan command
    };
    static constexpr const char* kScanTypeKey = "scan_type";
    // The mode menu: index 0 (the reserved mode) is hidden, 1 is H-code, 2 image recognition.
    static constexpr int kMenuEntries = 3;

    // Reads the stored mode ("scan_type"); without one the overlay uses mode 4 and stores
    // it. `reduced` is the overlay of a page's scan command (torch in a separate bar).
    OverlayView(OverlayViewDelegate* delegate, bool reduced = false);
    virtual ~OverlayView() = default;

    int scanType = 4;
    bool isOpenLight = false;
    const bool reduced;

    // What the front end shows for the current mode (changeScanEngineView).
    bool helpVisible = false;
    bool shotVisible = false; // the image-recognition button and its label
    std::string shangjieLabel;
    bool barcodeSelected = false;
    bool qrSelected = false;
    std::string tishiImage;
    bool hintRedFrame = false; // the H-code hint's thin red corner frame
    // The torch button's look: its picture, title and title colour.
    std::string torchPicture;
    std::string torchTitle;
    std::string torchTitleColor;
    // The overlay's parent fades out and back in on a mode change; counted for the front end.
    int fades = 0;
    bool menuOpen = false;

    // Shows the controls of a mode.
    void changeScanEngineView(int mode);
    // Switches to a mode: nothing when it is the current one; otherwise stores it, shows
    // its controls and tells the delegate (not expanding).
    void changeYinqingIndex(int mode);
    // The barcode (3) and QR (4) buttons.
    void switchQRorOne(int tag);
    // Any button: the torch's look changes first, then the delegate is told.
    void clickBtn(int tag);
    // The mode menu: opened or closed by the user, or an entry chosen (the hidden entry 0
    // cannot be chosen).
    void setMenuOpen(bool open);
    void chooseMenuEntry(int index);

private:
    void showTorchLook(bool switchOnLook);
    OverlayViewDelegate* delegate_;
};

} // namespace morvane
