#pragma once
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"

#include <nlohmann/json.hpp>

namespace morvane {

// The shop module as the rest of the client meets it: its resource list and built-in
// rule for the first-run install, and its bridge handlers and shop view for the pages.
class MorvaneShop {
public:
    // "MorvaneShop.bundle/res.plist" from the package (an empty map when unreadable).
    static nlohmann::json loadResPlist();
    static RegularContent createRegularContent();
    static InsteadRegular createInsteadRegular();
    // Registers "paycommit" and "promptBox" and shows shopping results in a shop view.
    static void addMoreAndAction();
};

} // namespace morvane
