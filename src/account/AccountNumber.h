#pragma once
#include <functional>
#include <optional>
#include <string>

namespace morvane {

// The wait of a new registration for its account number: every 5 seconds, while the
// user is registered but the number is not known, the service is asked whether the
// registration's short message arrived; its number then completes the login, and the
// client logs in with the registered password to get the identity its exchanges send.
class AccountNumber {
public:
    static constexpr int kIntervalMs = 5000;
    static constexpr const char* kPath = "/loganal/user/existUser.action";

    // Starts the poll on the run loop unless one is running or nothing is pending.
    static void getAccountNumber();
    // Ends a running poll (a command-line run that asks once instead, with `account poll`).
    static void stop();
    // One question to the service now; `done` gets the account number when it was found.
    static void checkOnce(std::function<void(std::optional<std::string>)> done);
    // Whether a registration awaits its number: an identity is stored and no number.
    static bool pending();
};

} // namespace morvane
