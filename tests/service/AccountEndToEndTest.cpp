/*
 * Drives the command-line client end to end against a reference service started for each test,
 * with each client home under the temp directory standing for a separate machine. SetUp starts the
 * service with an outbox log and a short-message gateway key. Every cli call then names its home,
 * asks for JSON output and is pointed at the service's port. Tests register through a simulated
 * inbound short message, then sync history, favourites and the card between two homes. Others
 * check that wrong passwords and stale check codes are refused, that another account's identity
 * can neither read nor write rows, and that a sync killed at any write loses and doubles nothing.
 */
#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"
#include "platform/Preferences.h"
#include "platform/Text.h"
#include "store/Database.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <set>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {

// The key the service is started with and the one deliverShortMessage sends in its header; if the
// two differed, inbound messages would be refused and registration could never finish.
constexpr const char* kGatewayKey = "e2e-gateway-key";

// The reference service with its outbox log and short-message gateway, and client homes
// pointed at it.
class AccountEndToEnd : public ::testing::Test {
protected:
    // The ruleset file goes into the directory before the service is started on it. The gateway
    // key variable is present only while the service is constructed and is removed before any
    // client command runs.
    void SetUp() override {
        writeFileAtomic(dir / "ruleset.json", json{{"version", 1}}.dump());
        ::setenv("MORVANEQR_SMS_GATEWAY_KEY", kGatewayKey, 1);
        service = std::make_unique<ServiceProcess>(dir, dir / "service.sqlite",
                                                   std::vector<std::string>{"--outbox", outbox.string()});
        ::unsetenv("MORVANEQR_SMS_GATEWAY_KEY");
        // On a failed start the service's banner is printed with the failure.
        ASSERT_TRUE(service->running()) << service->banner();
    }
    void TearDown() override {
        // The service is stopped first, so it no longer holds its database and outbox while the
        // directory is removed.
        service.reset();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing inside TearDown.
        fs::remove_all(dir, ec);
    }

    fs::path home(const std::string& name) { return dir / name; }
    // The args vector is taken by value so the prefix can be inserted in front of it. For example,
    // cli(a, {"sync"}) runs "--home <dir>/a --json sync". MORVANEQR_SERVICE always names this
    // test's service, overriding any value the caller put under that key.
    CliResult cli(const fs::path& home, std::vector<std::string> args, const std::string& input = "",
                  std::map<std::string, std::string> env = {}) {
        args.insert(args.begin(), {"--home", home.string(), "--json"});
        env["MORVANEQR_SERVICE"] = "127.0.0.1:" + std::to_string(service->port());
        return runCli(args, input, env);
    }
    json cliJson(const fs::path& home, std::vector<std::string> args, const std::string& input = "") {
        auto r = cli(home, std::move(args), input);
        // Parsing does not throw. Output that is not a JSON object becomes an empty object, so
        // exitCode and stderr can still be attached and printed by the assertions. A failed
        // command with empty stdout, for example, gives {"exitCode":1,"stderr":"..."}.
        auto value = json::parse(r.out, nullptr, false);
        if (value.is_discarded() || !value.is_object())
            value = json::object();
        value["exitCode"] = r.exitCode;
        value["stderr"] = r.err;
        return value;
    }
    // What the short-message gateway does when the registration's message arrives.
    bool deliverShortMessage(const std::string& from, const std::string& text) {
        // Posts form data to the service's inbound path with the gateway key header. It returns
        // true only for a 200 reply whose JSON result is true.
        httplib::Client gateway("127.0.0.1", service->port());
        auto res = gateway.Post("/loganal/sms/inbound.action", {{"X-Gateway-Key", kGatewayKey}},
                                "from=" + from + "&text=" + text, "application/x-www-form-urlencoded");
        return res && res->status == 200 && json::parse(res->body)["result"] == true;
    }
    // Reads the newest check code the service wrote to the outbox log for that number.
    std::string lastCodeTo(const std::string& number) { return test::lastCheckCode(outbox, number); }
    // Registers `number` from `home` as a new user does, and logs in there.
    void registerUser(const fs::path& h, const std::string& number, const std::string& password) {
        // The steps run in the order a new user meets them. register returns the text of the
        // message to send, and set-password reports status 1. A poll before delivery must answer
        // ok false. After the gateway delivers that text from the number, a poll answers status 0
        // with the number, and only then does login work.
        auto sms = cliJson(h, {"account", "register", "--accept-agreement"});
        ASSERT_EQ(sms["exitCode"], 0) << sms;
        auto set = cliJson(h, {"account", "set-password", "--password-stdin"}, password + "\n" + password + "\n");
        ASSERT_EQ(set["exitCode"], 0) << set;
        EXPECT_EQ(set["status"], 1) << "registered, waiting for the account number";
        auto early = cliJson(h, {"account", "poll"});
        EXPECT_EQ(early["ok"], false) << "the message has not arrived yet";
        // The register reply's text is what ties the incoming message, and so the number, to this
        // home's registration.
        ASSERT_TRUE(deliverShortMessage(number, sms["text"]));
        auto poll = cliJson(h, {"account", "poll"});
        ASSERT_EQ(poll["exitCode"], 0) << poll;
        EXPECT_EQ(poll["status"], 0);
        EXPECT_EQ(poll["accountNumber"], number);
        auto in = cliJson(h, {"account", "login", number, "--password-stdin"}, password + "\n");
        ASSERT_EQ(in["exitCode"], 0) << in;
    }
    // Collects the scanCode of every record in every group. A multiset keeps duplicates, so an
    // item listed twice makes the comparison fail.
    std::multiset<std::string> listed(const fs::path& h, const std::string& list) {
        std::multiset<std::string> codes;
        auto out = cliJson(h, {list, "list"});
        for (auto& group : out["groups"])
            for (auto& record : group["records"])
                codes.insert(record["scanCode"].get<std::string>());
        return codes;
    }

    // The live rows of a table in the home's per-user store, each row once per UUID; a row
    // still due for upload after a completed sync, or a UUID held twice, fails the test.
    std::multiset<std::string> storedRows(const fs::path& h, const std::string& table) {
        std::multiset<std::string> codes;
        std::error_code ec;
        // There is one store per user directory. If Documents/user is missing, ec is set, the loop
        // runs zero times and the result is empty.
        for (const auto& user : fs::directory_iterator(h / "Documents/user", ec)) {
            auto db = Database::open(user.path() / "morvane_user.sqlite", true);
            // A directory without an openable store is skipped rather than failing.
            if (!db)
                continue;
            // Any table other than History is checked on favourUUID.
            const std::string uuid = table == "History" ? "historyUUID" : "favourUUID";
            EXPECT_EQ(db->queryOne("SELECT COUNT(*) AS n FROM " + table + " WHERE isNeedSync=1")->integer("n"), 0);
            // COUNT(*) minus COUNT(DISTINCT uuid) counts the surplus rows. UUIDs X, X and Y give 3
            // - 2 = 1. A NULL UUID also makes this non-zero, because COUNT(DISTINCT) skips NULLs.
            EXPECT_EQ(db->queryOne("SELECT COUNT(*) - COUNT(DISTINCT " + uuid + ") AS n FROM " + table)->integer("n"),
                      0);
            // Rows with isdel -1 are left out as deleted; every other row counts.
            for (const auto& row : db->query("SELECT scanCode FROM " + table + " WHERE isdel<>-1"))
                codes.insert(row.text("scanCode"));
        }
        return codes;
    }

    // Each test gets a fresh temp directory, set before SetUp runs. The outbox log and every home
    // live under it.
    fs::path dir = makeTempDir("morvane-accounts-e2e");
    fs::path outbox = dir / "outbox.log";
    std::unique_ptr<ServiceProcess> service;
};

} // namespace

TEST_F(AccountEndToEnd, ANewUserSeesTheSameListsOnTwoMachines) {
    const fs::path a = home("a"), b = home("b");
    // Two scans and a favourite exist on A before the first full sync uploads them.
    registerUser(a, "13800000001", "abc123");
    ASSERT_EQ(cli(a, {"open", "http://example.com/one", "--from-scan"}).exitCode, 0);
    ASSERT_EQ(cli(a, {"open", "tel:10086", "--from-scan"}).exitCode, 0);
    ASSERT_EQ(cliJson(a, {"favourites", "add", "http://example.com/fav"})["added"], true);
    auto first = cliJson(a, {"sync"});
    ASSERT_EQ(first["exitCode"], 0) << first;

    // A second machine: the same account, its own scan, one sync.
    auto in = cliJson(b, {"account", "login", "13800000001", "--password-stdin"}, "abc123\n");
    // The second home has never registered; a login with the same number and password is enough.
    ASSERT_EQ(in["exitCode"], 0) << in;
    ASSERT_EQ(cli(b, {"open", "http://example.com/from-b", "--from-scan"}).exitCode, 0);
    // B's sync both sends its own scan and receives A's rows, so B's lists hold the union.
    auto onB = cliJson(b, {"sync", "--history", "--favourites"});
    ASSERT_EQ(onB["exitCode"], 0) << onB;
    EXPECT_EQ(listed(b, "history"),
              (std::multiset<std::string>{"http://example.com/one", "tel:10086", "http://example.com/from-b"}));
    EXPECT_EQ(listed(b, "favourites"), (std::multiset<std::string>{"http://example.com/fav"}));

    // A deletion on B reaches A; nothing is doubled by syncing again.
    auto historyB = cliJson(b, {"history", "list"});
    // Looks up B's local row id for the tel entry, because delete takes that id rather than the
    // scan text.
    std::string telId;
    for (auto& group : historyB["groups"])
        for (auto& record : group["records"])
            if (record["scanCode"] == "tel:10086")
                telId = std::to_string(record["id"].get<int64_t>());
    // The deletion is carried the other way: B uploads it, then A pulls it. A syncs twice so that
    // a repeated sync would show any row brought back or doubled.
    ASSERT_FALSE(telId.empty());
    ASSERT_EQ(cli(b, {"history", "delete", telId}).exitCode, 0);
    ASSERT_EQ(cli(b, {"sync"}).exitCode, 0);
    ASSERT_EQ(cli(a, {"sync"}).exitCode, 0);
    ASSERT_EQ(cli(a, {"sync"}).exitCode, 0);
    // A's history has lost only the deleted tel entry, and the favourite is untouched by the
    // history deletion.
    EXPECT_EQ(listed(a, "history"),
              (std::multiset<std::string>{"http://example.com/one", "http://example.com/from-b"}));
    EXPECT_EQ(listed(a, "favourites"), (std::multiset<std::string>{"http://example.com/fav"}));
}

TEST_F(AccountEndToEnd, ACardMadeOnOneMachineReachesTheOtherAndSoDoItsChangeAndDeletion) {
    const fs::path a = home("a"), b = home("b");
    registerUser(a, "13800000006", "card11");
    // B logs in before A has a card: the card screen's pull finds none, and B's own empty
    // card is never sent by a sync.
    auto in = cliJson(b, {"account", "login", "13800000006", "--password-stdin"}, "card11\n");
    ASSERT_EQ(in["exitCode"], 0) << in;
    // card show exits non-zero while no card exists.
    EXPECT_NE(cliJson(b, {"card", "show"})["exitCode"], 0) << "no card on B yet";
    // A card-only sync on B must succeed without sending B's empty card, which would otherwise
    // overwrite the one A makes next.
    ASSERT_EQ(cliJson(b, {"sync", "--card"})["exitCode"], 0);

    // Made on A (saving uploads it); B's card screen pulls it.
    auto made = cliJson(a, {"card", "edit", "--name", "李明", "--tel", "13800000000", "--company", "墨万大学",
                            "--company-kind", "学校", "--im", "12345", "--im-kind", "微信", "--email", "li@x.cn"});
    // The edit on A must succeed. B then shows the card without any explicit sync, so B's show
    // pulls it.
    ASSERT_EQ(made["exitCode"], 0) << made;
    auto onB = cliJson(b, {"card", "show"});
    ASSERT_EQ(onB["exitCode"], 0) << onB;
    EXPECT_EQ(onB["nameCard"], "李明");
    // Company and contact kinds are joined to their values with a colon: kind 学校 and company 墨万大学
    // give 学校:墨万大学.
    EXPECT_EQ(onB["companyCard"], "学校:墨万大学");
    EXPECT_EQ(onB["qqCard"], "微信:12345");
    // The generated card code must be identical on both machines.
    EXPECT_EQ(onB["content"], made["content"]) << "the same code on both machines";

    // Changed on B: A sees the change.
    ASSERT_EQ(cliJson(b, {"card", "edit", "--job", "总监"})["exitCode"], 0);
    auto onA = cliJson(a, {"card", "show"});
    EXPECT_EQ(onA["jobCard"], "总监") << onA;
    EXPECT_EQ(onA["nameCard"], "李明");
    // The content lists the fields in the order N, ORG, TIL, TEL, EMAIL, NOTE and ends with ";;".
    // The contact kind and number go into NOTE.
    EXPECT_EQ(onA["content"],
              "MECARD:N:李明;ORG:学校:墨万大学;TIL:总监;TEL:13800000000;EMAIL:li@x.cn;NOTE:微信:12345;;");

    // Deleted on A: gone on B too.
    ASSERT_EQ(cliJson(a, {"card", "delete"})["exitCode"], 0);
    // A's delete reaches B, and neither home can show the card afterwards.
    EXPECT_NE(cliJson(b, {"card", "show"})["exitCode"], 0) << "deleted on A, so gone on B";
    EXPECT_NE(cliJson(a, {"card", "show"})["exitCode"], 0);
}

TEST_F(AccountEndToEnd, WrongPasswordsAndStaleCheckCodesAreRefused) {
    const fs::path a = home("a");
    registerUser(a, "13800000002", "right1");
    // A logout first, so the following logins are checked on their own.
    ASSERT_EQ(cli(a, {"account", "logout"}).exitCode, 0);
    auto wrong = cliJson(a, {"account", "login", "13800000002", "--password-stdin"}, "wrong1\n");
    // A wrong password exits 1, with that message and status 2.
    EXPECT_EQ(wrong["exitCode"], 1);
    EXPECT_EQ(wrong["messages"], json::array({"账户名或密码错误"}));
    EXPECT_EQ(wrong["status"], 2);
    // The password is never an argument.
    EXPECT_EQ(cli(a, {"account", "login", "13800000002", "right1"}).exitCode, 2);

    auto find = cliJson(a, {"account", "find-password", "13800000002"});
    ASSERT_EQ(find["exitCode"], 0) << find;
    const std::string code = lastCodeTo("13800000002");
    // find-password makes the service write a six-character code to the outbox.
    ASSERT_EQ(code.size(), 6u);
    auto reset = cliJson(a, {"account", "reset-password", "13800000002", "--code", code, "--password-stdin"},
                         "new123\nnew123\n");
    ASSERT_EQ(reset["exitCode"], 0) << reset;
    EXPECT_EQ(reset["status"], 0);
    // Reusing the code that already reset the password fails with the same message an expired code
    // gets.
    auto reused = cliJson(a, {"account", "reset-password", "13800000002", "--code", code, "--password-stdin"},
                          "evil12\nevil12\n");
    EXPECT_EQ(reused["exitCode"], 1);
    EXPECT_EQ(reused["messages"].back(), "验证码错误或已过期");
    EXPECT_EQ(cliJson(a, {"account", "login", "13800000002", "--password-stdin"}, "new123\n")["exitCode"], 0);

    // A service whose codes expire at once refuses the code it just sent.
    service.reset();
    service = std::make_unique<ServiceProcess>(
        dir, dir / "service.sqlite",
        std::vector<std::string>{"--outbox", outbox.string(), "--code-seconds", "0", "--resend-seconds", "0"});
    ASSERT_TRUE(service->running()) << service->banner();
    ASSERT_EQ(cli(a, {"account", "find-password", "13800000002"}).exitCode, 0);
    // lastCodeTo picks the newest code, which is the one the restarted service sent.
    auto expired = cliJson(
        a, {"account", "reset-password", "13800000002", "--code", lastCodeTo("13800000002"), "--password-stdin"},
        "late12\nlate12\n");
    // Even the code just sent is refused when code-seconds is 0.
    EXPECT_EQ(expired["exitCode"], 1);
    EXPECT_EQ(expired["messages"].back(), "验证码错误或已过期");
}

TEST_F(AccountEndToEnd, AClientOfAnotherAccountCannotReachTheRows) {
    const fs::path a = home("a"), b = home("b");
    registerUser(a, "13800000003", "aaa111");
    // A's private scan reaches the service before B exists.
    ASSERT_EQ(cli(a, {"open", "http://example.com/private", "--from-scan"}).exitCode, 0);
    ASSERT_EQ(cli(a, {"sync"}).exitCode, 0);
    registerUser(b, "13800000004", "bbb111");

    // B's identity, sent with A's number, as a changed client would.
    Preferences prefs(b / "Preferences.plist");
    // B's identity is read straight from B's preferences under UserIMEI and then sent by raw HTTP,
    // bypassing the CLI.
    const std::string identityB = prefs.getString("UserIMEI");
    ASSERT_FALSE(identityB.empty());
    httplib::Client client("127.0.0.1", service->port());
    auto read =
        client.Post("/loganal/user/history/get.action",
                    json{{"accountNumber", "13800000003"}, {"imei", identityB}, {"historyList", json::array()}}.dump(),
                    "application/json");
    ASSERT_TRUE(read);
    EXPECT_EQ(json::parse(read->body)["result"], false);
    // The reply must not carry A's scan text in any field, not just fail its result.
    EXPECT_EQ(read->body.find("private"), std::string::npos);
    auto write = client.Post(
        "/loganal/user/history/syn.action",
        json{{"accountNumber", "13800000003"},
             {"imei", identityB},
             {"historyBeans", {{{"historyUUID", "X"}, {"historyStatus", 1}, {"historyContent", "planted"}}}}}
            .dump(),
        "application/json");
    // The upload under A's number is refused.
    EXPECT_EQ(json::parse(write->body)["result"], false);
    ASSERT_EQ(cli(a, {"sync"}).exitCode, 0);
    // After A's own sync, A holds only its private item, so the planted row never entered A's
    // rows. B also has no history.
    EXPECT_EQ(listed(a, "history"), (std::multiset<std::string>{"http://example.com/private"}));
    EXPECT_TRUE(listed(b, "history").empty());
}

TEST_F(AccountEndToEnd, AClientKilledAnywhereInASyncLosesAndDoublesNothing) {
    const fs::path seed = home("seed"), other = home("other");
    // The seed home is registered, then copied for every run below.
    registerUser(seed, "13800000005", "kkk111");
    // Rows on the service that the seed home lacks, from another machine of the account.
    ASSERT_EQ(cli(other, {"account", "login", "13800000005", "--password-stdin"}, "kkk111\n").exitCode, 0);
    std::multiset<std::string> all;
    for (int i = 0; i < 4; ++i) {
        const std::string text = "http://example.com/other/" + std::to_string(i);
        ASSERT_EQ(cli(other, {"open", text, "--from-scan"}).exitCode, 0);
        all.insert(text);
    }
    ASSERT_EQ(cli(other, {"sync", "--history"}).exitCode, 0);
    // Five local scans and one favourite on the seed stay unsynced. The expected history is all
    // nine texts.
    for (int i = 0; i < 5; ++i) {
        const std::string text = "http://example.com/seed/" + std::to_string(i);
        ASSERT_EQ(cli(seed, {"open", text, "--from-scan"}).exitCode, 0);
        all.insert(text);
    }
    ASSERT_EQ(cliJson(seed, {"favourites", "add", "http://example.com/kept"})["added"], true);

    bool completedWithoutFault = false;
    // after is the number of writes allowed before the injected fault. It takes 0 to 29, then 30,
    // 35 and on to 195, at most 64 runs. The loop stops once a run finishes without the fault,
    // meaning after exceeded the writes a whole sync makes.
    for (int after = 0; after < 200 && !completedWithoutFault; after += (after < 30 ? 1 : 5)) {
        const fs::path h = dir / ("k" + std::to_string(after));
        // Each run starts from an untouched copy of the seed. The service, however, keeps whatever
        // earlier runs uploaded, so later runs meet rows the seed already sent.
        fs::copy(seed, h, fs::copy_options::recursive);
        auto killed =
            cli(h, {"sync", "--history", "--favourites"}, "", {{"MORVANEQR_WRITE_FAULT_AFTER", std::to_string(after)}});
        // Exit 0 means the fault never fired. Any other exit than 70 fails the run.
        if (killed.exitCode == 0)
            completedWithoutFault = true;
        else
            ASSERT_EQ(killed.exitCode, 70) << after << killed.out << killed.err;
        // A second sync without the fault must finish. The home must then hold all nine history
        // rows, each UUID once, none left due for upload, and just the one favourite.
        auto next = cli(h, {"sync", "--history", "--favourites"});
        ASSERT_EQ(next.exitCode, 0) << after << next.out << next.err;
        EXPECT_EQ(storedRows(h, "History"), all) << after;
        EXPECT_EQ(storedRows(h, "Collection"), (std::multiset<std::string>{"http://example.com/kept"})) << after;
        fs::remove_all(h);
    }
    // Ensures the range was long enough to reach a full sync; otherwise only interrupted syncs
    // were checked.
    EXPECT_TRUE(completedWithoutFault);
    // The service holds each row once, whichever run brought it.
    EXPECT_EQ(listed(other, "history").size(), 4u);
    ASSERT_EQ(cli(other, {"sync", "--history"}).exitCode, 0);
    EXPECT_EQ(listed(other, "history"), all);
}
