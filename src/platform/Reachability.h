#pragma once

namespace morvane {

// The current network status the result pages and the network watcher read:
// 0 none, 1 mobile data, 2 Wi-Fi.
//
// On Linux the status comes from the default route: no default route is 0; a default
// route through a mobile-broadband interface (wwan*, ppp*, or one with a WWAN device
// type) is 1; any other interface, wireless or wired, is 2, since a fixed connection is
// as free to use as Wi-Fi. The setting "network" ("0", "1" or "2", also
// MORVANEQR_NETWORK) overrides the probe, which tests and scripts use.
class Reachability {
public:
    enum NetworkStatus { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

    static int currentReachabilityStatus();
};

} // namespace morvane
