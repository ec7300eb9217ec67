/*
 * Runs the camera screen and links the camera, the scan engine, the overlay buttons and the
 * delegate. Objects are made only through create() as shared_ptr, because the camera callbacks,
 * the timers and the engine's delegate all hold weak pointers to the controller; once it is gone
 * they do nothing. Frames go through captureOutput to the engine only while `decoding` is set. A
 * result turns `decoding` off, plays the feedback chosen in the settings file and goes to the
 * delegate. In image mode the shot button, `arrNo` and `progressShown` allow one frame per shot
 * and restart the camera after a failure. A tap focuses at that point, and a focus that falls to
 * Locked goes back to continuous autofocus at the centre 5 s later.
 */
#include "ScanComponent/AVCamViewController.h"

#include "ScanComponent/CameraFrameCrop.h"
#include "ScanComponent/HandleScanOverlayView.h"
#include "platform/Environment.h"
#include "platform/Logger.h"
#include "platform/PropertyList.h"
#include "platform/Reachability.h"

#include <filesystem>

namespace morvane {

namespace {
// Shown when image recognition starts over mobile data.
const char* kMobileDataWarning = "“图像识别”在非WIFI环境下会产生大量流量，请谨慎操作！";
// The progress text while a shot is being recognised.
const char* kRecognising = "正在进行图像识别,请稍等...";

// The name written to the log for each focus mode; any other value gives an empty string.
const char* focusModeName(Camera::FocusMode mode) {
    switch (mode) {
    case Camera::FocusMode::Locked:
        return "locked";
    case Camera::FocusMode::AutoFocus:
        return "auto";
    case Camera::FocusMode::ContinuousAutoFocus:
        return "continuous";
    }
    return "";
}
} // namespace

// The only way to make one: the constructor is private, and weak_from_this must find a shared
// owner in viewDidLoad, startCamera, singleTap and focusModeChanged.
std::shared_ptr<AVCamViewController> AVCamViewController::create(std::shared_ptr<Camera> camera,
                                                                 std::shared_ptr<Feedback> feedback) {
    return std::shared_ptr<AVCamViewController>(new AVCamViewController(std::move(camera), std::move(feedback)));
}

AVCamViewController::AVCamViewController(std::shared_ptr<Camera> camera, std::shared_ptr<Feedback> feedback)
    : camera_(std::move(camera)), feedback_(std::move(feedback)) {}

// isFromHandle must be set before the first load, since it picks the overlay class. mode() reads
// scanType from that overlay and gives 4 until one exists.
void AVCamViewController::viewDidLoad() {
    focusView = FocusView{};
    if (isFromHandle)
        videoPreviewView = std::make_unique<HandleScanOverlayView>(this);
    else
        videoPreviewView = std::make_unique<OverlayView>(this);
    tapAreaHidden = false;
    halvioEngine = HalvioScanEngine::create();
    // The engine holds the controller only weakly, so results stop arriving once the controller is
    // destroyed.
    halvioEngine->delegate = weak_from_this();
}

bool AVCamViewController::viewWillAppear() {
    // A screen shown without an explicit load still gets its overlay and engine.
    if (!videoPreviewView)
        viewDidLoad();
    // In image mode, enterImageRecognition clears this again at once, so frames are decoded there
    // only after the shot button.
    decoding = true;
    isFocusing = false;
    if (mode() == kScanModeImage)
        enterImageRecognition();
    return startCamera();
}

void AVCamViewController::viewWillDisappear() {
    decoding = false;
    stopCamera();
}

void AVCamViewController::enterImageRecognition() {
    tapAreaHidden = true;
    decoding = false;
    // arrNo counts the frames of the current shot. 0 means no shot is under way, and clickButton
    // needs that before it starts a new one.
    arrNo = 0;
    if (Reachability::currentReachabilityStatus() == Reachability::ReachableViaWWAN)
        env().ui().alert("提示", kMobileDataWarning, std::nullopt, {"确认"}, [](int) {});
}

bool AVCamViewController::startCamera() {
    if (!camera_) {
        cameraError = "no camera";
        return false;
    }
    // A camera that is already running keeps its callbacks, and cameraError is left as it was.
    if (camera_->running())
        return true;
    std::weak_ptr<AVCamViewController> weak = weak_from_this();
    // Both callbacks capture only a weak pointer, so the camera does not keep the controller
    // alive; frames that arrive after it is gone are dropped.
    camera_->focusModeChanged = [weak](Camera::FocusMode m) {
        if (auto self = weak.lock())
            self->focusModeChanged(m);
    };
    // Cleared first, so after a failed start it holds only this start's reason.
    cameraError.clear();
    return camera_->start(
        [weak](const CameraFrame& frame) {
            if (auto self = weak.lock())
                self->captureOutput(frame);
        },
        cameraError);
}

void AVCamViewController::stopCamera() {
    if (!camera_)
        return;
    // The focus callback is removed before the stop, so no focus change reaches a screen that has
    // left.
    camera_->focusModeChanged = nullptr;
    camera_->stop();
}

void AVCamViewController::captureOutput(const CameraFrame& frame) {
    // Frames are dropped while decoding is off or before the engine exists.
    if (!decoding || !halvioEngine)
        return;
    const int current = mode();
    if (current == kScanModeImage) {
        // One shot sends exactly one frame.
        if (++arrNo >= 1) {
            // The first frame of a shot ends decoding and stops the camera. A failure restarts the
            // camera in halvioScanEngineDidFail.
            decoding = false;
            stopCamera();
        }
    }
    // The engine gets the frame cropped to the view's size together with the raw frame.
    Image picture = CameraFrameCrop::prepare(frame, viewWidth, viewHeight);
    halvioEngine->getResultWithImage(std::move(picture), frame, current);
}

void AVCamViewController::halvioScanEngine(HalvioScanEngine&, const std::string& type, const std::string& result) {
    // A result stops decoding. The next viewWillAppear, menu collapse or shot turns it back on.
    decoding = false;
    // The settings file is read on each result, so a change to it applies to the next code.
    const FeedbackSettings settings = feedbackSettings();
    if (feedback_) {
        if (settings.ring)
            feedback_->playSystemSound(kSystemSound);
        if (settings.vibrate)
            feedback_->vibrate();
    }
    const int current = mode();
    if (current == kScanModeImage) {
        arrNo = 0;
        hideProgress();
    }
    // In H-code mode the prefix is added; a result "A12" becomes "H*CPC*A12".
    const std::string text = current == kScanModeHCode ? "H*CPC*" + result : result;
    // With no delegate left, the feedback has still been played and the text is dropped.
    if (auto d = delegate.lock())
        d->avCamViewController(*this, type, text);
}

void AVCamViewController::halvioScanEngineDidFail(HalvioScanEngine&) {
    // Outside image mode decoding is still on, so the next frame simply goes to the engine.
    if (mode() != kScanModeImage)
        return;
    // The camera runs again, but nothing is decoded until the next shot.
    startCamera();
    // Setting arrNo to 0 lets the shot button work again.
    arrNo = 0;
    hideProgress();
    env().ui().alert("提示", kNoResult, std::nullopt, {"确认"}, [](int) {});
}

void AVCamViewController::hideProgress() {
    // Only a shot sets progressShown, so a failure without a shot never hides a progress it did
    // not show.
    if (!progressShown)
        return;
    progressShown = false;
    env().ui().hideProgress();
}

void AVCamViewController::clickButton(int tag, OverlayView&) {
    // While arrNo is not 0 the press is ignored. Otherwise decoding turns on, and captureOutput
    // counts and sends the next frame.
    if (tag == OverlayView::kShotTag) {
        if (arrNo != 0)
            return; // a shot is under way
        decoding = true;
        progressShown = true;
        env().ui().showProgress(kRecognising, -1);
        return;
    }
    if (tag == OverlayView::kTorchTag) {
        // The torch is toggled only on a camera that has one.
        if (camera_ && camera_->hasTorch())
            camera_->setTorch(!camera_->torchOn());
        return;
    }
    // Every other button goes to the delegate with the current scan mode.
    if (auto d = delegate.lock())
        d->avCamViewController(*this, tag, mode());
}

void AVCamViewController::shrinkQuadCurveMenu(OverlayView&, bool isExpanding) {
    // Opening the menu changes nothing. Closing it brings back the tap area and decoding, and
    // image mode then applies its own rules again.
    if (isExpanding)
        return;
    tapAreaHidden = false;
    decoding = true;
    if (mode() == kScanModeImage)
        enterImageRecognition();
}

// Turns a view point into the camera's normalised point of interest. The frame is turned a quarter
// turn against the view, so the first coordinate comes from the view's y and the second from its
// x, mirrored. Aspect fill crops the scaled frame on one axis, and half the overflow is added back
// on that axis. The view's centre (W/2, H/2) gives (0.5, 0.5) in either branch.
Camera::PointF AVCamViewController::pointOfInterest(double x, double y, double W, double H) {
    const double aw = CameraFrameCrop::kFrameWidth, ah = CameraFrameCrop::kFrameHeight;
    // The view is wider than the turned frame, so the frame is scaled to the view's width. y2, its
    // scaled height, is then larger than H.
    if (W / H > ah / aw) {
        const double y2 = aw * W / ah;
        return {(y + (y2 - H) / 2) / y2, (W - x) / W};
    }
    // Otherwise the frame is scaled to the height, and its scaled width x2 is larger than W.
    const double x2 = ah * H / aw;
    return {y / H, 1 - (x + (x2 - W) / 2) / x2};
}

// A refusal shows the camera's description and reason in an alert. Callers unlock only after true.
bool AVCamViewController::lockCamera() {
    std::string description, reason;
    if (camera_->lockForConfiguration(description, reason))
        return true;
    env().ui().alert(description, reason, std::nullopt, {"OK"}, [](int) {});
    return false;
}

void AVCamViewController::singleTap(double x, double y) {
    if (tapAreaHidden || !camera_)
        return; // the tap area is hidden in image recognition
    // The marker is hidden first, so a tap that is refused below leaves no old marker behind.
    focusView.hidden = true;
    if (!camera_->isFocusPointOfInterestSupported())
        return;
    const Camera::PointF point = pointOfInterest(x, y, viewWidth, viewHeight);
    // Without autofocus support or the configuration lock, the focus is left as it is.
    if (!camera_->isFocusModeSupported(Camera::FocusMode::AutoFocus) || !lockCamera())
        return;
    isFocusing = true;
    camera_->setFocusPointOfInterest(point);
    camera_->setFocusMode(Camera::FocusMode::AutoFocus);
    camera_->unlockForConfiguration();
    // The marker ends as a 60-point square around the tap, at full opacity (a front end
    // animates it there from 200 points over half a second), and goes away 0.2 s later.
    focusView.hidden = false;
    focusView.place(x, y, 60);
    focusView.alpha = 1;
    std::weak_ptr<AVCamViewController> weak = weak_from_this();
    // 700 ms is the half-second move plus the 0.2 s hold. The weak pointer turns the task into
    // nothing if the controller is gone by then.
    env().loop().postDelayed(700, [weak] {
        if (auto self = weak.lock()) {
            self->focusView.hidden = true;
            self->isFocusing = false;
        }
    });
}

// Every change is logged. Continuous autofocus clears isWaiting. A change to Locked plans one
// return to continuous autofocus 5 s later, and isWaiting stops a second task from being planned
// while one waits. AutoFocus changes do nothing more.
void AVCamViewController::focusModeChanged(Camera::FocusMode m) {
    Logger::log(std::string("=== ") + focusModeName(m));
    if (m == Camera::FocusMode::ContinuousAutoFocus) {
        isWaiting = false;
        return;
    }
    if (m != Camera::FocusMode::Locked || isWaiting)
        return;
    isWaiting = true;
    std::weak_ptr<AVCamViewController> weak = weak_from_this();
    env().loop().postDelayed(5000, [weak] {
        auto self = weak.lock();
        if (!self || !self->camera_)
            return;
        Camera& camera = *self->camera_;
        // The checks are made again when the task runs, and any failure leaves the focus as it is.
        if (!camera.isFocusPointOfInterestSupported() ||
            !camera.isFocusModeSupported(Camera::FocusMode::ContinuousAutoFocus) || !self->lockCamera())
            return;
        // (0.5, 0.5) is the centre of the frame.
        camera.setFocusPointOfInterest({0.5, 0.5});
        camera.setFocusMode(Camera::FocusMode::ContinuousAutoFocus);
        camera.unlockForConfiguration();
    });
}

// Reads the settings in the documents folder. When that file is missing, empty or unreadable, the
// shipped copy is used and written over it. With no usable list at all, both settings are false.
AVCamViewController::FeedbackSettings AVCamViewController::feedbackSettings() {
    namespace fs = std::filesystem;
    const fs::path file = env().paths().documents / kSetupPlist;
    std::error_code ec;
    // The error_code form makes a filesystem error count as a missing file instead of throwing.
    const bool exists = fs::exists(file, ec);
    auto plist = exists ? readPropertyList(file) : std::nullopt;
    if (!plist || !plist->is_object()) {
        // Made from the shipped defaults when missing, and replaced by them when empty or
        // unreadable (a first start on a full disk leaves an empty file): read as it is, it
        // would turn ring and vibrate off for good. The defaults apply even when the file
        // cannot be written.
        if (exists)
            Logger::warn(file.string() + " is empty or unreadable: the default settings replace it");
        plist = readPropertyList(env().paths().resource(kSetupPlist));
        if (plist && plist->is_object() && !writePropertyList(file, *plist))
            Logger::warn("cannot write the settings file " + file.string());
    }
    FeedbackSettings out;
    if (plist && plist->is_object()) {
        // A key that is missing reads as false.
        out.ring = plist->value(kRingKey, false);
        out.vibrate = plist->value(kVibrateKey, false);
    }
    return out;
}

} // namespace morvane
