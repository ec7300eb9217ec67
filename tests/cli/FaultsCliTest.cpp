// What a user sees when the client's files are damaged or its disk is full: a clear
// message and exit status, and nothing else lost.
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane::test;

namespace {

class FaultsCli : public ::testing::Test {
protected:
    // Each test's home is a fresh temporary folder, removed after the test together with any
    // damaged files set aside.
    void TearDown() override { fs::remove_all(dir); }
    // emplace leaves in place any MORVANEQR_NETWORK the caller already passed, so callers' own
    // environment entries take precedence.
    CliResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        args.insert(args.begin(), {"--home", dir.string()});
        env.emplace("MORVANEQR_NETWORK", "2");
        return runCli(args, "", env);
    }
    // full runs a command with MORVANEQR_DISK_FULL set to 1, the switch under which the client's
    // writes fail as on a full disk.
    CliResult full(std::vector<std::string> args) { return run(std::move(args), {{"MORVANEQR_DISK_FULL", "1"}}); }
    fs::path documents() const { return dir / "Documents"; }
    // Counts the files in Documents whose names start with name followed by ".corrupt-"; rfind at
    // position 0 is a prefix test, and each damaged database set aside adds one.
    size_t asideFiles(const std::string& name) const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(documents()))
            n += e.path().filename().string().rfind(name + ".corrupt-", 0) == 0;
        return n;
    }
    // Either cuts MorvaneQr.sqlite to a third of its size or overwrites it with random bytes of
    // the same length; seed 7 gives the same bytes on every run. The file must already exist, or
    // file_size throws.
    void damage(bool truncate) {
        const fs::path file = documents() / "MorvaneQr.sqlite";
        const auto size = fs::file_size(file);
        if (truncate) {
            fs::resize_file(file, size / 3);
            return;
        }
        std::mt19937 gen(7);
        std::string bytes(size, '\0');
        for (auto& c : bytes)
            c = char(gen());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    fs::path dir = makeTempDir();
};

} // namespace

TEST_F(FaultsCli, ADamagedSharedDatabaseIsRebuiltAndTheCommandsWork) {
    ASSERT_EQ(run({"install"}).exitCode, 0);
    // Two rounds of three damaged files each make the six set-aside files counted after the loop.
    for (bool truncate : {false, true}) {
        SCOPED_TRACE(truncate ? "truncated" : "random bytes");
        // Each of the three commands finds its own damaged file.
        damage(truncate);
        auto interpret = run({"--json", "interpret", "http://www.example.com/"});
        ASSERT_EQ(interpret.exitCode, 0) << interpret.err;
        EXPECT_EQ(json::parse(interpret.out)["type_en"], "http");
        // The command still answers, and it reports the damage on standard error instead of
        // failing.
        EXPECT_NE(interpret.err.find("is damaged"), std::string::npos) << interpret.err;

        damage(truncate);
        auto open = run({"--json", "open", "--from-scan", "http://www.example.com/"});
        ASSERT_EQ(open.exitCode, 0) << open.err;
        EXPECT_EQ(json::parse(open.out)["kind"], "http");
        // A positive historyId shows that open wrote its record into the rebuilt database.
        EXPECT_GT(json::parse(open.out)["historyId"].get<int>(), 0);

        damage(truncate);
        auto install = run({"--json", "install"});
        ASSERT_EQ(install.exitCode, 0) << install.err;
        EXPECT_GT(json::parse(install.out)["qrcodeRules"].get<int>(), 3);
    }
    // Every damaged file is still there.
    EXPECT_EQ(asideFiles("MorvaneQr.sqlite"), 6u);
}

TEST_F(FaultsCli, WritesOnAFullDiskFailWithTheirReason) {
    // The one favourite written while space is available is the baseline that must survive the
    // failed writes.
    ASSERT_EQ(run({"favourites", "add", "kept before"}).exitCode, 0);

    auto add = full({"favourites", "add", "hello"});
    EXPECT_EQ(add.exitCode, 1);
    EXPECT_EQ(add.out.find("收藏成功"), std::string::npos) << add.out;
    EXPECT_NE(add.err.find("收藏失败"), std::string::npos) << add.err;
    EXPECT_NE(add.err.find("full"), std::string::npos) << add.err;

    auto open = full({"open", "--from-scan", "hello"});
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_NE(open.err.find("history record could not be written"), std::string::npos) << open.err;
    EXPECT_NE(open.out.find("history: not recorded"), std::string::npos) << open.out;

    auto login = full({"account", "login-local", R"({"id":"5","imei":"x","accountNumber":"13800000000"})"});
    EXPECT_EQ(login.exitCode, 1);
    EXPECT_NE(login.err.find("login refused"), std::string::npos) << login.err;

    // Space back: nothing was lost and nothing half-done stays.
    auto status = run({"--json", "account"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(json::parse(status.out)["status"], 2);
    auto favourites = run({"--json", "favourites", "list"});
    ASSERT_EQ(favourites.exitCode, 0) << favourites.err;
    EXPECT_EQ(json::parse(favourites.out)["count"], 1);
    auto history = run({"--json", "history", "list"});
    ASSERT_EQ(history.exitCode, 0) << history.err;
    EXPECT_EQ(json::parse(history.out)["count"], 0);
}

TEST_F(FaultsCli, MissingPagesAreInstalledAgainAtLaunch) {
    ASSERT_EQ(run({"install"}).exitCode, 0);
    // Removing the installed wap folder makes the next launch install it again before the page is
    // opened.
    fs::remove_all(documents() / "wap");
    auto open = run({"--json", "open", "--from-scan", "http://www.example.com/"});
    ASSERT_EQ(open.exitCode, 0) << open.err;
    EXPECT_TRUE(fs::is_directory(documents() / "wap" / "wap_res"));
    // No event may carry the network-failure message, so the reinstalled pages load without it.
    for (const auto& e : json::parse(open.out)["events"])
        EXPECT_EQ(e.dump().find("网络挂了"), std::string::npos) << e.dump();
}

TEST_F(FaultsCli, AServiceAddressIsRememberedOnlyAfterASuccessfulCycle) {
    // Nothing listens on port 1 of the loopback address, so the update cycle fails.
    auto refused = run({"update", "--service", "http://127.0.0.1:1", "--timeout", "30"});
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    auto settings = run({"--json", "settings"});
    // The address followed by a closing quote would appear in the settings JSON only if it had
    // been stored.
    EXPECT_EQ(settings.out.find("127.0.0.1:1\""), std::string::npos) << settings.out;

    auto bad = run({"update"}, {{"MORVANEQR_SERVICE", "not a host/at all"}});
    EXPECT_EQ(bad.exitCode, 1);
    // An unusable service address taken from the environment is reported with the variable's name.
    EXPECT_NE(bad.err.find("MORVANEQR_SERVICE"), std::string::npos) << bad.err;
}
