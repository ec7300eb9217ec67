#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane {

// The exchanges of the logged-in user's store with the service: history and favourites
// uploaded and pulled, the personal card uploaded and pulled, and the messages. Each
// exchange is one POST of a JSON object that wraps the account identity ("accountNumber",
// "imei") and one list. A merge runs in one transaction: an exchange that fails, or whose
// merge cannot be written, changes no row, and the next run does it again.
//
// Make it with std::make_shared (a request in flight keeps it alive); it may run several
// exchanges one after another.
class Sync : public std::enable_shared_from_this<Sync> {
public:
    std::string url;
    nlohmann::json pullData;
    std::string pullDataKey;
    // Called when an exchange cannot run (not logged in, nothing to upload) or fails.
    std::function<void()> errBack;
    // Called with the reply text when an exchange has completed.
    std::function<void(const std::string& reply)> callBack;

    // Why the last exchange called errBack: "not logged in", "nothing to upload", or the
    // failure of the request or of the merge.
    std::string lastError;

    // True when the user is logged in; otherwise calls errBack and returns false.
    bool isSync();

    void syncHistory();
    void syncFavour();
    void pullHistory();
    void pullFavour();
    void syncMessage();
    void syncNameCard();
    void pullNameCard();

    // Whether an English kind name is one of the barcode kinds (the one-dimensional rules
    // the client loaded); the client's front end supplies them.
    static bool onedcode(const std::string& typeEn);
    static void setOneDCodeKinds(std::function<std::vector<std::string>()> kinds);
    static bool hasOneDCodeKinds();

    // The card fields sent for the stored card (every row merged, the last row wins).
    static nlohmann::json nameCardFields();

    // The merges, by themselves: false when the reply was not what the exchange expects
    // or the merge could not be written (then nothing changed).
    static bool mergeHistory(const std::string& reply);
    static bool mergeFavour(const std::string& reply);
    static bool mergeHistoryItems(const nlohmann::json& items);
    static bool mergeFavourItems(const nlohmann::json& items);
    static bool mergeNameCard(const std::string& reply);
    static bool mergeMessages(const std::string& reply);

    // Paths of the exchanges.
    static constexpr const char* kHistorySyn = "/loganal/user/history/syn.action";
    static constexpr const char* kHistoryGet = "/loganal/user/history/get.action";
    static constexpr const char* kFavourSyn = "/loganal/user/favour/syn.action";
    static constexpr const char* kFavourGet = "/loganal/user/favour/get.action";
    static constexpr const char* kCardUpdate = "/loganal/user/namecard/update.action";
    static constexpr const char* kCardGet = "/loganal/user/namecard/get.action";
    static constexpr const char* kMessageGet = "/loganal/user/message/get.action";
    static constexpr int kTimeoutMs = 60000;

private:
    // Sends the envelope (identity + pullData under pullDataKey) and hands a reply to
    // `success`; a failure calls errBack.
    void startSync(std::function<void(const std::string&)> success);
    void startSyncNameCard(bool pull, std::function<void(const std::string&)> success);
    void send(std::string body, std::function<void(const std::string&)> success);
    void upload(bool history);
    void pull(bool history);
    void fail(const std::string& why);
    void complete(const std::string& reply);
};

} // namespace morvane
