/*
 * Exchanges the user's scan history, favourites, messages and name card with the service, and
 * merges the replies into the per-user store. Each public entry starts with isSync, which clears
 * the counters and refuses when no user is logged in. It then sets `url`, `pullDataKey` and
 * `pullData`, and `send` posts the JSON with a reply handler that holds a shared pointer to this
 * object, which keeps it alive until the exchange ends. Uploads go in byte-bounded batches, each
 * cleared locally once accepted; pulls go in pages chained by a reply header. An exchange ends by
 * calling either `complete` with the reply text or `fail` with `lastError` set.
 */
#include "account/Sync.h"

#include "account/AccountRequest.h"
#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/JsonText.h"
#include "platform/Uuid.h"
#include "store/DB.h"
#include "store/UserCard.h"
#include "store/UserCollection.h"
#include "store/UserHistroy.h"
#include "store/UserMessage.h"

#include <unordered_map>

namespace morvane {

namespace {

// Holds the provider of one-dimensional code kinds as an environment service; onedcode asks it for
// the list on every call.
struct OneDCodeKinds {
    std::function<std::vector<std::string>()> kinds;
};

// Accepts an integer, or a string that is wholly a decimal number: "-1" gives -1, while "1a", ""
// and 1.5 give nothing.
std::optional<int> intOf(const nlohmann::json& item, const char* key) {
    auto it = item.find(key);
    if (it == item.end())
        return std::nullopt;
    if (it->is_number_integer())
        return int(it->get<int64_t>());
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        char* end = nullptr;
        // strtol skips leading whitespace, so " 5" also gives 5; the end check rejects any
        // trailing text.
        const long v = std::strtol(s.c_str(), &end, 10);
        if (!s.empty() && end && *end == '\0')
            return int(v);
    }
    return std::nullopt;
}

std::string storeFailure() {
    // The database is opened again only to read its last error for the message.
    auto db = UserDB::open();
    return "the reply cannot be stored" + (db ? ": " + db->lastError() : std::string(": no user database"));
}

// Runs `body` in one transaction of the user's database; false (nothing written) when
// the store cannot be opened or any write fails.
bool inUserTransaction(const std::function<bool()>& body) {
    auto db = UserDB::open();
    return db && db->transaction(body);
}

// Rows due for upload that have no UUID (rows brought over from the shared store at
// login carry none) get one first, so that the service can tell them apart.
bool giveMissingUuids(const ScanTable& table) {
    // Returns false when the store cannot be opened or an update fails; with no rows lacking a
    // UUID, it returns true at once.
    auto db = table.db();
    if (!db)
        return false;
    const std::string column = table.uuidColumn();
    // The table and column names are joined into the text, and only values are bound.
    auto rows = db->query("SELECT id FROM " + table.name() + " WHERE isNeedSync=1 AND (" + column + " IS NULL OR " +
                          column + "='')");
    if (rows.empty())
        return true;
    return db->transaction([&] {
        // Each row gets its own fresh UUID, all inside one transaction.
        for (const Row& row : rows)
            if (!db->exec("UPDATE " + table.name() + " SET " + column + "=? WHERE id=?",
                          {randomUuid(), row.integer("id")}))
                return false;
        return true;
    });
}

// The flags of the uploaded items are cleared, by UUID, unless the row changed again
// while the upload was on its way (its status differs from the one sent). One statement
// takes the whole list, bound as one JSON array of [uuid, status] pairs.
bool clearUploaded(const ScanTable& table, const nlohmann::json& beans, const std::string& prefix) {
    auto db = table.db();
    if (!db)
        return false;
    // With the prefix "history", the keys are "historyUUID" and "historyStatus".
    const std::string uuidKey = prefix + "UUID", statusKey = prefix + "Status";
    nlohmann::json sent = nlohmann::json::array();
    for (const auto& bean : beans) {
        const std::string uuid = jsonTextOf(bean, uuidKey.c_str());
        const auto status = intOf(bean, statusKey.c_str());
        // A bean without a UUID or an integer-like status is not listed, so its row stays flagged
        // for the next upload.
        if (!uuid.empty() && status)
            sent.push_back({uuid, *status});
    }
    if (sent.empty())
        return true;
    // The pair is matched against (uuid, isdel). For example, a sent ["a",0] clears row "a" while
    // its isdel is still 0, but not after it was deleted meanwhile (isdel -1).
    return db->exec(
        "UPDATE " + table.name() + " SET isNeedSync=0 WHERE isNeedSync=1 AND (" + table.uuidColumn() +
            ", isdel) IN (SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]') FROM json_each(?))",
        {sent.dump()});
}

// Whether the text fields of an item are text (or absent, or null).
bool textFields(const nlohmann::json& item, std::initializer_list<std::string> keys) {
    // Stops at the first key whose value is neither text nor null.
    for (const auto& key : keys)
        if (auto it = item.find(key); it != item.end() && !it->is_null() && !it->is_string())
            return false;
    return true;
}

// A history or favourite item of the service as the per-user record; nothing when it is
// malformed: not an object, no UUID or no content as text, a status other than 1, 0 or
// -1, or a text field of another type.
template <class Record>
std::optional<Record> itemRecord(const nlohmann::json& item, const std::string& prefix,
                                 std::optional<std::string> Record::*uuid) {
    if (!item.is_object())
        return std::nullopt;
    const std::string uuidKey = prefix + "UUID", contentKey = prefix + "Content";
    auto id = item.find(uuidKey);
    auto content = item.find(contentKey);
    const auto status = intOf(item, (prefix + "Status").c_str());
    if (id == item.end() || !id->is_string() || id->get<std::string>().empty() || content == item.end() ||
        !content->is_string() || content->get<std::string>().empty() || !status ||
        (*status != 1 && *status != 0 && *status != -1) ||
        !textFields(item, {prefix + "Type_en", prefix + "Type_ch", prefix + "Time", "primaryField", "secondaryField"}))
        return std::nullopt;
    Record r;
    r.*uuid = id->get<std::string>();
    // The service's status becomes `isdel` directly, which is the value clearUploaded later
    // compares.
    r.isdel = *status;
    r.isNeedSync = 0;
    r.scanCode = content->get<std::string>();
    r.scanType = jsonTextOf(item, (prefix + "Type_en").c_str());
    r.scanType_ch = jsonTextOf(item, (prefix + "Type_ch").c_str());
    const std::string time = jsonTextOf(item, (prefix + "Time").c_str());
    r.scanTime = time;
    // scanDate is the time up to the first space: "d t" gives "d", and a time with no space is
    // kept whole.
    r.scanDate = time.substr(0, time.find(' '));
    std::string summary = jsonTextOf(item, "primaryField");
    // "X" with secondary "Y" gives the summary "X,Y"; an empty secondary leaves "X".
    if (const std::string second = jsonTextOf(item, "secondaryField"); !second.empty())
        summary += "," + second;
    r.summary = summary;
    // The code type follows the English type name: a name in the one-dimensional list gives
    // "onedcode", and any other name, or no list at all, gives "qrcode".
    r.codeType = Sync::onedcode(*r.scanType) ? "onedcode" : "qrcode";
    return r;
}

// The pull merge of one list: items the client knows are updated (status and time),
// others inserted; an item whose row still waits for upload keeps the local change,
// which the next upload carries to the service. The local rows the reply names are read
// once, and a row that already holds the service's status and time is not written again.
template <class Record, class Store>
bool mergeList(const nlohmann::json& items, const std::string& prefix, std::optional<std::string> Record::*uuid,
               bool (*insert)(const Record&), bool (*update)(const Record&), size_t* malformed) {
    // A reply that is not a list, such as a failed parse, gives false, which callers report as a
    // store failure.
    if (!items.is_array())
        return false;
    const ScanTable& table = Store::table();
    auto db = table.db();
    if (!db)
        return false;
    struct Local {
        bool pending;
        int64_t isdel;
        std::string scanTime;
    };
    size_t skipped = 0;
    const bool merged = db->transaction([&] {
        // `skipped` is reset at the start of the body and added to `*malformed` only after the
        // transaction succeeds, so a failed merge counts nothing.
        skipped = 0;
        // Only the rows this reply names are read: a pull in pages reads each row once.
        nlohmann::json named = nlohmann::json::array();
        // Items that are not objects or lack a text UUID are not named here; the loop below skips
        // them as malformed.
        for (const auto& item : items)
            if (auto id = item.is_object() ? item.find(prefix + "UUID") : item.end();
                id != item.end() && id->is_string())
                named.push_back(*id);
        std::unordered_map<std::string, Local> locals;
        for (const Row& row :
             db->query("SELECT " + table.uuidColumn() + " AS uuid, isNeedSync, isdel, scanTime FROM " + table.name() +
                           " WHERE " + table.uuidColumn() + " IN (SELECT value FROM json_each(?))",
                       {named.dump()}))
            locals[row.text("uuid")] = {row.integer("isNeedSync") == 1, row.integer("isdel"), row.text("scanTime")};
        for (const auto& item : items) {
            auto record = itemRecord<Record>(item, prefix, uuid);
            if (!record) {
                ++skipped;
                continue;
            }
            const std::string id = *((*record).*uuid);
            auto local = locals.find(id);
            if (local == locals.end()) {
                if (!insert(*record))
                    return false;
                // Recording the inserted item means a repeat of the same UUID later in the reply
                // becomes an update or nothing, never a second insert.
                locals[id] = {false, record->isdel, record->scanTime.value_or("")};
                continue;
            }
            // For example, a local row with isdel 0 and time "t" is left alone for an item with
            // status 0 and time "t", but is updated for status -1; a pending row is never
            // overwritten.
            if (local->second.pending ||
                (local->second.isdel == record->isdel && local->second.scanTime == record->scanTime.value_or("")))
                continue;
            if (!update(*record))
                return false;
            local->second = {false, record->isdel, record->scanTime.value_or("")};
        }
        return true;
    });
    // Malformed items are counted only on success and added to the caller's running total.
    if (merged && malformed)
        *malformed += skipped;
    return merged;
}

// Why a reply is not the JSON an exchange expects.
std::string unexpected(const std::string& exchange, const char* expected) {
    return "the reply to the " + exchange + " is not " + expected;
}

// A reply header by its name, in any case.
std::optional<std::string> header(const HttpResponse& response, const std::string& name) {
    // Names match ignoring ASCII case, so "next-page" finds "Next-Page".
    for (const auto& [key, value] : response.headers)
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return value;
    return std::nullopt;
}

// The index ranges of `list` that each fit in `budget` bytes of JSON (an item larger than
// that goes alone).
std::vector<std::pair<size_t, size_t>> batchesOf(const nlohmann::json& list, size_t budget) {
    std::vector<std::pair<size_t, size_t>> out;
    size_t begin = 0, bytes = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // The +1 counts the comma between items. With a budget of 10 and sizes 4, 4, 4, the ranges
        // are [0,2) and [2,3), because 8+4 exceeds 10.
        const size_t size = list[i].dump().size() + 1;
        // The `i > begin` test puts an oversized item first in its own range, and the next item
        // starts a new one; an empty list gives no ranges.
        if (i > begin && bytes + size > budget) {
            out.emplace_back(begin, i);
            begin = i;
            bytes = 0;
        }
        bytes += size;
    }
    if (begin < list.size())
        out.emplace_back(begin, list.size());
    return out;
}

// "公司:X" sends X as "corp"; a label split takes the text before the first ":".
void splitLabel(const std::string& value, nlohmann::json& out,
                const std::vector<std::pair<std::string, std::string>>& labels) {
    // Only the first ":" splits: "学校:a:b" sends "a:b" as "school". A value with no colon, or with
    // an unlisted label, sets nothing.
    const auto colon = value.find(':');
    if (colon == std::string::npos)
        return;
    const std::string label = value.substr(0, colon);
    for (const auto& [name, key] : labels)
        if (label == name)
            out[key] = value.substr(colon + 1);
}

std::string stripBlanks(const std::string& s) {
    // Only spaces are trimmed, not tabs; a string of only spaces gives "".
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

bool Sync::onedcode(const std::string& typeEn) {
    // With no provider or an empty type name, the answer is false; the list is fetched again on
    // each call.
    auto& source = env().service<OneDCodeKinds>().kinds;
    if (!source || typeEn.empty())
        return false;
    for (const auto& kind : source())
        if (kind == typeEn)
            return true;
    return false;
}

void Sync::setOneDCodeKinds(std::function<std::vector<std::string>()> kinds) {
    env().service<OneDCodeKinds>().kinds = std::move(kinds);
}

bool Sync::hasOneDCodeKinds() {
    return bool(env().service<OneDCodeKinds>().kinds);
}

bool Sync::isSync() {
    // Every exchange starts here, with nothing received yet.
    received.reset();
    malformed = 0;
    if (Users::shared().isLogin())
        return true;
    fail("not logged in");
    return false;
}

void Sync::fail(const std::string& why) {
    // `lastError` is set before `errBack` runs, so the callback can read it.
    lastError = why;
    if (errBack)
        errBack();
}

void Sync::complete(const std::string& reply) {
    // A success clears the previous error before `callBack` sees the reply.
    lastError.clear();
    if (callBack)
        callBack(reply);
}

void Sync::send(std::string body, Success success) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = std::move(body);
    request.contentType = "application/json; charset=utf-8";
    request.timeoutMs = kTimeoutMs;
    // shared_from_this requires this object to be owned by a shared_ptr; the captured pointer
    // keeps it alive until the reply.
    env().http().send(std::move(request), [self = shared_from_this(), success](HttpResponse response) {
        if (!response.ok()) {
            // A zero status passes on the transport's own error text. Any other failing status
            // reports its number, plus the body's "errorreason" when the body is an object that
            // has one.
            if (!response.status)
                return self->fail(response.error);
            std::string why = "the service answered " + std::to_string(response.status);
            // The error body is read through the same object parser by wrapping it in a response
            // with status 200.
            if (auto reply = AccountRequest::object(HttpResponse{200, response.body, {}, {}}))
                if (const std::string reason = AccountRequest::text(*reply, "errorreason"); !reason.empty())
                    why += ": " + reason;
            return self->fail(why);
        }
        success(response);
    });
}

nlohmann::json Sync::envelope(nlohmann::json list) const {
    nlohmann::json body = nlohmann::json::object();
    Users& users = Users::shared();
    // The account number and the device identifier are left out of the body when empty.
    if (!users.accountNumber.empty())
        body["accountNumber"] = users.accountNumber;
    if (!users.userIMEI.empty())
        body["imei"] = users.userIMEI;
    body[pullDataKey] = std::move(list);
    return body;
}

void Sync::upload(bool history) {
    if (!isSync())
        return;
    const ScanTable& table = history ? UserHistroy::table() : UserCollection::table();
    // UUIDs are given before the beans are read, so the rows that just got one are sent with it.
    giveMissingUuids(table);
    pullData = history ? UserHistroy::historySyncBeans() : UserCollection::favourSyncBeans();
    if (pullData.empty())
        return fail("nothing to upload");
    pullDataKey = history ? "historyBeans" : "favourBeans";
    url = AccountRequest::url(history ? kHistorySyn : kFavourSyn);
    // The list is cut into byte-bounded ranges, which are then sent one after another, starting at
    // the first.
    uploadBatch(history,
                std::make_shared<const std::vector<std::pair<size_t, size_t>>>(batchesOf(pullData, kUploadBatchBytes)),
                0);
}

void Sync::uploadBatch(bool history, std::shared_ptr<const std::vector<std::pair<size_t, size_t>>> batches,
                       size_t index) {
    // The shared range list and the index are carried from handler to handler; at() takes the
    // current range.
    const auto [begin, end] = batches->at(index);
    // The slice is kept in the handler, so the clearing after acceptance touches exactly the items
    // this batch sent.
    nlohmann::json batch(pullData.begin() + std::ptrdiff_t(begin), pullData.begin() + std::ptrdiff_t(end));
    std::string body = envelope(batch).dump();
    send(std::move(body),
         [self = shared_from_this(), history, batches, index, batch = std::move(batch)](const HttpResponse& response) {
             auto parsed = nlohmann::json::parse(response.body, nullptr, false);
             if (!parsed.is_object() || !parsed.contains("result"))
                 return self->fail(
                     unexpected(history ? "history upload" : "favourites upload", "a JSON object with \"result\""));
             // A refusal ends the upload; the batches before it stay cleared.
             if (!AccountRequest::succeeded(parsed))
                 return self->complete(response.body);
             if (!clearUploaded(history ? UserHistroy::table() : UserCollection::table(), batch,
                                history ? "history" : "favour"))
                 return self->fail(storeFailure());
             // Each accepted batch is cleared before the next is sent, so a later failure leaves
             // the earlier batches cleared.
             if (index + 1 < batches->size())
                 return self->uploadBatch(history, batches, index + 1);
             self->complete(response.body);
         });
}

void Sync::pull(bool history) {
    if (!isSync())
        return;
    pullData = history ? UserHistroy::historyPullList() : UserCollection::favourPullList();
    pullDataKey = history ? "historyList" : "favourList";
    url = AccountRequest::url(history ? kHistoryGet : kFavourGet);
    // `received` is set to 0 so that each page can add to it.
    received = 0;
    pullPage(history, 0, 0);
}

void Sync::pullPage(bool history, int64_t after, int page) {
    // The list is lent to the first page's envelope for the dump, not copied: it can be long.
    nlohmann::json body = envelope(page == 0 ? std::move(pullData) : nlohmann::json::array());
    body[kPageSizeKey] = kPullPageSize;
    body[kPageAfterKey] = after;
    std::string text = body.dump();
    if (page == 0)
        pullData = std::move(body[pullDataKey]);
    send(std::move(text), [self = shared_from_this(), history, after, page](const HttpResponse& response) {
        const char* exchange = history ? "history pull" : "favourites pull";
        auto parsed = nlohmann::json::parse(response.body, nullptr, false);
        if (!parsed.is_array()) {
            // An object with an "errorreason" is reported as a refusal; anything else that is not
            // a list is reported as an unexpected reply.
            if (parsed.is_object() && !AccountRequest::text(parsed, "errorreason").empty())
                return self->fail("the service refused the " + std::string(exchange) + ": " +
                                  AccountRequest::text(parsed, "errorreason"));
            return self->fail(unexpected(exchange, "a JSON list"));
        }
        // Each page merges in its own transaction before counting, so a store failure ends the
        // pull while the earlier pages stay merged.
        if (!(history ? mergeHistoryItems(parsed, &self->malformed) : mergeFavourItems(parsed, &self->malformed)))
            return self->fail(storeFailure());
        *self->received += parsed.size();
        const auto next = header(response, kNextPageHeader);
        if (!next)
            return self->complete(response.body);
        char* end = nullptr;
        // For example, after 0 a header of "25" asks for the page after 25. A repeat of "25", an
        // earlier cursor, "abc", an empty header or reaching kMaxPullPages ends the pull with a
        // failure.
        const long long cursor = std::strtoll(next->c_str(), &end, 10);
        // A next page must move on: a service that names the same place again would never end.
        if (next->empty() || *end != '\0' || cursor <= after || page + 1 >= kMaxPullPages)
            return self->fail("the service's next page of the " + std::string(exchange) + " is not after this one");
        self->pullPage(history, cursor, page + 1);
    });
}

void Sync::syncHistory() {
    upload(true);
}
void Sync::syncFavour() {
    upload(false);
}
void Sync::pullHistory() {
    pull(true);
}
void Sync::pullFavour() {
    pull(false);
}

bool Sync::mergeHistory(const std::string& reply, size_t* malformed) {
    // Text that fails to parse becomes a discarded value, which is not a list, so the merge
    // returns false.
    return mergeHistoryItems(nlohmann::json::parse(reply, nullptr, false), malformed);
}

bool Sync::mergeFavour(const std::string& reply, size_t* malformed) {
    return mergeFavourItems(nlohmann::json::parse(reply, nullptr, false), malformed);
}

bool Sync::mergeHistoryItems(const nlohmann::json& items, size_t* malformed) {
    return mergeList<UserHistroy, UserHistroy>(items, "history", &UserHistroy::historyUUID,
                                               &UserHistroy::insertWithUserHistroy, &UserHistroy::updateWithUserHistroy,
                                               malformed);
}

bool Sync::mergeFavourItems(const nlohmann::json& items, size_t* malformed) {
    return mergeList<UserCollection, UserCollection>(items, "favour", &UserCollection::favourUUID,
                                                     &UserCollection::insertWithUserCollection,
                                                     &UserCollection::updateWithUserCollection, malformed);
}

void Sync::syncMessage() {
    if (!isSync())
        return;
    pullDataKey = "messageList";
    pullData = UserMessage::messageList();
    url = AccountRequest::url(kMessageGet);
    received = 0;
    // Messages come in one request with no paging, and the body carries the client's current
    // message list.
    send(envelope(pullData).dump(), [self = shared_from_this()](const HttpResponse& response) {
        auto parsed = nlohmann::json::parse(response.body, nullptr, false);
        auto beans = parsed.is_object() ? parsed.find("messageBeans") : parsed.end();
        if (!parsed.is_object() || beans == parsed.end() || !beans->is_array())
            return self->fail(unexpected("message exchange", "a JSON object with \"messageBeans\""));
        if (!mergeMessages(response.body, &self->malformed))
            return self->fail(storeFailure());
        // `received` counts every bean, the malformed ones included.
        self->received = beans->size();
        self->complete(response.body);
    });
}

bool Sync::mergeMessages(const std::string& reply, size_t* malformed) {
    auto parsed = nlohmann::json::parse(reply, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return false;
    auto beans = parsed.find("messageBeans");
    // A reply object without a message list merges nothing and counts as success.
    if (beans == parsed.end() || !beans->is_array())
        return true;
    size_t skipped = 0;
    const bool merged = inUserTransaction([&] {
        skipped = 0;
        for (const auto& item : *beans) {
            auto uuid = item.is_object() ? item.find("msgUUID") : item.end();
            if (!item.is_object() || uuid == item.end() || !uuid->is_string() || uuid->get<std::string>().empty() ||
                !textFields(item, {"type", "title", "summary", "detailPageUrl", "messageTime"})) {
                ++skipped;
                continue;
            }
            MessageData m;
            m.msgUUID = uuid->get<std::string>();
            m._type = jsonTextOf(item, "type");
            m._title = jsonTextOf(item, "title");
            m._content = jsonTextOf(item, "summary");
            m._htmlurl = jsonTextOf(item, "detailPageUrl");
            m._dateline = jsonTextOf(item, "messageTime");
            // A missing or non-integer status stores 0.
            m.isdel = intOf(item, "messageStatus").value_or(0);
            // Each message is looked up by UUID: a known one is updated and a new one inserted,
            // all in one transaction.
            const bool ok = UserMessage::isExists(*m.msgUUID) ? UserMessage::updataWithUserMessage(m)
                                                              : UserMessage::insertWithUserMessage(m);
            if (!ok)
                return false;
        }
        return true;
    });
    if (merged && malformed)
        *malformed += skipped;
    return merged;
}

nlohmann::json Sync::nameCardFields() {
    const nlohmann::json card = UserCard::nameCardBean();
    auto column = [&](const char* name) { return jsonTextOf(card, name); };
    nlohmann::json out = nlohmann::json::object();
    out["name"] = column("name");
    out["tel"] = column("phoneNum");
    out["pos"] = column("job");
    // A company column of "公司:X" sends X as "corp", and "学校:Y" sends Y as "school"; any other
    // value sends neither.
    splitLabel(column("company"), out, {{"公司", "corp"}, {"学校", "school"}});
    // The QQ column is trimmed of spaces before the split, so " 微信:abc " sends "abc" as "weixin".
    splitLabel(stripBlanks(column("qq")), out, {{"QQ", "QQ"}, {"MSN", "MSN"}, {"微信", "weixin"}});
    out["email"] = column("email");
    out["weibo"] = column("weibo");
    out["website"] = column("url");
    out["addrs"] = column("address");
    // The status is sent only when the card holds an integer `isdel`.
    if (auto it = card.find("isdel"); it != card.end() && it->is_number_integer())
        out["namecardStatus"] = *it;
    out["createTime"] = column("createTime");
    return out;
}

void Sync::startSyncNameCard(bool pullOnly, Success success) {
    // A pull sends only the account number and the device identifier.
    nlohmann::json body = pullOnly ? nlohmann::json::object() : nameCardFields();
    Users& users = Users::shared();
    body["accountNumber"] = users.accountNumber;
    body["imei"] = users.userIMEI;
    send(body.dump(), std::move(success));
}

void Sync::syncNameCard() {
    if (!isSync())
        return;
    // Without a card of its own a client would send an empty one and wipe the card another
    // machine of the account keeps there; a card it cannot read would do the same.
    if (UserCard::isExistCard() == -1)
        return fail("nothing to upload");
    if (UserCard::nameCardBean().empty())
        return fail("the card cannot be read: " + storeFailure());
    url = AccountRequest::url(kCardUpdate);
    startSyncNameCard(false, [self = shared_from_this()](const HttpResponse& response) {
        auto parsed = nlohmann::json::parse(response.body, nullptr, false);
        if (!parsed.is_object() || !parsed.contains("result"))
            return self->fail(unexpected("card upload", "a JSON object with \"result\""));
        self->complete(response.body);
    });
}

void Sync::pullNameCard() {
    if (!isSync())
        return;
    url = AccountRequest::url(kCardGet);
    received = 0;
    startSyncNameCard(true, [self = shared_from_this()](const HttpResponse& response) {
        auto parsed = nlohmann::json::parse(response.body, nullptr, false);
        // null: the account has no card.
        if (parsed.is_null())
            return self->complete(response.body);
        if (!parsed.is_object())
            return self->fail(unexpected("card pull", "a JSON object"));
        // An object with a failed "result" is a refusal; an object without "result" is taken to be
        // the card itself.
        if (parsed.contains("result") && !AccountRequest::succeeded(parsed))
            return self->fail("the service refused the card pull: " + AccountRequest::text(parsed, "errorreason"));
        // `received` is 1 even when the merge then turns the card away as malformed.
        self->received = 1;
        if (!mergeNameCard(response.body, &self->malformed))
            return self->fail(storeFailure());
        self->complete(response.body);
    });
}

bool Sync::mergeNameCard(const std::string& reply, size_t* malformed) {
    auto item = nlohmann::json::parse(reply, nullptr, false);
    if (item.is_discarded() || !item.is_object())
        return false;
    // A rejected card counts as malformed but returns true, so the pull completes without writing.
    // An empty name is rejected unless the status is -1, which marks a deleted card.
    const auto status = intOf(item, "namecardStatus");
    // A card the client could not show whole is not taken: it would replace the one kept here.
    if (!textFields(item, {"name", "tel", "pos", "corp", "school", "QQ", "MSN", "weixin", "email", "weibo", "website",
                           "addrs"}) ||
        (item.contains("namecardStatus") && !item["namecardStatus"].is_null() && !status) ||
        (jsonTextOf(item, "name").empty() && status != -1)) {
        if (malformed)
            ++*malformed;
        return true;
    }
    UserCard card;
    card.nameCard = jsonTextOf(item, "name");
    card.phoneNumCard = jsonTextOf(item, "tel");
    card.jobCard = jsonTextOf(item, "pos");
    std::string company;
    if (const std::string v = jsonTextOf(item, "corp"); !v.empty())
        company = "公司:" + v;
    // When both are present, school overwrites corp; below, weixin likewise wins over MSN, and MSN
    // over QQ.
    if (const std::string v = jsonTextOf(item, "school"); !v.empty())
        company = "学校:" + v;
    card.companyCard = company;
    std::string qq;
    if (const std::string v = jsonTextOf(item, "QQ"); !v.empty())
        qq = "QQ:" + v;
    if (const std::string v = jsonTextOf(item, "MSN"); !v.empty())
        qq = "MSN:" + v;
    if (const std::string v = jsonTextOf(item, "weixin"); !v.empty())
        qq = "微信:" + v;
    card.qqCard = qq;
    card.emailCard = jsonTextOf(item, "email");
    card.weiboCard = jsonTextOf(item, "weibo");
    card.URLCard = jsonTextOf(item, "website");
    card.addressCard = jsonTextOf(item, "addrs");
    card.isdel = status.value_or(0);
    card.imageNum = 0;
    card.isDefault = 0;
    card.guid = "";
    card.createTime = "";
    // The card is inserted when none exists and updated otherwise, inside one transaction.
    return inUserTransaction([&] {
        return UserCard::isExistCard() == -1 ? UserCard::insertWithUserCard(card) : UserCard::updataWithUserCard(card);
    });
}

} // namespace morvane
