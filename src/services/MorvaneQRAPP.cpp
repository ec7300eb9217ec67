#include "services/MorvaneQRAPP.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "services/ClientVersion.h"
#include "services/GUIDCreat.h"

#include <sys/utsname.h>

namespace morvane {

std::string MorvaneQRAPP::guid() {
    return GUIDCreat::guid();
}

std::string MorvaneQRAPP::resolution() {
    std::string r = env().settings().get("resolution");
    return Regex::fullMatch("\\d+x\\d+", r) ? r : "0x0";
}

std::string MorvaneQRAPP::appVersion() {
    return kAppVersion;
}
std::string MorvaneQRAPP::channel() {
    return kChannel;
}

// The machine and the running system do not change while the client runs, so they are
// read once per process.
std::string MorvaneQRAPP::platform() {
    static const std::string model = [] { return readPlatform(); }();
    return model;
}

std::string MorvaneQRAPP::systemName() {
    static const std::string name = [] {
        utsname u{};
        return uname(&u) == 0 ? std::string(u.sysname) : std::string("Linux");
    }();
    return name;
}

std::string MorvaneQRAPP::systemVersion() {
    static const std::string version = [] {
        utsname u{};
        return uname(&u) == 0 ? std::string(u.release) : std::string();
    }();
    return version;
}

std::string MorvaneQRAPP::readPlatform() {
    // The DMI product name when the firmware tells it, else the kernel's machine name.
    if (auto name = readFile("/sys/class/dmi/id/product_name")) {
        std::string n = text::trimWhitespace(*name);
        if (!n.empty())
            return n;
    }
    utsname u{};
    return uname(&u) == 0 ? std::string(u.machine) : std::string("unknown");
}

} // namespace morvane
