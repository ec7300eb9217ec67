#include "CliContext.h"
#include "CliEvents.h"
#include "Commands.h"
#include "TerminalFeedback.h"

#include "ScanComponent/HandleScan.h"
#include "bridge/HandleAudio.h"
#include "bridge/HostController.h"
#include "bridge/ScanResultViewController.h"
#include "bridge/WebViewAction.h"
#include "platform/Environment.h"
#include "platform/PicturePicker.h"
#include "platform/linux/FrameFileCamera.h"
#include "platform/linux/V4L2Camera.h"
#include "platform/linux/WavFileAudio.h"

#include <algorithm>
#include <cctype>

namespace morvane::cli {

namespace {
struct BridgeOptions {
    std::string url;
    std::string on;
    std::string codeType = "qrcode";
    std::vector<std::string> answers;
    // What a person would capture for "photo", "audio" and "scan".
    std::string photo;
    std::string audio;
    std::string scanVideo;
    std::string device;
};

// How long a camera device may look for a code for a page.
constexpr int64_t kScanTimeoutMs = 60000;

// The capture facilities: the given picture, recording and camera, or none.
void installCapture(const BridgeOptions& o, CliEvents& events) {
    env().facilities().picturePicker = std::make_shared<FilePicturePicker>(o.photo);
    env().facilities().audio = std::make_shared<WavFileAudio>(env().loop(), o.audio);
    env().facilities().feedback = std::make_shared<TerminalFeedback>(events);
    if (!o.scanVideo.empty())
        env().facilities().camera = std::make_shared<FrameFileCamera>(env().loop(), o.scanVideo);
    else if (!o.device.empty())
        env().facilities().camera = std::make_shared<V4L2Camera>(env().loop(), o.device);
}

// A person at the panels a command left open: the camera looks until it reads a code or
// its video ends, then is cancelled; a recording is made and used when one was given,
// else the panel is cancelled.
void finishCapture() {
    if (auto scan = std::dynamic_pointer_cast<HandleScan>(HandleAct::handlerFor("scan")); scan && scan->scanner()) {
        env().loop().runUntil(
            [&scan] {
                auto camera = env().facilities().camera;
                return !scan->scanner() || !camera->running();
            },
            kScanTimeoutMs);
        CliEvents::settle();
        if (auto scanner = scan->scanner())
            scanner->videoPreviewView->clickBtn(OverlayView::kCancelTag);
    }
    if (auto audio = std::dynamic_pointer_cast<HandleAudio>(HandleAct::handlerFor("audio"))) {
        if (auto view = audio->audioView()) {
            view->recordTouchDown();
            view->recordTouchUp();
            if (view->hasRecording())
                view->useClick();
            else
                view->cancleClick();
        }
    }
    CliEvents::settle();
}

// A general web page without a window: it runs the scripts handlers call back with.
class CliWebPage : public HostController {
public:
    explicit CliWebPage(CliEvents& events) : events_(events) {}
    std::string screenName() const override { return "CommonWebViewController"; }
    bool offers(Operation op) const override { return op == Operation::ExecJS; }
    void webViewToExecJS(const std::string& fn, const std::optional<std::string>& params) override {
        events_.add({{"event", "script"}, {"script", callScript(fn, params)}});
    }

private:
    CliEvents& events_;
};
} // namespace

void addBridgeCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("bridge", "Run a page command URL and print everything it does");
    auto opts = std::make_shared<BridgeOptions>();
    cmd->add_option("url", opts->url, "The command URL, e.g. 'http://client[tel:10086]jscallback[done]'")->required();
    cmd->add_option("--on", opts->on, "Run it on the result page of this scanned text (default: a general web page)");
    cmd->add_option("--code-type", opts->codeType, "Code type of --on: qrcode or onedcode")
        ->check(CLI::IsMember({"qrcode", "onedcode"}));
    cmd->add_option("--answer", opts->answers, "Button chosen at the next dialog or menu (repeatable)");
    cmd->add_option("--photo", opts->photo, "The picture \"photo\" takes or picks (PNG or JPEG; choose with --answer)")
        ->check(CLI::ExistingFile);
    cmd->add_option("--audio", opts->audio, "The recording \"audio\" makes and uses (16-bit PCM WAV)")
        ->check(CLI::ExistingFile);
    auto* video = cmd->add_option("--scan-video", opts->scanVideo, "The camera of \"scan\": a YUV4MPEG2 (.y4m) video")
                      ->check(CLI::ExistingFile);
    cmd->add_option("--device", opts->device,
                    std::string("The camera of \"scan\": a video device, e.g. ") + kDefaultDevice)
        ->excludes(video);
    cmd->callback([&ctx, opts] {
        // A command URL that would not run is refused before anything happens: the page
        // would drop an undecodable one, and open a broken one outside as an address.
        const auto decoded = WebViewAction::decode(opts->url);
        if (!decoded) {
            ctx.fail("the URL cannot be decoded: its percent escapes are neither UTF-8 nor GB18030", kUsage);
            return;
        }
        std::string head = decoded->substr(0, 13);
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
        if (head == "http://client" && !WebViewAction::hasCommands(*decoded)) {
            ctx.fail("malformed command URL: no [key:content] command in \"" + opts->url + "\"", kUsage);
            return;
        }
        ctx.enterClient();
        CliEvents events(ctx, opts->answers);
        events.install();
        installCapture(*opts, events);
        std::shared_ptr<HostController> host;
        if (!opts->on.empty()) {
            // The result page of the text, as reopened (no history row of its own); what
            // it does while loading is not part of the command's events.
            auto page = ScanResultViewController::fromCameraScan(opts->on, opts->codeType);
            page->isFromScan = false;
            events.setMuted(true);
            page->viewDidLoad();
            CliEvents::settle();
            events.setMuted(false);
            page->summaryChanged = [&events](const std::string& summary) {
                events.add({{"event", "summary"}, {"summary", summary}});
            };
            host = page;
        } else {
            host = std::make_shared<CliWebPage>(events);
        }
        WebViewAction(host.get()).doAction(opts->url);
        CliEvents::settle();
        finishCapture();
        if (ctx.json)
            ctx.printJson(events.events());
    });
}

} // namespace morvane::cli
