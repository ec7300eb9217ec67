#pragma once
#include "bridge/HostController.h"
#include "platform/PhotoLibrary.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace morvane {

// The code display screen: renders the content once when its view loads, shows it at
// one of three sizes, saves it into the client's album and shares it through the
// bridge's "share" handler.
class QRViewController : public HostController, public std::enable_shared_from_this<QRViewController> {
public:
    static constexpr const char* kAlbum = "Morvane二维码";

    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };
    // The picture as the screen shows it: the PNG read when the view loaded (so a later
    // rendering by someone else does not change what this screen shows or saves).
    struct ImageView {
        std::string png;            // empty when no code is shown
        std::filesystem::path file; // the file it was read from
        Rect frame;
        bool shown() const { return !png.empty(); }
    };
    // Save feedback as the front end draws it: a mark, a text, how long it stays.
    struct Feedback {
        std::string mark;
        std::string text;
        double seconds = 0;
    };

    QRViewController(std::string qrString, std::string shareSortString, bool isFromHandle = false,
                     std::shared_ptr<PhotoLibrary> library = nullptr);
    std::string screenName() const override { return "QRViewController"; }

    std::string qrString;
    std::string shareSortString;
    bool isFromHandle = false;
    ImageView qrImageView;
    int segmentedControl = 0;
    std::shared_ptr<PhotoLibrary> library;
    std::optional<Feedback> feedback; // the last save feedback shown
    int modules = 0;                  // modules per side of the rendered code, 0 when rendering failed

    // Posts the kind's statistics action and renders the code (once).
    void viewDidLoad();
    // Size selector: 0 the initial frame, 1 230/350 and 2 120/350 of its width, same centre.
    void segmentedControlChanged(int index);
    void saveImageToAlbum();
    void shareAction();
    void backAction();

    // The feedback of a save that ended with `error` (0: success).
    static Feedback saveFeedback(int error);
    // The statistics action of a kind key when the screen opens (0 for unknown kinds).
    static int actionForKind(const std::string& kind);
    // The statistics action of a share from this screen.
    static int shareActionForKind(const std::string& kind);
    // The share handler's query for a kind; an "&" inside a value is written "&amp;".
    static std::string shareQuery(const std::string& kind, const std::string& shareText, const std::string& qrString,
                                  const std::string& imagePath);

    // The picture's frame before any resizing.
    static constexpr Rect kInitialFrame{35, 30, 250, 250};

private:
    bool loaded_ = false;
    Rect initialFrame_ = kInitialFrame;
};

} // namespace morvane
