#pragma once
#include "ScanComponent/ResultPageOpener.h"
#include "platform/Ui.h"

#include <string>

namespace morvane {

// Typing a barcode number by hand: the number goes to the result page as a barcode.
class InputViewController : public Screen {
public:
    std::string screenName() const override { return "InputViewController"; }

    std::string inputTextField;
    std::string inputLabel = "已输入0位";
    bool inputButtonWhite = false; // the search button's title: white with text, light grey without
    std::string inputText;
    ResultPageOpener openResultPage;

    // The per-keystroke check for replacing `length` characters at character `location`
    // by `replacement`: applies and returns true when the edit is accepted.
    bool shouldChangeCharacters(size_t location, size_t length, const std::string& replacement);
    void btnTitleColor();
    void searchClick();
    void backClick();

    // With this many bytes or more an edit is refused (unless it replaces one character).
    static constexpr int kLimit = 15;
    static constexpr int kMinimumLength = 8;
};

} // namespace morvane
