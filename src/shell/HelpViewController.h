#pragma once
#include "platform/Ui.h"

#include <string>

namespace morvane {

// The help screen of a scan mode: one local page.
class HelpViewController : public Screen {
public:
    explicit HelpViewController(std::string page) : page(std::move(page)) {}
    std::string screenName() const override { return "HelpViewController"; }
    const std::string page; // a file:// address into the cache in use
};

} // namespace morvane
