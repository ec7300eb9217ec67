/*
 * End-to-end tests of the edit-code command against a live reference service. The fixture writes a
 * rule set holding two codes and starts the service over it. It then runs the CLI with its own
 * home, reaching the service through MORVANEQR_SERVICE. Each test checks the CLI's JSON report and
 * then reads back what the service actually serves from its content endpoint. The last test posts
 * raw bodies straight to the update endpoint. SetUp must start the service before cli() or
 * served() read its port, and TearDown stops it before deleting its files.
 */
#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {

// The reference service holding two editable codes, and a client home pointed at it.
class EditCode : public ::testing::Test {
protected:
    void SetUp() override {
        // The service reads this rule set when it starts. The first code carries an extra field,
        // which shows up in the "before" report but not in what gets sent. The second code starts
        // as text (type 3), so a same-kind edit has content to reuse.
        writeFileAtomic(dir / "ruleset.json",
                        json{{"version", 1},
                             {"doviCodes",
                              {{"ZQ_DV_Ab12", {{"type", 6}, {"content", "li@x.cn"}, {"extra", "kept"}}},
                               {"ZQ_DV_Text", {{"type", 3}, {"content", "旧的文本"}}}}}}
                            .dump());
        service = std::make_unique<ServiceProcess>(dir, db);
        // An ASSERT here aborts the test when the service failed to start, and the banner shows
        // why.
        ASSERT_TRUE(service->running()) << service->banner();
    }
    void TearDown() override {
        // The service is stopped first so that its database and folders are no longer in use when
        // they are removed.
        service.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove(db, ec);
        fs::remove_all(db.string() + ".uploads", ec); // the service's upload folder beside its database
        fs::remove_all(home, ec);
    }
    CliResult cli(std::vector<std::string> args) {
        // Prepending the home and --json makes every call use this fixture's home and print JSON
        // that the tests parse.
        args.insert(args.begin(), {"--home", home.string(), "--json"});
        return runCli(args, "", {{"MORVANEQR_SERVICE", "127.0.0.1:" + std::to_string(service->port())}});
    }
    // The content the service now serves for a code; null when it answers 404.
    json served(const std::string& uuid) {
        httplib::Client client(service->base());
        auto res = client.Get("/loganal/dovi/content.action?uuid=" + uuid);
        // A failed request or any non-200 answer, such as 404 for an unknown code, yields null,
        // which the tests compare against nullptr.
        if (!res || res->status != 200)
            return nullptr;
        return json::parse(res->body);
    }

    fs::path dir = makeTempDir("morvane-dovi");
    // The database sits beside dir rather than inside it, so a folder D gives D.sqlite next to it;
    // that is why TearDown removes it separately.
    fs::path db = dir.parent_path() / (dir.filename().string() + ".sqlite");
    fs::path home = makeTempDir("morvane-dovi-home");
    std::unique_ptr<ServiceProcess> service;
};

} // namespace

TEST_F(EditCode, AnEmailCodeEditedAsATelephoneIsSavedAndReadBack) {
    // The phone number has surrounding spaces, yet "sent" expects "10086", so the CLI trims it;
    // the type also changes from 6 to 5.
    auto r = cli({"edit-code", "ZQ_DV_Ab12", "tel", "--tel", " 10086 "});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    auto out = json::parse(r.out);
    EXPECT_EQ(out["before"], (json{{"type", 6}, {"uuid", "ZQ_DV_Ab12"}, {"content", "li@x.cn"}, {"extra", "kept"}}));
    EXPECT_EQ(out["sent"], (json{{"type", 5}, {"uuid", "ZQ_DV_Ab12"}, {"content", "10086"}}));
    EXPECT_EQ(out["saved"], true);
    EXPECT_EQ(out["message"], "亲，你的Dovi已经保存完毕，再扫扫看");
    // Here "after" equals "sent", so the held "extra" field is dropped by the save.
    EXPECT_EQ(out["after"], out["sent"]);
    EXPECT_EQ(served("ZQ_DV_Ab12"), out["sent"]);
}

TEST_F(EditCode, TheSameKindStartsFromTheHeldContent) {
    // Without --text, the content sent is the text the code already holds.
    auto r = cli({"edit-code", "ZQ_DV_Text", "text"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(json::parse(r.out)["sent"], (json{{"type", 3}, {"uuid", "ZQ_DV_Text"}, {"content", "旧的文本"}}));
    // Switching to a card replaces "content" with the card_ fields, and the semicolon in the
    // address survives unchanged.
    r = cli({"edit-code", "ZQ_DV_Text", "card", "--name", "张三", "--tel", "13800000000", "--address", "上海; 1号"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(served("ZQ_DV_Text"), (json{{"type", 4},
                                          {"uuid", "ZQ_DV_Text"},
                                          {"card_name", "张三"},
                                          {"card_tel", "13800000000"},
                                          {"card_adr", "上海; 1号"}}));
}

TEST_F(EditCode, UnknownCodesInvalidInputAndAnAbsentServiceChangeNothing) {
    // This snapshot is compared after the restart at the end, showing that none of the three
    // failures changed the held content.
    const json held = served("ZQ_DV_Ab12");
    auto unknown = cli({"edit-code", "ZQ_DV_Nope", "text", "--text", "x"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("保存失败，请重试"), std::string::npos) << unknown.err;
    EXPECT_EQ(json::parse(unknown.out)["saved"], false);
    EXPECT_EQ(served("ZQ_DV_Nope"), nullptr) << "an unknown code is not created by a save";

    // The CLI rejects "12" with its phone-format message.
    auto invalid = cli({"edit-code", "ZQ_DV_Ab12", "tel", "--tel", "12"});
    EXPECT_EQ(invalid.exitCode, 1);
    EXPECT_NE(invalid.err.find("电话输入格式不正确,请重新输入"), std::string::npos) << invalid.err;

    const int port = service->port();
    service.reset(); // the service is gone
    // This calls runCli directly because cli() reads service->port(), and service is null here.
    auto gone = runCli({"--home", home.string(), "edit-code", "ZQ_DV_Ab12", "text", "--text", "x"}, "",
                       {{"MORVANEQR_SERVICE", "127.0.0.1:" + std::to_string(port)}});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_NE(gone.err.find("保存失败，请重试"), std::string::npos) << gone.err;

    // A new service over the same dir and db must still serve the earlier content.
    service = std::make_unique<ServiceProcess>(dir, db);
    ASSERT_TRUE(service->running());
    EXPECT_EQ(served("ZQ_DV_Ab12"), held);
}

TEST_F(EditCode, TheServiceAcceptsSavesOnlyForCodesItHolds) {
    httplib::Client client(service->base());
    struct Case {
        std::string body;
        bool saved;
    };
    // Only an object whose uuid is a string naming a held code is saved.
    const std::vector<Case> cases = {
        {R"({"type":3,"uuid":"ZQ_DV_Text","content":"新"})", true},
        {R"({"type":3,"uuid":"ZQ_DV_Other","content":"x"})", false},
        {R"({"type":3,"content":"no uuid"})", false},
        {R"({"type":3,"uuid":7})", false},
        {"not json", false},
        {"[1]", false},
    };
    for (const auto& c : cases) {
        auto res = client.Post("/loganal/updatecontent.action", c.body, "application/json");
        ASSERT_TRUE(res) << c.body;
        // Every reply, even to a body that is not JSON, is JSON carrying a "result" field.
        EXPECT_EQ(json::parse(res->body)["result"], c.saved) << c.body;
    }
    EXPECT_EQ(served("ZQ_DV_Text")["content"], "新");
    // A refused save for an unknown uuid does not create that code.
    EXPECT_EQ(served("ZQ_DV_Other"), nullptr);
}
