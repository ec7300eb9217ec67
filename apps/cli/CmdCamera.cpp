// morvaneqr camera [--device /dev/videoN | --video FILE.y4m] [--mode N]: the camera
// screen until the first code, then its result page, as a scan from the camera opens it.
#include "CliContext.h"
#include "CliEvents.h"
#include "Commands.h"
#include "ResultPageRun.h"
#include "TerminalFeedback.h"

#include "ScanComponent/AVCamViewController.h"
#include "platform/Environment.h"
#include "platform/linux/FrameFileCamera.h"
#include "platform/linux/V4L2Camera.h"
#include "store/DB.h"

namespace morvane::cli {

namespace {

struct CameraOptions {
    std::string device;
    std::string video;
    int mode = 0; // 0: the stored mode
    int timeout = 60;
};

// Hears the screen: the code read, or a button.
struct CameraOutcome : AVCamViewControllerDelegate {
    std::optional<std::pair<std::string, std::string>> code;
    void avCamViewController(AVCamViewController& screen, const std::string& type, const std::string& result) override {
        code = {type, result};
        screen.viewWillDisappear();
    }
};

void runCamera(CliContext& ctx, const CameraOptions& o) {
    if (!ctx.openStore())
        return;
    CliEvents events(ctx, {});
    events.install();
    // A recorded video ends; a device runs until the time-out.
    bool ended = false;
    std::shared_ptr<Camera> camera;
    std::function<int()> frames;
    if (!o.video.empty()) {
        auto file = std::make_shared<FrameFileCamera>(env().loop(), o.video);
        file->ended = [&ended] { ended = true; };
        frames = [file] { return file->framesDelivered(); };
        camera = file;
    } else {
        auto device = std::make_shared<V4L2Camera>(env().loop(), o.device.empty() ? kDefaultDevice : o.device);
        frames = [device] { return device->framesDelivered(); };
        camera = device;
    }
    auto screen = AVCamViewController::create(camera, std::make_shared<TerminalFeedback>(events));
    auto outcome = std::make_shared<CameraOutcome>();
    screen->delegate = outcome;
    screen->viewDidLoad();
    if (o.mode != 0)
        screen->videoPreviewView->changeYinqingIndex(o.mode);
    if (!screen->viewWillAppear()) {
        ctx.fail("the camera cannot start: " + screen->cameraError);
        return;
    }
    // Image recognition takes its one frame when the shot button is pressed; the shot is
    // over when the progress display goes (a code, or the alert that none was found).
    const bool recognition = screen->videoPreviewView->scanType == kScanModeImage;
    if (recognition)
        screen->clickButton(OverlayView::kShotTag, *screen->videoPreviewView);
    env().loop().runUntil([&] { return outcome->code.has_value() || ended || (recognition && !screen->progressShown); },
                          int64_t(o.timeout) * 1000);
    screen->viewWillDisappear();
    CliEvents::settle();
    if (!outcome->code && recognition && !screen->progressShown) {
        ctx.fail(AVCamViewController::kNoResult);
        return;
    }
    if (!outcome->code) {
        ctx.fail(ended ? "no code in " + std::to_string(frames()) + " frames of " + o.video
                       : "no code within " + std::to_string(o.timeout) + " seconds");
        return;
    }
    ResultPageInput input;
    input.codeType = outcome->code->first;
    input.text = outcome->code->second;
    input.fromScan = true;
    nlohmann::json r = openResultPage(ctx, input, events);
    r["codeType"] = input.codeType;
    r["text"] = input.text;
    r["frames"] = frames();
    if (ctx.json) {
        ctx.printJson(r);
        return;
    }
    ctx.out("code: " + input.codeType + " " + input.text + " (frame " + std::to_string(frames()) + ")");
    printResultPage(ctx, r);
}

} // namespace

void addCameraCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd =
        app.add_subcommand("camera", "Run the camera screen until the first code, then open its result page");
    auto o = std::make_shared<CameraOptions>();
    auto* device = cmd->add_option("--device", o->device, "The video device (default /dev/video0)");
    cmd->add_option("--video", o->video, "A YUV4MPEG2 (.y4m) video, 4:2:0 or mono, as the camera's frames")
        ->excludes(device);
    cmd->add_option("--mode", o->mode, "Scan mode: 1 H-code, 2 image recognition, 3 barcode, 4 QR (default: stored)")
        ->check(CLI::IsMember({1, 2, 3, 4}));
    cmd->add_option("--timeout", o->timeout, "Give up after this many seconds (default 60)");
    cmd->callback([&ctx, o] {
        if (o->timeout < 1) {
            ctx.fail("--timeout must be 1 or more", kUsage);
            return;
        }
        runCamera(ctx, *o);
    });
}

} // namespace morvane::cli
