// The scan tab's screens in the browser: the camera with its overlay, the manual entry,
// the picture decode and a scan mode's help page.
#include "ScanComponent/AVCamViewController.h"
#include "ScanComponent/DecodeImageViewController.h"
#include "ScanComponent/HelpViewController.h"
#include "ScanComponent/InputViewController.h"
#include "platform/JsonText.h"
#include "shell/ShellChannel.h"
#include "shell/ShellIo.h"
#include "shell/ShellScreens.h"
#include "shell/WebCamera.h"

namespace morvane::shellscreens {

namespace {

using shellio::intOf;
using shellio::refused;

// The answer for an accepted input that has nothing more to report. ManualEntry copies it before
// adding "accepted".
const nlohmann::json kOk = {{"ok", true}};

// {"type": "camera", "action": "button" (tag) | "menu" (open) | "menuEntry" (index) |
//  "tap" (x, y, width, height) | "size" (width, height)}
class CameraScreen : public ShellScreenAdapter {
public:
    std::string kind() const override { return "camera"; }

    // This only reads state. It takes the overlay's and controller's fields as they are, and asks
    // the context's camera whether a torch exists and whether the camera runs.
    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext& context) const override {
        const auto cam = as<AVCamViewController>(screen);
        const OverlayView& o = *cam->videoPreviewView;
        return {{"mode", o.scanType},
                {"reduced", o.reduced},
                {"menuOpen", o.menuOpen},
                {"helpVisible", o.helpVisible},
                {"shotVisible", o.shotVisible},
                {"hint", o.shangjieLabel},
                {"hintImage", o.tishiImage},
                {"hintRedFrame", o.hintRedFrame},
                {"torch",
                 {{"picture", o.torchPicture},
                  {"title", o.torchTitle},
                  {"color", o.torchTitleColor},
                  {"on", o.isOpenLight},
                  {"available", context.camera().hasTorch()}}},
                {"focus",
                 {{"x", cam->focusView.x},
                  {"y", cam->focusView.y},
                  {"side", cam->focusView.side},
                  {"hidden", cam->focusView.hidden}}},
                {"running", context.camera().running()},
                {"decoding", cam->decoding}};
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext&) const override {
        // Returning nothing for other types lets the caller offer the input elsewhere. refused is
        // kept for camera inputs that cannot be carried out.
        if (jsonTextOf(in, "type") != "camera")
            return std::nullopt;
        const auto cam = as<AVCamViewController>(screen);
        OverlayView& overlay = *cam->videoPreviewView;
        const std::string action = jsonTextOf(in, "action");
        if (action == "button") {
            const int tag = intOf(in, "tag");
            // The barcode and QR tags switch the scan mode. Any tag from the torch tag to the
            // cancel tag, both included, goes to the overlay's button handler; any other tag is
            // refused.
            if (tag == OverlayView::kBarcodeTag || tag == OverlayView::kQrTag)
                overlay.switchQRorOne(tag);
            else if (tag >= OverlayView::kTorchTag && tag <= OverlayView::kCancelTag)
                overlay.clickBtn(tag);
            else
                return refused("no such button");
        } else if (action == "menu") {
            // A missing "open" closes the menu.
            overlay.setMenuOpen(in.value("open", false));
        } else if (action == "menuEntry") {
            overlay.chooseMenuEntry(intOf(in, "index"));
        } else if (action == "tap") {
            // The size is stored before the tap, so singleTap reads x and y against the page's
            // current view. A missing width or height keeps the last value; a missing x or y
            // counts as 0.
            cam->viewWidth = in.value("width", cam->viewWidth);
            cam->viewHeight = in.value("height", cam->viewHeight);
            cam->singleTap(in.value("x", 0.0), in.value("y", 0.0));
        } else if (action == "size") {
            // This only records the view's size, for later taps.
            cam->viewWidth = in.value("width", cam->viewWidth);
            cam->viewHeight = in.value("height", cam->viewHeight);
        } else {
            return refused("unknown camera action");
        }
        return kOk;
    }
};

// {"type": "manual", "action": "text" (text) | "search"}: a text the field refuses is
// answered {"accepted": false}.
class ManualEntry : public ShellScreenAdapter {
public:
    std::string kind() const override { return "input"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        const auto input = as<InputViewController>(screen);
        return {{"text", input->inputTextField}, {"label", input->inputLabel}};
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext&) const override {
        if (jsonTextOf(in, "type") != "manual")
            return std::nullopt;
        const auto input = as<InputViewController>(screen);
        // Because out is a copy, "accepted" is added to this answer only and kOk stays unchanged.
        nlohmann::json out = kOk;
        const std::string action = jsonTextOf(in, "action");
        // The given text replaces the field's whole text, from 0 to its length, and "accepted"
        // carries the field's verdict. An unknown action changes nothing and is still answered ok.
        if (action == "text")
            out["accepted"] = input->shouldChangeCharacters(0, input->inputTextField.size(), jsonTextOf(in, "text"));
        else if (action == "search")
            input->searchClick();
        return out;
    }

    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        as<InputViewController>(screen)->backClick();
    }
};

// The picture comes as the bytes of a file (the session's picture), not as an input.
class PictureDecode : public ShellScreenAdapter {
public:
    std::string kind() const override { return "decode"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        const auto decode = as<DecodeImageViewController>(screen);
        return {{"info", decode->infoLabel}, {"pictureShown", decode->pictureShown}};
    }

    void willShow(const std::shared_ptr<Screen>& screen, ShellScreenContext& context) const override {
        // The picker keeps the channel's address, not the context. Each time it is called it sends
        // the page a "pickPicture" message on that channel.
        ShellChannel* channel = &context.channel();
        as<DecodeImageViewController>(screen)->presentPicker = [channel] { channel->send({{"t", "pickPicture"}}); };
    }

    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        as<DecodeImageViewController>(screen)->backClick();
    }
};

class Help : public ShellScreenAdapter {
public:
    std::string kind() const override { return "help"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext& context) const override {
        // src is JSON null when the shell does not serve the page.
        const auto src = context.frameUrl(as<HelpViewController>(screen)->page);
        return {{"src", src ? nlohmann::json(*src) : nlohmann::json()}};
    }

    // A page's scan command takes the close and opens its camera again.
    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext& context) const override {
        // When the controller's close returns false, the root dismisses the screen instead.
        if (!as<HelpViewController>(screen)->close())
            context.dismiss(screen);
    }
};

} // namespace

// Each factory makes a new adapter. The adapter table calls each factory once, when the table is
// first built.
std::unique_ptr<ShellScreenAdapter> camera() {
    return std::make_unique<CameraScreen>();
}

std::unique_ptr<ShellScreenAdapter> manualEntry() {
    return std::make_unique<ManualEntry>();
}

std::unique_ptr<ShellScreenAdapter> pictureDecode() {
    return std::make_unique<PictureDecode>();
}

std::unique_ptr<ShellScreenAdapter> help() {
    return std::make_unique<Help>();
}

} // namespace morvane::shellscreens
