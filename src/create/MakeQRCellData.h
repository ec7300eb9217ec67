#pragma once
#include <string>

namespace morvane {

// One row of the kind list: its title and the name of its icon picture.
struct MakeQRCellData {
    std::string cellTitleSting;
    std::string cellImageData; // "right_<kind>.png", or "right_<kind>_dv.png" when editing
};

} // namespace morvane
