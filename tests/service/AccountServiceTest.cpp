/*
 * Runs the account, sync and microblog-binding handlers in-process on a loopback httplib server,
 * all over one SQLite file, and checks the service's rules through raw HTTP requests. SetUp builds
 * the handlers with a short-message outbox, a 600-second code lifetime, a lock of 900 seconds
 * after three failures, a gateway key and a clock read from an atomic the tests advance. It then
 * binds a free port and listens on a thread; TearDown stops the server and joins the thread. The
 * helpers register an account by setting a password for a device and delivering the gateway
 * message whose text is that device, then log in for the identity returned in the imei field,
 * which later requests must carry. The tests cover registration, lockout, check codes, which
 * identities open each path, uploads and pulls, logout and reset, refusal of wrongly typed fields,
 * and paging.
 */
#include "AccountPaths.h"
#include "SqliteAccountStore.h"
#include "SyncPaths.h"
#include "WeiboBindingPaths.h"
#include "platform/FileUtil.h"
#include "platform/Text.h"
#include "store/Database.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"

#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace morvane;
using namespace morvane::service;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A card as clients send it: every text field, the name given.
const json kCard = {{"name", "张三"}, {"tel", "138"},  {"pos", ""},   {"email", ""},
                    {"weibo", ""},    {"website", ""}, {"addrs", ""}, {"namecardStatus", 0}};

// The account and sync paths on loopback, with a clock the test moves and a gateway key.
class AccountService : public ::testing::Test {
protected:
    // The handlers share one store. The binding store opens the same file, so every table ends up
    // in service.sqlite.
    void SetUp() override {
        store = SqliteAccountStore::open(dir / "service.sqlite");
        ASSERT_TRUE(store);
        AccountPaths::Options options;
        options.outbox = dir / "outbox.log";
        options.codeSeconds = 600;
        options.maxFailures = 3;
        options.lockSeconds = 900;
        options.smsGatewayKey = "gateway-secret";
        // The handlers read the clock through this lambda. Because now is atomic, a test's "now +=
        // ..." is seen by the server thread, and expiry and lock times follow it in seconds.
        options.now = [this] { return now.load(); };
        accounts = std::make_unique<AccountPaths>(store, options);
        syncs = std::make_unique<SyncPaths>(store);
        bindings = std::make_unique<WeiboBindingPaths>(WeiboBindingStore::open(dir / "service.sqlite"), store);
        accounts->mount(server);
        syncs->mount(server);
        bindings->mount(server);
        // Binding on this thread first fixes the port before SetUp returns; the thread only runs
        // the accept loop.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    void TearDown() override {
        while (!server.is_running()) // the listening thread has started, so stop() reaches it
            std::this_thread::yield();
        server.stop();
        // join only after stop, since listen_after_bind blocks until the server stops.
        thread.join();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    httplib::Result post(const std::string& target, const std::string& body = "",
                         const std::string& type = "application/x-www-form-urlencoded") {
        // A new client per request, so no connection state carries from one request to the next.
        httplib::Client client("127.0.0.1", port);
        return client.Post(target.c_str(), body, type.c_str());
    }
    json postJson(const std::string& target, const std::string& body = "",
                  const std::string& type = "application/x-www-form-urlencoded") {
        auto res = post(target, body, type);
        // A missing reply or a non-200 status gives null. A body that is not JSON comes back as a
        // JSON string.
        if (!res || res->status != 200)
            return nullptr;
        auto value = json::parse(res->body, nullptr, false);
        return value.is_discarded() ? json(res->body) : value;
    }
    // Sync paths take their envelope and items as a JSON body rather than form fields.
    json sync(const std::string& path, json body) { return postJson(path, body.dump(), "application/json"); }

    // A registered account with a number; returns the login reply.
    json registerAccount(const std::string& device, const std::string& number, const std::string& password) {
        // The password travels as the MD5 hex digest of the plain text, and the device goes in the
        // imei field.
        auto set = postJson("/loganal/user/setpwd/login.action", "imei=" + device + "&password=" + text::MD5(password));
        EXPECT_EQ(set["result"], true) << set;
        httplib::Client gateway("127.0.0.1", port);
        // The gateway message from the number, whose text is the device, binds that number to this
        // registration.
        auto bound = gateway.Post(AccountPaths::kGatewayPath, {{"X-Gateway-Key", "gateway-secret"}},
                                  "from=" + number + "&text=" + device, "application/x-www-form-urlencoded");
        EXPECT_TRUE(bound && bound->status == 200 && json::parse(bound->body)["result"] == true);
        return login(number, password);
    }
    // A login; `previous`, when given, is the identity the client held and the new one replaces.
    json login(const std::string& number, const std::string& password, const std::string& previous = "") {
        // previous, when given, is sent as imei; that identity ends when the new one is issued.
        return postJson("/loganal/user/login.action", "accountNumber=" + number + "&password=" + text::MD5(password) +
                                                          (previous.empty() ? "" : "&imei=" + previous));
    }
    std::string lastCodeTo(const std::string& number) { return test::lastCheckCode(dir / "outbox.log", number); }

    fs::path dir = test::makeTempDir("morvane-accounts");
    std::shared_ptr<SqliteAccountStore> store;
    // Starting clock in seconds. Tests only ever add to it.
    std::atomic<int64_t> now{1'700'000'000};
    std::unique_ptr<AccountPaths> accounts;
    std::unique_ptr<SyncPaths> syncs;
    std::unique_ptr<WeiboBindingPaths> bindings;
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

} // namespace

TEST_F(AccountService, ARegistrationGetsItsNumberFromTheShortMessageAndThenLogsIn) {
    const std::string device = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    auto set = postJson("/loganal/user/setpwd/login.action", "imei=" + device + "&password=" + text::MD5("abc"));
    ASSERT_EQ(set["result"], true);
    // On success, errorreason carries the new account's id, which a later login returns as id.
    const std::string id = set["errorreason"];
    auto exist = [&](const std::string& password) {
        // existUser answers with the bound number, or "0" while no number is bound or the password
        // is wrong.
        return post("/loganal/user/existUser.action", "imei=" + device + "&password=" + text::MD5(password))->body;
    };
    EXPECT_EQ(exist("abc"), "0");
    // A second password for the same device would take the account over.
    EXPECT_EQ(postJson("/loganal/user/setpwd/login.action", "imei=" + device + "&password=" + text::MD5("x"))["result"],
              false);
    // The gateway path answers only the gateway.
    httplib::Client gateway("127.0.0.1", port);
    // A wrong gateway key gets 403 and binds nothing: the poll still answers "0".
    auto forged = gateway.Post(AccountPaths::kGatewayPath, {{"X-Gateway-Key", "guess"}},
                               "from=13800000000&text=" + device, "application/x-www-form-urlencoded");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    EXPECT_EQ(exist("abc"), "0");
    auto bound = gateway.Post(AccountPaths::kGatewayPath, {{"X-Gateway-Key", "gateway-secret"}},
                              "from=13800000000&text=" + device, "application/x-www-form-urlencoded");
    ASSERT_TRUE(bound);
    EXPECT_EQ(json::parse(bound->body)["result"], true);
    // Once bound, a wrong password still gets "0" and only the right one reveals the number.
    EXPECT_EQ(exist("wrong"), "0");
    EXPECT_EQ(exist("abc"), "13800000000");

    auto reply = login("13800000000", "abc");
    EXPECT_EQ(reply["result"], true);
    EXPECT_EQ(reply["id"], id);
    EXPECT_EQ(reply["accountNumber"], "13800000000");
    // Each login issues a fresh 32-character identity.
    EXPECT_EQ(reply["imei"].get<std::string>().size(), 32u);
    // Two logins, two identities.
    EXPECT_NE(login("13800000000", "abc")["imei"], reply["imei"]);

    // Nothing kept is the digest the client sent, nor derived from it without a salt.
    auto db = Database::open(dir / "service.sqlite");
    // The stored password carries the pbkdf2-sha256$ prefix and does not contain the client's MD5
    // digest.
    const std::string kept = db->queryOne("SELECT password FROM account")->text("password");
    EXPECT_EQ(kept.find(text::MD5("abc")), std::string::npos);
    EXPECT_EQ(kept.rfind("pbkdf2-sha256$", 0), 0u);
    // The session table holds no row whose digest equals the issued identity, so the identity
    // itself is not stored there.
    EXPECT_EQ(db->queryOne("SELECT COUNT(*) AS n FROM session WHERE digest = ?", {reply["imei"].get<std::string>()})
                  ->integer("n"),
              0);
}

TEST_F(AccountService, RepeatedWrongPasswordsLockTheAccountForAWhile) {
    ASSERT_EQ(registerAccount("DEV-1", "13800000001", "abc")["result"], true);
    // With three failures allowed and a 900-second lock, the third wrong password locks at time T.
    // At T+899 even the right one is refused, and at T+901 it is accepted. The refused right
    // attempts at T and T+899 therefore must not restart the lock. Afterwards one failure and a
    // success show the count was cleared.
    struct Step {
        std::string password;
        int64_t advance;
        bool accepted;
    } steps[] = {
        {"x1", 0, false},    {"x2", 0, false}, {"x3", 0, false}, // the third failure locks
        {"abc", 0, false},                                       // even the right password waits
        {"abc", 899, false}, {"abc", 2, true},                   // until the lock ends
        {"x4", 0, false},    {"abc", 0, true},                   // a success starts the count again
    };
    for (const auto& s : steps) {
        now += s.advance;
        auto reply = login("13800000001", s.password);
        EXPECT_EQ(reply["result"], s.accepted) << s.password << " " << reply;
        if (!s.accepted) {
            // Every refusal carries a non-empty reason.
            EXPECT_FALSE(reply["errorreason"].get<std::string>().empty());
        }
    }
    // The reason for an unknown number must match the one for a known number with a wrong
    // password.
    EXPECT_EQ(login("13899999999", "abc")["errorreason"], login("13800000001", "bad")["errorreason"])
        << "an unknown number is refused in the same words";
}

TEST_F(AccountService, ACheckCodeExpiresIsUsedOnceAndOpensOneReset) {
    ASSERT_EQ(registerAccount("DEV-2", "13800000002", "old")["result"], true);
    // These paths take their fields in the query string.
    auto getCode = [&] { return post("/loganal/user/pwd/getCheckCode.action?accountNumber=13800000002")->body; };
    auto check = [&](const std::string& code) {
        return postJson("/loganal/user/pwd/check.action?accountNumber=13800000002&checkcode=" + code);
    };
    auto reset = [&](const std::string& password) {
        return postJson("/loganal/user/pwd/reset.action?accountNumber=13800000002&password=" + text::MD5(password));
    };
    // An unknown number gets an empty body.
    EXPECT_EQ(post("/loganal/user/pwd/getCheckCode.action?accountNumber=13900000000")->body, "");
    // No reset is possible before a code has been checked.
    EXPECT_EQ(reset("new")["result"], false) << "no reset without a checked code";

    EXPECT_EQ(json::parse(getCode())["result"], true);
    const std::string first = lastCodeTo("13800000002");
    ASSERT_EQ(first.size(), 6u);
    // A second request right after the first is refused while the resend wait lasts.
    EXPECT_EQ(json::parse(getCode())["result"], false) << "a second code within a minute";
    // 601 seconds is past the 600-second lifetime, so the first code fails. It is also past the
    // resend wait, so a new code can be requested.
    now += 601;
    EXPECT_EQ(check(first)["result"], false) << "expired";

    EXPECT_EQ(json::parse(getCode())["result"], true);
    const std::string code = lastCodeTo("13800000002");
    // The wrong code is chosen so it always differs from the real one. A single miss does not void
    // the real code.
    EXPECT_EQ(check(code == "000000" ? "000001" : "000000")["result"], false);
    EXPECT_EQ(check(code)["result"], true);
    EXPECT_EQ(check(code)["result"], false) << "used once";
    // The checked code opens one reset, which replies with the account number.
    auto in = reset("new");
    EXPECT_EQ(in["result"], true);
    EXPECT_EQ(in["accountNumber"], "13800000002");
    EXPECT_EQ(reset("other")["result"], false) << "one reset per code";
    EXPECT_EQ(login("13800000002", "old")["result"], false);
    EXPECT_EQ(login("13800000002", "new")["result"], true);
}

TEST_F(AccountService, TooManyWrongCodesVoidTheCode) {
    ASSERT_EQ(registerAccount("DEV-3", "13800000003", "abc")["result"], true);
    post("/loganal/user/pwd/getCheckCode.action?accountNumber=13800000003");
    const std::string code = lastCodeTo("13800000003");
    const std::string wrong = code == "111111" ? "222222" : "111111";
    for (int i = 0; i < 5; ++i)
        post("/loganal/user/pwd/check.action?accountNumber=13800000003&checkcode=" + wrong);
    EXPECT_EQ(postJson("/loganal/user/pwd/check.action?accountNumber=13800000003&checkcode=" + code)["result"], false);
}

TEST_F(AccountService, SyncActsOnlyOnTheAccountTheRequestProves) {
    auto a = registerAccount("DEV-A", "13800000010", "aaa");
    auto b = registerAccount("DEV-B", "13800000020", "bbb");
    const json beans = {{{"historyUUID", "U1"},
                         {"historyStatus", 1},
                         {"historyContent", "A's secret"},
                         {"historyType_en", "text"},
                         {"historyTime", "2024-01-01 10:00:00"},
                         {"primaryField", "p"}}};
    // Only A's own upload, with its current identity, is accepted.
    json upA = {{"accountNumber", "13800000010"}, {"imei", a["imei"]}, {"historyBeans", beans}};
    EXPECT_EQ(sync("/loganal/user/history/syn.action", upA)["result"], true);

    // Each forgery pairs a number with an identity that does not prove it. Every one must be
    // refused on the history read and write, the card update and the profile update.
    struct Forgery {
        std::string number;
        json imei;
    } forgeries[] = {
        {"13800000010", b["imei"]}, // B's identity with A's number
        {"13800000010", "DEV-B"},   // B's registration device with A's number
        {"13800000010", ""},        // no identity
        {"13800000010", a["imei"].get<std::string>() + "0"},
        {"13800000020", a["imei"]}, // A's identity with B's number
    };
    for (const auto& f : forgeries) {
        json read = {{"accountNumber", f.number}, {"imei", f.imei}, {"historyList", json::array()}};
        auto got = sync("/loganal/user/history/get.action", read);
        // The read must answer a result-false object, not a list.
        EXPECT_TRUE(got.is_object() && got["result"] == false) << f.number << " " << f.imei << " " << got;
        json write = {{"accountNumber", f.number}, {"imei", f.imei}, {"historyBeans", beans}};
        write["historyBeans"][0]["historyContent"] = "forged";
        EXPECT_EQ(sync("/loganal/user/history/syn.action", write)["result"], false);
        json card = {{"accountNumber", f.number}, {"imei", f.imei}, {"name", "forged"}};
        EXPECT_EQ(sync("/loganal/user/namecard/update.action", card)["result"], false);
        json profile = {
            {"accountNumber", f.number}, {"imei", f.imei}, {"nickname", "forged"}, {"userInfo", json::object()}};
        EXPECT_EQ(sync("/loganal/user/info/update.action", profile)["result"], false);
    }
    auto listA = sync("/loganal/user/history/get.action",
                      {{"accountNumber", "13800000010"}, {"imei", a["imei"]}, {"historyList", json::array()}});
    // A's list still holds its single item, so no forged write landed.
    ASSERT_EQ(listA.size(), 1u);
    EXPECT_EQ(listA[0]["historyContent"], "A's secret");
    auto listB = sync("/loganal/user/history/get.action",
                      {{"accountNumber", "13800000020"}, {"imei", b["imei"]}, {"historyList", json::array()}});
    // B never uploaded a card, so its card pull compares equal to null.
    EXPECT_EQ(listB, json::array());
    EXPECT_EQ(sync("/loganal/user/namecard/get.action", {{"accountNumber", "13800000020"}, {"imei", b["imei"]}}),
              json());
}

TEST_F(AccountService, UploadsReplaceByIdentityAndPullsReturnTheAccountsItems) {
    auto a = registerAccount("DEV-C", "13800000030", "ccc");
    json envelope = {{"accountNumber", "13800000030"}, {"imei", a["imei"]}};
    json up = envelope;
    // Four beans are sent: two well formed, one without a UUID and one with status 7. The upload
    // still succeeds, but only F1 and F2 are kept.
    up["favourBeans"] = {{{"favourUUID", "F1"}, {"favourStatus", 1}, {"favourContent", "one"}},
                         {{"favourUUID", "F2"}, {"favourStatus", 1}, {"favourContent", "two"}},
                         {{"favourStatus", 1}, {"favourContent", "no identity"}},
                         {{"favourUUID", "F3"}, {"favourStatus", 7}, {"favourContent", "bad status"}}};
    EXPECT_EQ(sync("/loganal/user/favour/syn.action", up)["result"], true);
    // Re-sending F1 with status -1 replaces the row with that UUID. It stays in the list as -1
    // rather than vanishing, and the count stays two.
    up["favourBeans"] = {{{"favourUUID", "F1"}, {"favourStatus", -1}, {"favourContent", "one"}}};
    EXPECT_EQ(sync("/loganal/user/favour/syn.action", up)["result"], true);
    json pull = envelope;
    pull["favourList"] = json::array();
    auto list = sync("/loganal/user/favour/get.action", pull);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["favourUUID"], "F1");
    EXPECT_EQ(list[0]["favourStatus"], -1);
    EXPECT_EQ(list[1]["favourContent"], "two");
    // A history pull sees none of the favourites.
    EXPECT_TRUE(sync("/loganal/user/history/get.action", pull).empty()) << "the history is another list";

    json card = envelope;
    card.update(kCard);
    card["school"] = "北大";
    // Unknown card fields such as school are kept. The pull returns exactly the card's fields,
    // without the envelope.
    EXPECT_EQ(sync("/loganal/user/namecard/update.action", card)["result"], true);
    auto got = sync("/loganal/user/namecard/get.action", envelope);
    json kept = kCard;
    kept["school"] = "北大";
    EXPECT_EQ(got, kept);

    // The profile comes back with the next login, and the head picture is served.
    json profile = envelope;
    profile["nickname"] = "小张";
    profile["userInfo"] = {{"email", "z@x.cn"}, {"marrey", 1}};
    EXPECT_EQ(sync("/loganal/user/info/update.action", profile)["result"], true);
    httplib::Client client("127.0.0.1", port);
    // A body that begins with the PNG signature, followed by filler.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
    httplib::MultipartFormDataItems parts = {{"png", png, "head.png", "image/png"}};
    auto up2 =
        client.Post(("/loganal/user/info/uploadheadpic.action?imei=" + a["imei"].get<std::string>()).c_str(), parts);
    ASSERT_TRUE(up2);
    EXPECT_EQ(json::parse(up2->body)["result"], true);
    // A well-formed identity that was never issued is refused.
    auto forged = client.Post("/loganal/user/info/uploadheadpic.action?imei=0123456789ABCDEF0123456789ABCDEF", parts);
    EXPECT_EQ(json::parse(forged->body)["result"], false);
    auto again = login("13800000030", "ccc");
    EXPECT_EQ(again["nickname"], "小张");
    EXPECT_EQ(again["userInfo"]["email"], "z@x.cn");
    // The profile sent marrey, and the login reply is expected to carry that value under marry.
    EXPECT_EQ(again["userInfo"]["marry"], 1);
    // headpic is a path served under /loganal/, and it must return the uploaded bytes unchanged.
    auto pic = client.Get(("/loganal/" + again["headpic"].get<std::string>()).c_str());
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->body, png);
}

namespace {
// An upload of one history item.
json historyBeans(const std::string& uuid, const std::string& content) {
    return {{{"historyUUID", uuid}, {"historyStatus", 1}, {"historyContent", content}}};
}
} // namespace

TEST_F(AccountService, OnlyTheIdentityOfTheAccountsCurrentLoginOpensAnyAccountPath) {
    const std::string number = "13800000040";
    auto first = registerAccount("DEV-A", number, "aaa");
    const std::string replaced = first["imei"];
    // The account id arrives as a string in the login reply.
    const int64_t account = std::stoll(first["id"].get<std::string>());
    // The client logs in again naming the identity it held: that one ends.
    const std::string current = login(number, "aaa", replaced)["imei"];
    const std::string other = registerAccount("DEV-B", "13800000050", "bbb")["imei"];
    ASSERT_EQ(current.size(), 32u);

    httplib::Client client("127.0.0.1", port);
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
    struct Path {
        const char* name;
        std::function<bool(const std::string& identity)> accepted;
    };
    auto envelope = [&](const std::string& identity) { return json{{"accountNumber", number}, {"imei", identity}}; };
    auto resultTrue = [](const json& reply) { return reply.is_object() && reply["result"] == true; };
    // Each entry returns true only when its path accepted the identity. Ten paths times six
    // identities make sixty checks, and only the current identity may pass.
    const Path paths[] = {
        {"history upload",
         [&](const std::string& id) {
             json body = envelope(id);
             body["historyBeans"] = historyBeans("H-" + id, "planted");
             return resultTrue(sync("/loganal/user/history/syn.action", body));
         }},
        {"history pull",
         [&](const std::string& id) {
             json body = envelope(id);
             body["historyList"] = json::array();
             return sync("/loganal/user/history/get.action", body).is_array();
         }},
        {"favourites upload",
         [&](const std::string& id) {
             json body = envelope(id);
             body["favourBeans"] = {{{"favourUUID", "F-" + id}, {"favourStatus", 1}, {"favourContent", "planted"}}};
             return resultTrue(sync("/loganal/user/favour/syn.action", body));
         }},
        {"favourites pull",
         [&](const std::string& id) {
             json body = envelope(id);
             body["favourList"] = json::array();
             return sync("/loganal/user/favour/get.action", body).is_array();
         }},
        {"card upload",
         [&](const std::string& id) {
             json body = envelope(id);
             body.update(kCard);
             return resultTrue(sync("/loganal/user/namecard/update.action", body));
         }},
        {"card pull",
         [&](const std::string& id) {
             auto reply = sync("/loganal/user/namecard/get.action", envelope(id));
             // The card pull counts as accepted when the reply is not a result object.
             return !(reply.is_object() && reply.contains("result"));
         }},
        {"messages",
         [&](const std::string& id) {
             return sync("/loganal/user/message/get.action", envelope(id)).contains("messageBeans");
         }},
        {"profile",
         [&](const std::string& id) {
             json body = envelope(id);
             body["nickname"] = "n";
             body["userInfo"] = json::object();
             return resultTrue(sync("/loganal/user/info/update.action", body));
         }},
        {"head picture",
         [&](const std::string& id) {
             httplib::MultipartFormDataItems parts = {{"png", png, "head.png", "image/png"}};
             // The request names no account: the identity alone does, and only the account's
             // own picture may change.
             const auto before = store->headPictureName(account);
             auto res = client.Post(("/loganal/user/info/uploadheadpic.action?imei=" + id).c_str(), parts);
             return res && resultTrue(json::parse(res->body, nullptr, false)) &&
                    store->headPictureName(account) != before;
         }},
        {"microblog binding",
         [&](const std::string& id) {
             json body = envelope(id);
             body.update(
                 {{"interfaceName", "腾讯微博"}, {"token", "T"}, {"expireTime", "3600"}, {"platform", "iphone"}});
             return resultTrue(sync("/loganal/user/band/weibos.action", body));
         }},
    };
    const std::pair<const char*, std::string> identities[] = {
        {"no identity", ""},
        {"the device id", "DEV-A"},
        {"the device id in lower case", "dev-a"},
        {"the identity its next login replaced", replaced},
        {"another account's identity", other},
        {"the current identity", current},
    };
    // The current identity is last in the list, so refused attempts run before the one accepted
    // write on each path.
    for (const auto& path : paths)
        for (const auto& [kind, identity] : identities)
            EXPECT_EQ(path.accepted(identity), identity == current) << path.name << " with " << kind;
    // Nothing the refused requests sent was kept.
    auto list = sync("/loganal/user/history/get.action", envelope(current));
    // Only the history row uploaded with the current identity exists.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["historyUUID"], "H-" + current);
    // No session row holds the current identity as its digest.
    EXPECT_FALSE(fs::exists(dir / "service.sqlite") &&
                 Database::open(dir / "service.sqlite")
                     ->queryOne("SELECT COUNT(*) AS n FROM session WHERE digest = ?", {current})
                     ->integer("n"))
        << "identities are kept only as digests";
}

TEST_F(AccountService, LogoutEndsItsIdentityAndAResetEndsEveryOne) {
    const std::string number = "13800000060";
    registerAccount("DEV-L", number, "lll");
    // A path counts as open when the history pull returns a list.
    auto opens = [&](const std::string& identity) {
        return sync("/loganal/user/history/get.action",
                    {{"accountNumber", number}, {"imei", identity}, {"historyList", json::array()}})
            .is_array();
    };
    auto logout = [&](const std::string& identity) {
        return postJson(AccountPaths::kLogoutPath, "accountNumber=" + number + "&imei=" + identity)["result"] == true;
    };
    // Two machines logged in: each keeps its own identity, and one's logout ends only its own.
    const std::string first = login(number, "lll")["imei"], second = login(number, "lll")["imei"];
    ASSERT_TRUE(opens(first) && opens(second));
    EXPECT_TRUE(logout(first));
    EXPECT_FALSE(opens(first));
    EXPECT_TRUE(opens(second));
    // Logging out an ended identity fails.
    EXPECT_FALSE(logout(first)) << "ended once";

    // A password reset ends every login made with the old password; its own reply logs in.
    const std::string third = login(number, "lll")["imei"];
    post("/loganal/user/pwd/getCheckCode.action?accountNumber=" + number);
    ASSERT_EQ(postJson("/loganal/user/pwd/check.action?accountNumber=" + number +
                       "&checkcode=" + lastCodeTo(number))["result"],
              true);
    // The reset ends every identity issued before it, and its reply carries a fresh identity that
    // works.
    auto reset = postJson("/loganal/user/pwd/reset.action?accountNumber=" + number + "&password=" + text::MD5("new"));
    ASSERT_EQ(reset["result"], true);
    EXPECT_FALSE(opens(second));
    EXPECT_FALSE(opens(third));
    EXPECT_TRUE(opens(reset["imei"]));
}

TEST_F(AccountService, ThePollForTheNumberCountsWrongPasswordsWithTheLogins) {
    const std::string device = "DEV-P", number = "13800000070";
    registerAccount(device, number, "ppp");
    auto exist = [&](const std::string& password) {
        return post("/loganal/user/existUser.action", "imei=" + device + "&password=" + text::MD5(password))->body;
    };
    EXPECT_EQ(exist("ppp"), number);
    // Wrong guesses there and at the login add up to the lock (three here).
    EXPECT_EQ(exist("x1"), "0");
    EXPECT_EQ(login(number, "x2")["result"], false);
    EXPECT_EQ(exist("x3"), "0");
    EXPECT_EQ(login(number, "ppp")["result"], false) << "locked";
    EXPECT_EQ(exist("ppp"), "0") << "a locked account answers no guess, right or wrong";
    // 901 seconds passes the 900-second lock, and both paths accept the right password again.
    now += 901;
    EXPECT_EQ(exist("ppp"), number);
    EXPECT_EQ(login(number, "ppp")["result"], true);
}

TEST_F(AccountService, RequestsWithFieldsOfTheWrongTypesAreRefusedWithTheReasonAndChangeNothing) {
    const std::string number = "13800000080";
    const std::string identity = registerAccount("DEV-T", number, "ttt")["imei"];
    const json envelope = {{"accountNumber", number}, {"imei", identity}};
    json card = envelope;
    card.update(kCard);
    ASSERT_EQ(sync("/loganal/user/namecard/update.action", card)["result"], true);
    json history = envelope;
    history["historyBeans"] = historyBeans("KEPT", "kept");
    ASSERT_EQ(sync("/loganal/user/history/syn.action", history)["result"], true);

    // withCard starts from the stored card, merges the change and then drops the listed keys.
    auto withCard = [&](json change, std::initializer_list<const char*> drop = {}) {
        json body = card;
        body.update(change);
        for (const char* key : drop)
            body.erase(key);
        return body;
    };
    auto plus = [](json base, const json& change) {
        base.update(change);
        return base;
    };
    auto withBeans = [&](json beans) {
        json body = envelope;
        body["historyBeans"] = std::move(beans);
        return body;
    };
    // Each body has one wrong field: a missing or empty name, a number or null where text belongs,
    // a string where a number belongs, a non-list of beans, or a number for the account. Contrast
    // the favourites test, where a missing UUID or an unknown status drops just that item. A wrong
    // type here refuses the whole request.
    const std::pair<const char*, json> refused[] = {
        {"/loganal/user/namecard/update.action", withCard(json::object(), {"name", "tel"})},
        {"/loganal/user/namecard/update.action", withCard({{"name", 5}})},
        {"/loganal/user/namecard/update.action", withCard({{"tel", nullptr}})},
        {"/loganal/user/namecard/update.action", withCard({{"QQ", 12}})},
        {"/loganal/user/namecard/update.action", withCard({{"namecardStatus", "x"}})},
        {"/loganal/user/namecard/update.action", withCard({{"name", ""}})},
        {"/loganal/user/history/syn.action", withBeans("not a list")},
        {"/loganal/user/history/syn.action", withBeans({5})},
        {"/loganal/user/history/syn.action", withBeans({{{"historyUUID", 5}, {"historyStatus", 1}}})},
        {"/loganal/user/history/syn.action", withBeans({{{"historyUUID", "U"}, {"historyStatus", "1"}}})},
        {"/loganal/user/history/syn.action",
         withBeans({{{"historyUUID", "U"}, {"historyStatus", 1}, {"historyContent", {1, 2}}}})},
        {"/loganal/user/history/get.action", plus(envelope, {{"pageSize", "10"}})},
        {"/loganal/user/message/get.action",
         plus(envelope, {{"messageList", json::array({json{{"messageUUID", 1}}})}})},
        {"/loganal/user/info/update.action", plus(envelope, {{"userInfo", "x"}})},
        {"/loganal/user/history/get.action", {{"accountNumber", 13800000080}, {"imei", identity}}},
    };
    for (const auto& [path, body] : refused) {
        auto res = post(path, body.dump(), "application/json");
        ASSERT_TRUE(res) << path;
        // Each must get status 400, result false and a non-empty reason.
        EXPECT_EQ(res->status, 400) << path << " " << body;
        auto reply = json::parse(res->body, nullptr, false);
        EXPECT_EQ(reply["result"], false) << path << " " << body;
        EXPECT_FALSE(reply.value("errorreason", "").empty()) << path << " " << body;
    }
    // The card equals kCard and the history holds only KEPT, so no refused request was partly
    // applied.
    EXPECT_EQ(sync("/loganal/user/namecard/get.action", envelope), kCard) << "the card stays whole";
    json pull = envelope;
    pull["historyList"] = json::array();
    auto list = sync("/loganal/user/history/get.action", pull);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["historyUUID"], "KEPT");
}

TEST_F(AccountService, APullAskedInPagesComesPageByPageAndOtherwiseWhole) {
    const std::string number = "13800000090";
    const json envelope = {{"accountNumber", number}, {"imei", registerAccount("DEV-G", number, "ggg")["imei"]}};
    json up = envelope;
    up["favourBeans"] = json::array();
    for (int i = 0; i < 5; ++i)
        up["favourBeans"].push_back(
            {{"favourUUID", "F" + std::to_string(i)}, {"favourStatus", 1}, {"favourContent", "x"}});
    ASSERT_EQ(sync("/loganal/user/favour/syn.action", up)["result"], true);

    std::vector<std::string> seen;
    std::vector<size_t> pages;
    json request = envelope;
    request["favourList"] = json::array();
    // pageSize asks for pages. pageAfter starts at 0 and is then set from the next-page header of
    // each reply.
    request["pageSize"] = 2;
    request["pageAfter"] = 0;
    // The guard bounds the loop to ten requests in case the header never stops.
    for (int guard = 0; guard < 10; ++guard) {
        auto res = post("/loganal/user/favour/get.action", request.dump(), "application/json");
        ASSERT_TRUE(res && res->status == 200);
        auto page = json::parse(res->body);
        pages.push_back(page.size());
        for (auto& item : page)
            seen.push_back(item["favourUUID"]);
        if (!res->has_header(SyncPaths::kNextPageHeader))
            break;
        request["pageAfter"] = std::stoll(res->get_header_value(SyncPaths::kNextPageHeader));
    }
    // Five items in pages of two give 2, 2 and 1. The last page carries no next-page header.
    EXPECT_EQ(pages, (std::vector<size_t>{2, 2, 1}));
    EXPECT_EQ(seen, (std::vector<std::string>{"F0", "F1", "F2", "F3", "F4"}));

    json whole = envelope;
    whole["favourList"] = json::array();
    // Without pageSize the pull returns all five items and no header.
    auto res = post("/loganal/user/favour/get.action", whole.dump(), "application/json");
    EXPECT_EQ(json::parse(res->body).size(), 5u);
    EXPECT_FALSE(res->has_header(SyncPaths::kNextPageHeader));
}
