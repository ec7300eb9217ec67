#pragma once
#include "ScanComponent/FocusView.h"
#include "ScanComponent/HalvioScanEngine.h"
#include "ScanComponent/OverlayView.h"
#include "platform/Camera.h"
#include "platform/Feedback.h"
#include "platform/Ui.h"

#include <memory>
#include <string>

namespace morvane {

class AVCamViewController;

// Hears the camera screen; both operations are optional.
class AVCamViewControllerDelegate {
public:
    virtual ~AVCamViewControllerDelegate() = default;
    // A code was read (an H-code's text carries the "H*CPC*" prefix).
    virtual void avCamViewController(AVCamViewController&, const std::string& /*type*/, const std::string& /*result*/) {
    }
    // One of the buttons 1001-1004, 1006 (and 1007 on the reduced overlay) was pressed in
    // the current scan mode.
    virtual void avCamViewController(AVCamViewController&, int /*bType*/, int /*dType*/) {}
};

// The camera screen: runs the camera, passes frames to the scan engine as the mode
// allows, focuses where the user taps, and hands a code, with its feedback played, to its
// delegate. Frames, engine callbacks, buttons and timers all run on the run loop.
class AVCamViewController : public Screen,
                            public OverlayViewDelegate,
                            public HalvioScanEngineDelegate,
                            public std::enable_shared_from_this<AVCamViewController> {
public:
    static constexpr int kSystemSound = 1052;
    // The alert of an image recognition that found nothing.
    static constexpr const char* kNoResult = "没有识别出结果,请重新尝试!";
    static constexpr const char* kSetupPlist = "SetupPlist.plist";
    static constexpr const char* kRingKey = "响铃";
    static constexpr const char* kVibrateKey = "震动";

    static std::shared_ptr<AVCamViewController> create(std::shared_ptr<Camera> camera,
                                                       std::shared_ptr<Feedback> feedback);
    std::string screenName() const override { return "AVCamViewController"; }

    bool decoding = false;
    int arrNo = 0;
    bool isWaiting = false;
    bool isFocusing = false;
    bool isFromHandle = false;
    bool tapAreaHidden = false; // the transparent area that takes focus taps
    bool progressShown = false;
    FocusView focusView;
    std::unique_ptr<OverlayView> videoPreviewView;
    std::shared_ptr<HalvioScanEngine> halvioEngine;
    std::weak_ptr<AVCamViewControllerDelegate> delegate;
    // The screen view's size in points.
    double viewWidth = 320;
    double viewHeight = 480;

    // The view loads: focus marker, overlay for the stored mode, tap area, engine.
    void viewDidLoad();
    // Coming into view starts the camera; leaving it stops the camera. A camera that
    // cannot start leaves its reason in `cameraError` and false.
    bool viewWillAppear();
    void viewWillDisappear();
    std::string cameraError;

    // One frame from the camera.
    void captureOutput(const CameraFrame& frame);
    // A single tap on the tap area at (x, y) in view points.
    void singleTap(double x, double y);
    // The camera's point of interest for a tap in a view of W × H with aspect-fill preview.
    static Camera::PointF pointOfInterest(double x, double y, double viewWidth, double viewHeight);

    // OverlayViewDelegate
    void clickButton(int tag, OverlayView& overlay) override;
    void shrinkQuadCurveMenu(OverlayView& overlay, bool isExpanding) override;
    // HalvioScanEngineDelegate
    void halvioScanEngine(HalvioScanEngine&, const std::string& type, const std::string& result) override;
    void halvioScanEngineDidFail(HalvioScanEngine&) override;

    // The feedback settings, copied into the documents from the shipped file when missing.
    struct FeedbackSettings {
        bool ring = false;
        bool vibrate = false;
    };
    static FeedbackSettings feedbackSettings();

private:
    AVCamViewController(std::shared_ptr<Camera> camera, std::shared_ptr<Feedback> feedback);
    int mode() const { return videoPreviewView ? videoPreviewView->scanType : 4; }
    bool startCamera();
    void stopCamera();
    void enterImageRecognition();
    void hideProgress();
    void focusModeChanged(Camera::FocusMode mode);
    bool lockCamera();

    std::shared_ptr<Camera> camera_;
    std::shared_ptr<Feedback> feedback_;
};

} // namespace morvane
