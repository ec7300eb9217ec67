// `morvaneqr sync` against a service that answers what a broken or hostile one might: a
// small HTTP server in the test, on loopback, with scripted replies.
#include "support/RunCli.h"
#include "support/TestHome.h"

#include "platform/Preferences.h"
#include "store/Database.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {

// The loopback server is bound in `SetUp` and serves on its own thread. Tests register replies
// with `answer` before running the command. The fixture also writes preferences for user "7", the
// same id as the user folder that `dueRows` reads.
class SyncCli : public ::testing::Test {
protected:
    void SetUp() override {
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // A home logged in to an account of this service.
        Preferences prefs(home / "Preferences.plist");
        ASSERT_TRUE(prefs.setMany({{"UserID", "7"},
                                   {"AccountNumber", "13800000000"},
                                   {"UserIMEI", "0123456789ABCDEF0123456789ABCDEF"},
                                   {"UserStates", 0}}));
    }
    // Waits until the listening thread has entered its loop, so that `stop` reaches it and `join`
    // returns.
    void TearDown() override {
        while (!server.is_running())
            std::this_thread::yield();
        server.stop();
        thread.join();
        std::error_code ec;
        // Uses the error_code overload so that a failed removal cannot throw out of `TearDown`.
        fs::remove_all(dir, ec);
    }
    // Puts "--json", when asked for, right after "--home <path>", and points the command at this
    // test's server through `MORVANEQR_SERVICE`.
    CliResult cli(std::vector<std::string> args, bool json = false) {
        args.insert(args.begin(), {"--home", home.string()});
        if (json)
            args.insert(args.begin() + 2, "--json");
        return runCli(args, "", {{"MORVANEQR_SERVICE", "127.0.0.1:" + std::to_string(port)}});
    }
    // Every POST to `path` gets the same body as JSON, whatever the request holds.
    void answer(const std::string& path, const std::string& body) {
        server.Post(path, [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/json");
        });
    }
    // Counts history rows still flagged for upload, or returns -1 when the user database cannot be
    // opened.
    int64_t dueRows() {
        auto db = Database::open(home / "Documents/user/7/morvane_user.sqlite", true);
        return db ? db->queryOne("SELECT COUNT(*) AS n FROM History WHERE isNeedSync=1")->integer("n") : -1;
    }

    fs::path dir = makeTempDir("morvane-sync-cli");
    fs::path home = dir / "home";
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

} // namespace

TEST_F(SyncCli, AGarbageReplyIsAFailedExchangeAndTheRowsStayDue) {
    // The upload reply starts with bytes that are not JSON and is cut off mid-value, while the
    // pull reply is an empty array.
    answer("/loganal/user/history/syn.action", "\xff\xfe{\"result\":tr");
    answer("/loganal/user/history/get.action", "[]");
    ASSERT_EQ(cli({"open", "http://example.com/a", "--from-scan"}).exitCode, 0);
    ASSERT_EQ(dueRows(), 1);

    auto human = cli({"sync", "--history"});
    EXPECT_EQ(human.exitCode, 1) << human.out << human.err;
    EXPECT_NE(human.out.find("history upload: failed (the reply to the history upload is not"), std::string::npos)
        << human.out;
    auto scripted = cli({"sync", "--history"}, true);
    EXPECT_EQ(scripted.exitCode, 1);
    auto out = json::parse(scripted.out, nullptr, false);
    EXPECT_EQ(out["ok"], false) << scripted.out;
    EXPECT_EQ(out["exchanges"][0]["ok"], false);
    EXPECT_EQ(dueRows(), 1) << "the upload flag stays";
}

TEST_F(SyncCli, MalformedPulledItemsAreCountedAndNotStored) {
    const json good = {{"historyUUID", "G1"},
                       {"historyStatus", 1},
                       {"historyContent", "http://example.com/g"},
                       {"historyTime", "2024-01-01 10:00:00"},
                       {"primaryField", "g"}};
    json second = good;
    second["historyUUID"] = "G2";
    json third = good;
    third["historyUUID"] = "G3";
    // Six items: three well-formed ones with distinct UUIDs, plus a null, a bare number, and an
    // object with wrongly typed fields. So 3 are stored and 3 counted as malformed.
    answer("/loganal/user/history/get.action",
           json::array({good, nullptr, 5, second, json{{"historyUUID", 5}, {"historyStatus", "x"}}, third}).dump());
    auto run = cli({"sync", "--history"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("history pull: done, 0 sent, 6 received, 3 malformed skipped"), std::string::npos)
        << run.out;
    auto db = Database::open(home / "Documents/user/7/morvane_user.sqlite", true);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->queryOne("SELECT COUNT(*) AS n FROM History")->integer("n"), 3);
    EXPECT_EQ(db->queryOne("SELECT COUNT(*) AS n FROM History WHERE scanCode = '' OR scanCode IS NULL")->integer("n"),
              0);
}
