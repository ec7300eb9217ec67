#pragma once
#include "bridge/HandleAlert.h"

namespace morvane {

// "copy": asks, then puts the content on the pasteboard.
class HandleCopy : public HandleAlert {
public:
    std::string alertTitle() override { return "您是否要复制该文本"; }
    void handle() override;
};

} // namespace morvane
