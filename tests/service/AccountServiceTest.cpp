#include "AccountPaths.h"
#include "SqliteAccountStore.h"
#include "SyncPaths.h"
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

// The account and sync paths on loopback, with a clock the test moves and a gateway key.
class AccountService : public ::testing::Test {
protected:
    void SetUp() override {
        store = SqliteAccountStore::open(dir / "service.sqlite");
        ASSERT_TRUE(store);
        AccountPaths::Options options;
        options.outbox = dir / "outbox.log";
        options.codeSeconds = 600;
        options.maxFailures = 3;
        options.lockSeconds = 900;
        options.smsGatewayKey = "gateway-secret";
        options.now = [this] { return now.load(); };
        accounts = std::make_unique<AccountPaths>(store, options);
        syncs = std::make_unique<SyncPaths>(store);
        accounts->mount(server);
        syncs->mount(server);
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    void TearDown() override {
        while (!server.is_running()) // the listening thread has started, so stop() reaches it
            std::this_thread::yield();
        server.stop();
        thread.join();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    httplib::Result post(const std::string& target, const std::string& body = "",
                         const std::string& type = "application/x-www-form-urlencoded") {
        httplib::Client client("127.0.0.1", port);
        return client.Post(target.c_str(), body, type.c_str());
    }
    json postJson(const std::string& target, const std::string& body = "",
                  const std::string& type = "application/x-www-form-urlencoded") {
        auto res = post(target, body, type);
        if (!res || res->status != 200)
            return nullptr;
        auto value = json::parse(res->body, nullptr, false);
        return value.is_discarded() ? json(res->body) : value;
    }
    json sync(const std::string& path, json body) { return postJson(path, body.dump(), "application/json"); }

    // A registered account with a number; returns the login reply.
    json registerAccount(const std::string& device, const std::string& number, const std::string& password) {
        auto set = postJson("/loganal/user/setpwd/login.action", "imei=" + device + "&password=" + text::MD5(password));
        EXPECT_EQ(set["result"], true) << set;
        httplib::Client gateway("127.0.0.1", port);
        auto bound = gateway.Post(AccountPaths::kGatewayPath, {{"X-Gateway-Key", "gateway-secret"}},
                                  "from=" + number + "&text=" + device, "application/x-www-form-urlencoded");
        EXPECT_TRUE(bound && bound->status == 200 && json::parse(bound->body)["result"] == true);
        return login(number, password);
    }
    json login(const std::string& number, const std::string& password) {
        return postJson("/loganal/user/login.action", "accountNumber=" + number + "&password=" + text::MD5(password));
    }
    std::string lastCodeTo(const std::string& number) { return test::lastCheckCode(dir / "outbox.log", number); }

    fs::path dir = test::makeTempDir("morvane-accounts");
    std::shared_ptr<SqliteAccountStore> store;
    std::atomic<int64_t> now{1'700'000'000};
    std::unique_ptr<AccountPaths> accounts;
    std::unique_ptr<SyncPaths> syncs;
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

} // namespace

TEST_F(AccountService, ARegistrationGetsItsNumberFromTheShortMessageAndThenLogsIn) {
    const std::string device = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    auto set = postJson("/loganal/user/setpwd/login.action", "imei=" + device + "&password=" + text::MD5("abc"));
    ASSERT_EQ(set["result"], true);
    const std::string id = set["errorreason"];
    auto exist = [&](const std::string& password) {
        return post("/loganal/user/existUser.action", "imei=" + device + "&password=" + text::MD5(password))->body;
    };
    EXPECT_EQ(exist("abc"), "0");
    // A second password for the same device would take the account over.
    EXPECT_EQ(postJson("/loganal/user/setpwd/login.action", "imei=" + device + "&password=" + text::MD5("x"))["result"],
              false);
    // The gateway path answers only the gateway.
    httplib::Client gateway("127.0.0.1", port);
    auto forged = gateway.Post(AccountPaths::kGatewayPath, {{"X-Gateway-Key", "guess"}},
                               "from=13800000000&text=" + device, "application/x-www-form-urlencoded");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    EXPECT_EQ(exist("abc"), "0");
    auto bound = gateway.Post(AccountPaths::kGatewayPath, {{"X-Gateway-Key", "gateway-secret"}},
                              "from=13800000000&text=" + device, "application/x-www-form-urlencoded");
    ASSERT_TRUE(bound);
    EXPECT_EQ(json::parse(bound->body)["result"], true);
    EXPECT_EQ(exist("wrong"), "0");
    EXPECT_EQ(exist("abc"), "13800000000");

    auto reply = login("13800000000", "abc");
    EXPECT_EQ(reply["result"], true);
    EXPECT_EQ(reply["id"], id);
    EXPECT_EQ(reply["accountNumber"], "13800000000");
    EXPECT_EQ(reply["imei"].get<std::string>().size(), 32u);
    // Two logins, two identities.
    EXPECT_NE(login("13800000000", "abc")["imei"], reply["imei"]);

    // Nothing kept is the digest the client sent, nor derived from it without a salt.
    auto db = Database::open(dir / "service.sqlite");
    const std::string kept = db->queryOne("SELECT password FROM account")->text("password");
    EXPECT_EQ(kept.find(text::MD5("abc")), std::string::npos);
    EXPECT_EQ(kept.rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_EQ(db->queryOne("SELECT COUNT(*) AS n FROM session WHERE digest = ?", {reply["imei"].get<std::string>()})
                  ->integer("n"),
              0);
}

TEST_F(AccountService, RepeatedWrongPasswordsLockTheAccountForAWhile) {
    ASSERT_EQ(registerAccount("DEV-1", "13800000001", "abc")["result"], true);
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
            EXPECT_FALSE(reply["errorreason"].get<std::string>().empty());
        }
    }
    EXPECT_EQ(login("13899999999", "abc")["errorreason"], login("13800000001", "bad")["errorreason"])
        << "an unknown number is refused in the same words";
}

TEST_F(AccountService, ACheckCodeExpiresIsUsedOnceAndOpensOneReset) {
    ASSERT_EQ(registerAccount("DEV-2", "13800000002", "old")["result"], true);
    auto getCode = [&] { return post("/loganal/user/pwd/getCheckCode.action?accountNumber=13800000002")->body; };
    auto check = [&](const std::string& code) {
        return postJson("/loganal/user/pwd/check.action?accountNumber=13800000002&checkcode=" + code);
    };
    auto reset = [&](const std::string& password) {
        return postJson("/loganal/user/pwd/reset.action?accountNumber=13800000002&password=" + text::MD5(password));
    };
    EXPECT_EQ(post("/loganal/user/pwd/getCheckCode.action?accountNumber=13900000000")->body, "");
    EXPECT_EQ(reset("new")["result"], false) << "no reset without a checked code";

    EXPECT_EQ(json::parse(getCode())["result"], true);
    const std::string first = lastCodeTo("13800000002");
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(json::parse(getCode())["result"], false) << "a second code within a minute";
    now += 601;
    EXPECT_EQ(check(first)["result"], false) << "expired";

    EXPECT_EQ(json::parse(getCode())["result"], true);
    const std::string code = lastCodeTo("13800000002");
    EXPECT_EQ(check(code == "000000" ? "000001" : "000000")["result"], false);
    EXPECT_EQ(check(code)["result"], true);
    EXPECT_EQ(check(code)["result"], false) << "used once";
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
    json upA = {{"accountNumber", "13800000010"}, {"imei", a["imei"]}, {"historyBeans", beans}};
    EXPECT_EQ(sync("/loganal/user/history/syn.action", upA)["result"], true);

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
    ASSERT_EQ(listA.size(), 1u);
    EXPECT_EQ(listA[0]["historyContent"], "A's secret");
    auto listB = sync("/loganal/user/history/get.action",
                      {{"accountNumber", "13800000020"}, {"imei", b["imei"]}, {"historyList", json::array()}});
    EXPECT_EQ(listB, json::array());
    EXPECT_EQ(sync("/loganal/user/namecard/get.action", {{"accountNumber", "13800000020"}, {"imei", b["imei"]}}),
              json());
}

TEST_F(AccountService, UploadsReplaceByIdentityAndPullsReturnTheAccountsItems) {
    auto a = registerAccount("DEV-C", "13800000030", "ccc");
    json envelope = {{"accountNumber", "13800000030"}, {"imei", a["imei"]}};
    json up = envelope;
    up["favourBeans"] = {{{"favourUUID", "F1"}, {"favourStatus", 1}, {"favourContent", "one"}},
                         {{"favourUUID", "F2"}, {"favourStatus", 1}, {"favourContent", "two"}},
                         {{"favourStatus", 1}, {"favourContent", "no identity"}},
                         {{"favourUUID", "F3"}, {"favourStatus", 7}, {"favourContent", "bad status"}}};
    EXPECT_EQ(sync("/loganal/user/favour/syn.action", up)["result"], true);
    up["favourBeans"] = {{{"favourUUID", "F1"}, {"favourStatus", -1}, {"favourContent", "one"}}};
    EXPECT_EQ(sync("/loganal/user/favour/syn.action", up)["result"], true);
    json pull = envelope;
    pull["favourList"] = json::array();
    auto list = sync("/loganal/user/favour/get.action", pull);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["favourUUID"], "F1");
    EXPECT_EQ(list[0]["favourStatus"], -1);
    EXPECT_EQ(list[1]["favourContent"], "two");
    EXPECT_TRUE(sync("/loganal/user/history/get.action", pull).empty()) << "the history is another list";

    json card = envelope;
    card["name"] = "张三";
    card["school"] = "北大";
    EXPECT_EQ(sync("/loganal/user/namecard/update.action", card)["result"], true);
    auto got = sync("/loganal/user/namecard/get.action", envelope);
    EXPECT_EQ(got, (json{{"name", "张三"}, {"school", "北大"}}));

    // The profile comes back with the next login, and the head picture is served.
    json profile = envelope;
    profile["nickname"] = "小张";
    profile["userInfo"] = {{"email", "z@x.cn"}, {"marrey", 1}};
    EXPECT_EQ(sync("/loganal/user/info/update.action", profile)["result"], true);
    httplib::Client client("127.0.0.1", port);
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
    httplib::MultipartFormDataItems parts = {{"png", png, "head.png", "image/png"}};
    auto up2 =
        client.Post(("/loganal/user/info/uploadheadpic.action?imei=" + a["imei"].get<std::string>()).c_str(), parts);
    ASSERT_TRUE(up2);
    EXPECT_EQ(json::parse(up2->body)["result"], true);
    auto forged = client.Post("/loganal/user/info/uploadheadpic.action?imei=0123456789ABCDEF0123456789ABCDEF", parts);
    EXPECT_EQ(json::parse(forged->body)["result"], false);
    auto again = login("13800000030", "ccc");
    EXPECT_EQ(again["nickname"], "小张");
    EXPECT_EQ(again["userInfo"]["email"], "z@x.cn");
    EXPECT_EQ(again["userInfo"]["marry"], 1);
    auto pic = client.Get(("/loganal/" + again["headpic"].get<std::string>()).c_str());
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->body, png);
}
