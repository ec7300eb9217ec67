// A code made by a form of "More" or by a page, shown in the browser with its save.
#include "create/QRViewController.h"
#include "platform/JsonText.h"
#include "platform/Text.h"
#include "shell/ShellIo.h"
#include "shell/ShellScreens.h"

namespace morvane::shellscreens {

namespace {

// {"type": "qr", "action": "save"} saves the picture to the album.
class Code : public ShellScreenAdapter {
public:
    // "qr" is the kind the frame sees for this screen.
    std::string kind() const override { return "qr"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        const auto qr = as<QRViewController>(screen);
        // The picture is sent as base64 only while the image view is shown, and as an empty string
        // otherwise. "saved" stays null until a save has produced feedback with its mark and text.
        return {{"text", qr->qrString},
                {"png", qr->qrImageView.shown() ? text::base64(qr->qrImageView.png) : ""},
                {"saved", qr->feedback ? nlohmann::json{{"mark", qr->feedback->mark}, {"text", qr->feedback->text}}
                                       : nlohmann::json()}};
    }

    void willShow(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        as<QRViewController>(screen)->viewDidLoad();
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext&) const override {
        if (jsonTextOf(in, "type") != "qr")
            return std::nullopt;
        // Inputs of another type get no answer, so other screens can handle them. Under the "qr"
        // type, anything but save is refused.
        if (jsonTextOf(in, "action") != "save")
            return shellio::refused("unknown code action");
        as<QRViewController>(screen)->saveImageToAlbum();
        return nlohmann::json{{"ok", true}};
    }

    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        // Closing runs the controller's own back action rather than popping the stack here.
        as<QRViewController>(screen)->backAction();
    }
};

} // namespace

std::unique_ptr<ShellScreenAdapter> code() {
    return std::make_unique<Code>();
}

} // namespace morvane::shellscreens
