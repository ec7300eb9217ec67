#pragma once
#include "platform/Http.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The exchanges of the logged-in user's store with the service: history and favourites
// uploaded and pulled, the personal card uploaded and pulled, and the messages. Each
// exchange is one POST of a JSON object that wraps the account identity ("accountNumber",
// "imei") and one list. A merge runs in one transaction: an exchange that fails, or whose
// merge cannot be written, changes no row, and the next run does it again. A reply that
// is not the JSON the exchange expects is a failed exchange; items of a reply that are
// not well formed are left out and counted, never stored.
//
// Large lists: an upload goes in batches of at most kUploadBatchBytes, each one cleared
// once the service took it; a pull asks for pages (the request adds kPageSizeKey and
// kPageAfterKey; a service that has more answers with the header kNextPageHeader, whose
// value is the next request's kPageAfterKey). A service that does not page answers the
// first request with the whole list, and the pull ends there. Only the first page's
// request carries the local list.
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
    // failure of the request, of the reply or of the merge.
    std::string lastError;
    // Of the last pull, card pull or message exchange: the items the service sent (every
    // page), and how many of them were malformed and left out.
    std::optional<size_t> received;
    size_t malformed = 0;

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
    // or the merge could not be written (then nothing changed). Malformed items are left
    // out and counted into `malformed` when given.
    static bool mergeHistory(const std::string& reply, size_t* malformed = nullptr);
    static bool mergeFavour(const std::string& reply, size_t* malformed = nullptr);
    static bool mergeHistoryItems(const nlohmann::json& items, size_t* malformed = nullptr);
    static bool mergeFavourItems(const nlohmann::json& items, size_t* malformed = nullptr);
    // A card without a name (unless deleted) or with fields of the wrong types is malformed.
    static bool mergeNameCard(const std::string& reply, size_t* malformed = nullptr);
    static bool mergeMessages(const std::string& reply, size_t* malformed = nullptr);

    // Paths of the exchanges.
    static constexpr const char* kHistorySyn = "/loganal/user/history/syn.action";
    static constexpr const char* kHistoryGet = "/loganal/user/history/get.action";
    static constexpr const char* kFavourSyn = "/loganal/user/favour/syn.action";
    static constexpr const char* kFavourGet = "/loganal/user/favour/get.action";
    static constexpr const char* kCardUpdate = "/loganal/user/namecard/update.action";
    static constexpr const char* kCardGet = "/loganal/user/namecard/get.action";
    static constexpr const char* kMessageGet = "/loganal/user/message/get.action";
    static constexpr int kTimeoutMs = 60000;

    static constexpr size_t kUploadBatchBytes = 1024 * 1024;
    static constexpr int64_t kPullPageSize = 5000;
    static constexpr int kMaxPullPages = 10000;
    static constexpr const char* kPageSizeKey = "pageSize";
    static constexpr const char* kPageAfterKey = "pageAfter";
    static constexpr const char* kNextPageHeader = "X-Morvane-Next-Page";

private:
    using Success = std::function<void(const HttpResponse&)>;
    // The envelope: the identity and `list` under pullDataKey.
    nlohmann::json envelope(nlohmann::json list) const;
    void startSyncNameCard(bool pull, Success success);
    // Sends the body and hands a reply to `success`; a failure calls errBack.
    void send(std::string body, Success success);
    void upload(bool history);
    void uploadBatch(bool history, std::shared_ptr<const std::vector<std::pair<size_t, size_t>>> batches, size_t index);
    void pull(bool history);
    void pullPage(bool history, int64_t after, int page);
    void fail(const std::string& why);
    void complete(const std::string& reply);
};

} // namespace morvane
