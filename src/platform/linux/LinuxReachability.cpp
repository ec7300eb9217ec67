/*
 * Reports network reachability. A "network" setting of 0, 1 or 2 is returned directly as the
 * status. Otherwise the first up default route in /proc/net/route names the interface. A wwan or
 * ppp interface, or one whose uevent says DEVTYPE=wwan, counts as mobile broadband, and any other
 * counts as Wi-Fi.
 */
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Reachability.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace morvane {

namespace {

// The interface of the first default route in /proc/net/route, "" when there is none.
std::string defaultRouteInterface() {
    auto table = readFile("/proc/net/route");
    if (!table)
        return "";
    std::istringstream lines(*table);
    std::string line;
    std::getline(lines, line); // header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags;
        // Lines with fewer than four columns are skipped. Destination and flags are hexadecimal,
        // so a default route has destination 00000000.
        if (!(fields >> iface >> destination >> gateway >> flags))
            continue;
        // Flag 0x1 is RTF_UP.
        if (destination == "00000000" && (std::strtoul(flags.c_str(), nullptr, 16) & 0x1))
            return iface;
    }
    return "";
}

bool isMobileBroadband(const std::string& iface) {
    if (iface.rfind("wwan", 0) == 0 || iface.rfind("ppp", 0) == 0)
        return true;
    // A missing uevent file means the interface is not mobile.
    auto uevent = readFile(fs::path("/sys/class/net") / iface / "uevent");
    return uevent && uevent->find("DEVTYPE=wwan") != std::string::npos;
}

} // namespace

int Reachability::currentReachabilityStatus() {
    const std::string forced = env().settings().get("network");
    if (forced == "0" || forced == "1" || forced == "2")
        return forced[0] - '0';
    const std::string iface = defaultRouteInterface();
    if (iface.empty())
        return NotReachable;
    return isMobileBroadband(iface) ? ReachableViaWWAN : ReachableViaWiFi;
}

} // namespace morvane
