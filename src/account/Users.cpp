/*
 * Keeps the logged-in account in memory, in the preferences and in the per-user folder and
 * database, along with a status that DbManager is given through a weak handle. login runs at start
 * from the stored preferences and later from a login reply. It does every step that can fail
 * before it changes the identity fields. logout writes the preferences before it clears memory.
 * Around these sit the cached profile, the head picture download and the guarded message exchange.
 */
#include "account/Users.h"

#include "account/AccountRequest.h"
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Regex.h"
#include "store/CollectionDB.h"
#include "store/DB.h"
#include "store/DbManager.h"
#include "store/FileManager.h"
#include "store/HistoryDB.h"

#include <cctype>

namespace fs = std::filesystem;

namespace morvane {

Users& Users::shared() {
    return env().service<Users>();
}

Users::Users() {
    // The source holds status_ only weakly; once this object is gone it reports no status.
    DbManager::setAccountStatusSource([cell = std::weak_ptr<int>(status_)]() -> std::optional<int> {
        if (auto status = cell.lock())
            return *status;
        return std::nullopt;
    });
    Preferences& prefs = env().preferences();
    FileManager::createFolder((env().paths().documents / "user").string());
    *status_ = LoggedOut;
    lastUserIMEI = prefs.getString(kLastIMEI);
    lastAccount = prefs.getString(kLastAccount);
    const std::string storedId = prefs.getString(kUserID);
    if (!storedId.empty()) {
        const std::string account = prefs.getString(kAccountNumber);
        const std::string imei = prefs.getString(kUserIMEI);
        // A registration still waiting for its account number stays waiting: the login
        // records 0, so the stored state is read before it and written back after.
        const int64_t stored = prefs.getInt(kUserStates, LoggedIn);
        if (loginUser(storedId, imei, account) && stored == Registered)
            setUserStatus(Registered);
    }
    isMessageDownLoading = false;
}

bool Users::isValidUserId(const std::string& id) {
    // Only 1 to 32 decimal digits, or the 8-4-4-4-12 hexadecimal form, pass, so an id used as a
    // folder name holds no separators or dots.
    return Regex::fullMatch("[0-9]{1,32}", id, false) ||
           Regex::fullMatch("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}", id, false);
}

std::optional<fs::path> Users::userFolder(const std::string& id) const {
    if (!isValidUserId(id))
        return std::nullopt;
    return confinedPath(env().paths().documents / "user", id);
}

bool Users::loginUser(const std::string& userId, const std::string& imei, const std::string& account) {
    return login(userId, imei, account, nullptr);
}

bool Users::refuse(const std::string& why) {
    loginError_ = why;
    return false;
}

bool Users::login(const std::string& userId, const std::string& imei, const std::string& account,
                  const UserInformation* profile) {
    loginError_.clear();
    // A failing step stores its reason through refuse and returns before any identity field
    // changes, so the previous user stays current.
    auto folder = userFolder(userId);
    if (!folder)
        return refuse("the user id must be a decimal number or a UUID");
    FileManager::createFolder((env().paths().documents / "user").string());
    if (!FileManager::createFolder(folder->string()))
        return refuse("the user folder " + folder->string() + " cannot be created");
    // The new state first: the user's database, with the profile of the reply.
    if (auto db = UserDB::openFor(userId); !db) {
        return refuse("the user's database cannot be made in " + folder->string());
    } else if (profile) {
        // An existing row is updated, else one is inserted, which keeps the table at one row.
        const bool stored = UserInformation::getUserInfo(db.get()) ? UserInformation::update(*profile, db.get())
                                                                   : UserInformation::insert(*profile, db.get());
        if (!stored)
            return refuse("the profile cannot be written: " + db->lastError());
    }
    // Then the account in the preferences, all keys in one write (none at a restart, where
    // they are already stored): only once that is on disk does the client switch.
    const nlohmann::json values = {{kLastIMEI, imei}, {kLastAccount, account}, {kAccountNumber, account},
                                   {kUserIMEI, imei}, {kUserID, userId},       {kUserStates, int(LoggedIn)}};
    Preferences& prefs = env().preferences();
    bool stored = true;
    // Each key is compared with what is stored; only when one differs are all six written
    // together.
    for (const auto& [key, value] : values.items())
        stored = stored && prefs.get(key) == value;
    if (!stored && !prefs.setAllOrNone(values))
        return refuse("the preferences cannot be written to " + prefs.file().string());

    UserDB::close();
    *status_ = LoggedIn;
    accountNumber = account;
    userIMEI = imei;
    userID = userId;
    lastUserIMEI = imei;
    lastAccount = account;
    // Resetting the cache makes the next getUserInfo read the new user's row.
    userInfo_.reset();
    userInfoLoaded_ = false;
    // Each row leaves the shared store only once its copy is committed in the user's.
    HistoryDB::moveHistoryDBToUserDB();
    CollectionDB::moveCollectionDBToUserDB();
    return true;
}

namespace {
std::string textValue(const nlohmann::json& obj, const char* key, const char* alt = nullptr) {
    auto it = obj.find(key);
    if (it == obj.end() && alt)
        it = obj.find(alt);
    if (it == obj.end() || it->is_null())
        return "";
    if (it->is_string())
        return it->get<std::string>();
    // Other values keep their JSON text, so an id of 42 becomes "42" and passes isValidUserId.
    return it->dump();
}
} // namespace

bool Users::loginFromReply(const nlohmann::json& reply) {
    if (!reply.is_object())
        return false;
    // The identity is upper-cased before it is stored, so "ab12" becomes "AB12".
    std::string imei = textValue(reply, "imei");
    for (auto& c : imei)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    nlohmann::json map = nlohmann::json::object();
    // The profile comes from "userInfo", else from "userinfo"; a top-level "nickname" overrides
    // the one inside it.
    if (auto it = reply.find("userInfo"); it != reply.end() && it->is_object())
        map = *it;
    else if (auto alt = reply.find("userinfo"); alt != reply.end() && alt->is_object())
        map = *alt;
    if (auto nick = reply.find("nickname"); nick != reply.end())
        map["nickname"] = *nick;
    const UserInformation profile = UserInformation::fromMap(map);
    if (!login(textValue(reply, "id"), imei, textValue(reply, "accountNumber", "accountnumber"), &profile))
        return false;
    // The head picture is fetched only after the login succeeded, because its folder depends on
    // the new userID.
    setHeadPic(textValue(reply, "headpic"));
    return true;
}

bool Users::logout() {
    // Stored first; a logout that cannot be written leaves the user logged in.
    if (!env().preferences().setAllOrNone(
            {{kUserID, ""}, {kUserIMEI, ""}, {kAccountNumber, ""}, {kUserStates, int(LoggedOut)}}))
        return refuse("the preferences cannot be written to " + env().preferences().file().string());
    // The service ends the identity too, so that it opens nothing once this client let it
    // go; a service that does not know the path answers 404, and nothing depends on it.
    if (!accountNumber.empty() && !userIMEI.empty())
        AccountRequest::send(AccountRequest::form(kLogoutPath, {{"accountNumber", accountNumber}, {"imei", userIMEI}}),
                             [](HttpResponse) {});
    // The identity is cleared only after the logout request has been built from it.
    accountNumber.clear();
    userIMEI.clear();
    userID.clear();
    userInfo_.reset();
    userInfoLoaded_ = false;
    UserDB::close();
    *status_ = LoggedOut;
    return true;
}

void Users::setUserStatus(int status) {
    *status_ = status;
    env().preferences().set(kUserStates, status);
    env().preferences().synchronize();
}

std::optional<UserInformation> Users::getUserInfo() {
    if (accountNumber.empty())
        return std::nullopt;
    // The flag tells a profile not yet read apart from one read from an empty table, so an empty
    // table is queried only once.
    if (!userInfoLoaded_) {
        userInfo_ = UserInformation::getUserInfo();
        userInfoLoaded_ = true;
    }
    return userInfo_;
}

std::string Users::userNickName() {
    auto info = getUserInfo();
    return info ? info->nickName : "";
}

void Users::setUserInfo(const nlohmann::json& map) {
    UserInformation info = UserInformation::fromMap(map);
    // Without a per-user database nothing is written and the cache stays as it was.
    if (!UserDB::open())
        return;
    bool stored = UserInformation::getUserInfo() ? UserInformation::update(info) : UserInformation::insert(info);
    // The cache follows only a successful write; a failed one keeps the old profile.
    if (stored) {
        userInfo_ = UserInformation::getUserInfo();
        userInfoLoaded_ = true;
    }
}

// Gives the picture only to a logged-in user and only when the file exists; headPicPath gives the
// same path without either check.
std::optional<fs::path> Users::headPic() const {
    if (accountNumber.empty())
        return std::nullopt;
    auto folder = userFolder(userID);
    if (!folder)
        return std::nullopt;
    fs::path file = *folder / (userID + ".png");
    std::error_code ec;
    return fs::exists(file, ec) ? std::optional<fs::path>(file) : std::nullopt;
}

std::optional<fs::path> Users::headPicPath() const {
    auto folder = userFolder(userID);
    if (!folder)
        return std::nullopt;
    return *folder / (userID + ".png");
}

namespace {
struct MessageExchangeHolder {
    Users::MessageExchange exchange;
};
} // namespace

void Users::setMessageExchange(MessageExchange exchange) {
    // The exchange is kept as a service of the environment, so each environment has its own.
    env().service<MessageExchangeHolder>().exchange = std::move(exchange);
}

void Users::getUserNewMessage() {
    const MessageExchange exchange = env().service<MessageExchangeHolder>().exchange;
    // A call while an exchange runs, or with none set, does nothing; the flag clears only when the
    // exchange calls the function it was given.
    if (isMessageDownLoading || !exchange)
        return;
    isMessageDownLoading = true;
    // The account object lives as long as the environment that runs the exchange.
    exchange([this] { isMessageDownLoading = false; });
}

void Users::setHeadPic(const std::string& relativePath) {
    // An empty path fetches nothing and keeps any picture already stored.
    if (relativePath.empty())
        return;
    auto folder = userFolder(userID);
    if (!folder)
        return;
    HttpRequest request;
    request.url = env().settings().serviceBase() + "/loganal/" + relativePath;
    request.timeoutMs = 30000;
    fs::path target = *folder / (userID + ".png");
    Http& http = env().http();
    // The download runs on the pool. folder and target are copied now, so a later switch of user
    // does not change where this file lands.
    env().pool().submit([&http, request = std::move(request), folder = *folder, target] {
        HttpResponse response = http.sendSync(request);
        // A failed request or an empty body leaves any earlier picture in place; otherwise the
        // body replaces the file through writeFileAtomic.
        if (!response.ok() || response.body.empty())
            return;
        std::error_code ec;
        fs::create_directories(folder, ec);
        writeFileAtomic(target, response.body);
    });
}

} // namespace morvane
