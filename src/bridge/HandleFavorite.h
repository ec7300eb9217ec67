#pragma once
#include "bridge/HandleAct.h"

namespace morvane {

// "favorite": keeps a text of the result page among the favourites. The page's own text
// stores the page's record; another text is interpreted and stored as a record of its
// own kind under the page's code. A stored favourite is reported to the service. Only a
// result page can host it; the favourites store tells the user the outcome.
class HandleFavorite : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
};

} // namespace morvane
