#pragma once

namespace morvane {

// "检查更新" of the More screen: asks the service whether a newer client exists, with
// "查找新版本..." shown meanwhile, and offers it ("更新" opens its address outside) or
// says the version is current; a transport failure is reported as such.
class UpdateApp {
public:
    static void check();
};

} // namespace morvane
