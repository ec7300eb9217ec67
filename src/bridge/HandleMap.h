#pragma once
#include "bridge/HandleAlert.h"

namespace morvane {

// "map": asks, then opens the map page for "latitude,longitude" outside.
class HandleMap : public HandleAlert {
public:
    std::string alertTitle() override { return "您是否要在地图上地位此位置"; }
    void handle() override;
    // The map page address for a "latitude,longitude" content.
    static std::string mapUrl(const std::string& content);
};

} // namespace morvane
