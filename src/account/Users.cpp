#include "account/Users.h"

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
        if (loginUser(storedId, imei, account))
            *status_ = int(prefs.getInt(kUserStates, LoggedIn));
    }
    isMessageDownLoading = false;
}

bool Users::isValidUserId(const std::string& id) {
    return Regex::fullMatch("[0-9]{1,32}", id, false) ||
           Regex::fullMatch("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}", id, false);
}

std::optional<fs::path> Users::userFolder(const std::string& id) const {
    if (!isValidUserId(id))
        return std::nullopt;
    return confinedPath(env().paths().documents / "user", id);
}

bool Users::loginUser(const std::string& userId, const std::string& imei, const std::string& account) {
    auto folder = userFolder(userId);
    if (!folder)
        return false;
    FileManager::createFolder((env().paths().documents / "user").string());
    if (!FileManager::createFolder(folder->string()))
        return false;
    UserDB::close();
    *status_ = LoggedIn;
    accountNumber = account;
    userIMEI = imei;
    userID = userId;
    lastUserIMEI = imei;
    lastAccount = account;
    userInfo_.reset();
    userInfoLoaded_ = false;
    Preferences& prefs = env().preferences();
    prefs.set(kLastIMEI, imei);
    prefs.set(kLastAccount, account);
    prefs.set(kAccountNumber, account);
    prefs.set(kUserIMEI, imei);
    prefs.set(kUserID, userId);
    prefs.set(kUserStates, int(LoggedIn));
    prefs.synchronize();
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
    return it->dump();
}
} // namespace

bool Users::loginFromReply(const nlohmann::json& reply) {
    if (!reply.is_object())
        return false;
    std::string imei = textValue(reply, "imei");
    for (auto& c : imei)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!loginUser(textValue(reply, "id"), imei, textValue(reply, "accountNumber", "accountnumber")))
        return false;
    nlohmann::json profile = nlohmann::json::object();
    if (auto it = reply.find("userInfo"); it != reply.end() && it->is_object())
        profile = *it;
    else if (auto alt = reply.find("userinfo"); alt != reply.end() && alt->is_object())
        profile = *alt;
    if (auto nick = reply.find("nickname"); nick != reply.end())
        profile["nickname"] = *nick;
    setUserInfo(profile);
    setHeadPic(textValue(reply, "headpic"));
    return true;
}

void Users::logout() {
    accountNumber.clear();
    userIMEI.clear();
    userID.clear();
    userInfo_.reset();
    userInfoLoaded_ = false;
    Preferences& prefs = env().preferences();
    prefs.set(kUserID, "");
    prefs.set(kUserIMEI, "");
    prefs.set(kAccountNumber, "");
    prefs.set(kUserStates, int(LoggedOut));
    prefs.synchronize();
    UserDB::close();
    *status_ = LoggedOut;
}

void Users::setUserStatus(int status) {
    *status_ = status;
    env().preferences().set(kUserStates, status);
    env().preferences().synchronize();
}

std::optional<UserInformation> Users::getUserInfo() {
    if (accountNumber.empty())
        return std::nullopt;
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
    if (!UserDB::open())
        return;
    bool stored = UserInformation::getUserInfo() ? UserInformation::update(info) : UserInformation::insert(info);
    if (stored) {
        userInfo_ = UserInformation::getUserInfo();
        userInfoLoaded_ = true;
    }
}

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

namespace {
struct MessageExchangeHolder {
    Users::MessageExchange exchange;
};
} // namespace

void Users::setMessageExchange(MessageExchange exchange) {
    env().service<MessageExchangeHolder>().exchange = std::move(exchange);
}

void Users::getUserNewMessage() {
    const MessageExchange exchange = env().service<MessageExchangeHolder>().exchange;
    if (isMessageDownLoading || !exchange)
        return;
    isMessageDownLoading = true;
    // The account object lives as long as the environment that runs the exchange.
    exchange([this] { isMessageDownLoading = false; });
}

void Users::setHeadPic(const std::string& relativePath) {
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
    env().pool().submit([&http, request = std::move(request), folder = *folder, target] {
        HttpResponse response = http.sendSync(request);
        if (!response.ok() || response.body.empty())
            return;
        std::error_code ec;
        fs::create_directories(folder, ec);
        writeFileAtomic(target, response.body);
    });
}

} // namespace morvane
