#pragma once
#include "platform/Ui.h"

#include <functional>
#include <optional>
#include <string>

namespace morvane {

// The help screen of a scan mode: one local page, or none.
class HelpViewController : public Screen {
public:
    explicit HelpViewController(std::string page) : page(std::move(page)) {}
    std::string screenName() const override { return "HelpViewController"; }
    const std::string page; // a file:// address into the cache in use, "" for none

    // The help page of a scan mode in the cache in use: H-code (1) and image recognition
    // (2) have one, other modes none.
    static std::optional<std::string> pageFor(int mode);

    // Told when the user closes the screen, instead of the front end closing it itself.
    std::function<void(bool animated)> dismissMe;
    // The user closes it: true when the delegate took it.
    bool close() {
        if (!dismissMe)
            return false;
        auto told = dismissMe; // the delegate may drop this screen
        told(true);
        return true;
    }
};

} // namespace morvane
