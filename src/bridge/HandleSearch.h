#pragma once
#include "bridge/HandleAct.h"

#include <vector>

namespace morvane {

// "search": "name|code|type_en|type_ch" offers a menu of searches on Baidu, Google and
// Taobao; the chosen one opens in the general web page screen.
class HandleSearch : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;

    std::string name, code, type_en, type_ch;

    struct Entry {
        std::string title;
        std::string address;
    };
    // The menu entries for the current fields, without the cancel entry.
    std::vector<Entry> entries() const;
    static std::string baiduBase();
    static std::string googleBase();
    static std::string taobaoBase();
};

} // namespace morvane
