#pragma once
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane {

// The shop module's part of the first-run install: its resource list
// "MorvaneShop.bundle/res.plist" and its one rule and replacement.
class ShopResources {
public:
    static constexpr const char* kBundle = "MorvaneShop.bundle";

    // The list from the package (an empty map when it cannot be read).
    static nlohmann::json loadResPlist();
    // The entries "Item 0", "Item 1", ... in number order, up to the first gap.
    static std::vector<nlohmann::json> entries(const nlohmann::json& resList);
    static RegularContent createRegularContent();
    static InsteadRegular createInsteadRegular();
};

} // namespace morvane
