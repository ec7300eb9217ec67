#pragma once
#include "account/UserInformation.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane {

// The account state: who is logged in, mirrored in the preferences so that it survives
// restarts. Its status chooses the store behind the history, favourites, card and
// message facades (2 logged out: the shared store; any other: the per-user store).
class Users {
public:
    enum Status { LoggedIn = 0, Registered = 1, LoggedOut = 2 };

    // The start-up restore: a stored "UserID" logs that user in again.
    Users();
    static Users& shared();

    std::string accountNumber; // "" when logged out
    std::string userIMEI;      // the identity the service assigned at login
    std::string userID;        // names the per-user folder
    std::string lastUserIMEI;  // of the last login, kept after logout
    std::string lastAccount;
    bool isMessageDownLoading = false;

    // Logs the user in: creates documents/user/<id> and the user's database, stores the
    // account in the preferences, then switches the stores to that user and moves the
    // shared history and favourites there. The new state is written first and the switch
    // made last: false, with the previous login (or logout) whole, when the id is not a
    // plain decimal number or a UUID, or the folder, the database or the preferences
    // cannot be written (loginError() says which).
    bool loginUser(const std::string& userId, const std::string& imei, const std::string& account);
    // Why the last login or logout failed.
    const std::string& loginError() const { return loginError_; }
    // False, and still logged in, when the logout cannot be stored. Tells the service to
    // end the identity (kLogoutPath), without waiting for it.
    bool logout();
    // The local login of a service reply (the page command "login"): "id", "imei" (upper
    // case), "accountNumber" (else "accountnumber") log the user in; the map under
    // "userInfo" (else "userinfo"), with a top-level "nickname" put into it, becomes the
    // profile (written into the user's store before the switch); "headpic" is downloaded.
    // False when the reply is not an object or the login is refused.
    bool loginFromReply(const nlohmann::json& reply);
    // Registration awaiting its account number (1), or the poll's login (0).
    void setUserStatus(int status);

    bool isLogin() const { return *status_ == LoggedIn; }
    int userAccountStatus() const { return *status_; }
    std::string userAccount() const { return accountNumber; }
    std::string userNickName();

    // Nothing without an account number; else the profile, read on first use.
    std::optional<UserInformation> getUserInfo();
    // Stores a profile from a map (update when a row exists, else insert).
    void setUserInfo(const nlohmann::json& map);

    // documents/user/<id>/<id>.png when an account number is set and the file exists.
    std::optional<std::filesystem::path> headPic() const;
    // Where the head picture of the logged-in (or registered) user is kept, whether or
    // not it exists; nothing without a user.
    std::optional<std::filesystem::path> headPicPath() const;
    // Downloads service base + "/loganal/" + path in the background into the head
    // picture file; a failed download leaves the previous file.
    void setHeadPic(const std::string& relativePath);

    // The message exchange with the service (the sync's message operation). It calls
    // `done` exactly once, when it completed or failed, on the run loop.
    using MessageExchange = std::function<void(std::function<void()> done)>;
    // The sync registers its exchange here; without one getUserNewMessage does nothing.
    static void setMessageExchange(MessageExchange exchange);
    // Fetches new messages unless an exchange is already running (isMessageDownLoading):
    // two triggers in quick succession run one exchange.
    void getUserNewMessage();

    // A user id that may name a folder: decimal digits, or a UUID (8-4-4-4-12 hex).
    static bool isValidUserId(const std::string& id);

    static constexpr const char* kUserID = "UserID";
    static constexpr const char* kAccountNumber = "AccountNumber";
    static constexpr const char* kUserIMEI = "UserIMEI";
    static constexpr const char* kUserStates = "UserStates";
    static constexpr const char* kLastIMEI = "uLastIMEI";
    static constexpr const char* kLastAccount = "uLastAccount";
    static constexpr const char* kPassword = "password";
    static constexpr const char* kDefaultNickName = "UserDefaultNickName";
    static constexpr const char* kLogoutPath = "/loganal/user/logout.action";

private:
    std::optional<std::filesystem::path> userFolder(const std::string& id) const;
    bool login(const std::string& userId, const std::string& imei, const std::string& account,
               const UserInformation* profile);
    bool refuse(const std::string& why);
    std::string loginError_;
    // The status lives in a cell the store facades read through a weak reference, so
    // they never reach a destroyed account object.
    std::shared_ptr<int> status_ = std::make_shared<int>(LoggedOut);
    std::optional<UserInformation> userInfo_;
    bool userInfoLoaded_ = false;
};

} // namespace morvane
