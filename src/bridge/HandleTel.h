#pragma once
#include "bridge/HandleAlert.h"

namespace morvane {

// "tel": asks, then dials the content.
class HandleTel : public HandleAlert {
public:
    std::string alertTitle() override { return "您是否要拨打此电话"; }
    std::optional<std::string> alertMessage() override { return content; }
    void handle() override;
};

} // namespace morvane
