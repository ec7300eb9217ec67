#pragma once
#include <string>

namespace morvane {

// The client identity sent with requests.
class MorvaneQRAPP {
public:
    static std::string guid();
    static std::string resolution();    // "WxH" from the settings, "0x0" when none
    static std::string appVersion();    // "2.16.2"
    static std::string platform();      // the machine's model
    static std::string systemName();    // the running system's name
    static std::string systemVersion(); // the running system's version
    static std::string channel();       // "appstore_2.0"

private:
    static std::string readPlatform();
};

} // namespace morvane
