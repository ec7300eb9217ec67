/*
 * Runs the command-line program against a temporary home for business cards, messages, regions,
 * account switching and the personal card, mostly with --json output. The helper ok() expects exit
 * 0 and parses the output. Failures show in exit codes: 1 for a missing item or refused input, and
 * 2 for a command missing its argument. The message store changes with the account, so the order
 * of login and logout calls matters in MessagesFollowTheAccount.
 */
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane::test;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Each test has its own home directory, removed in TearDown.
class CardMessagesCli : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir); }
    CliResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", dir.string(), "--json"});
        return runCli(args);
    }
    // On failure ok() records the error and returns a null json, so the test continues with empty
    // values.
    json ok(const std::vector<std::string>& args) {
        auto r = cli(args);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return r.exitCode == 0 ? json::parse(r.out) : json();
    }
    fs::path dir = makeTempDir();
};

} // namespace

// A card made with every option must parse back into the same fields.
TEST_F(CardMessagesCli, CardParseGivesBackEveryFieldOfAMadeCard) {
    auto made = ok({"make",        "card",         "--name",     "张三", "--tel",     "13800000000",
                    "--company",   "墨万科技",     "--position", "经理", "--email",   "zs@x.cn",
                    "--weibo",     "weibo.com/zs", "--url",      "x.cn", "--address", "上海市人民路1号",
                    "--note-kind", "QQ",           "--note",     "12345"});
    ASSERT_TRUE(made.contains("content"));
    // The made card's content is fed straight back to the parser.
    auto card = ok({"card", "parse", made["content"]});
    EXPECT_EQ(card, (json{{"nameCard", "张三"},
                          {"jobCard", "经理"},
                          {"companyCard", "墨万科技"},
                          {"phoneNumCard", "13800000000"},
                          {"phone", nullptr},
                          {"fax", nullptr},
                          {"emailCard", "zs@x.cn"},
                          {"URLCard", "http://x.cn"},
                          {"weiboCard", "http://weibo.com/zs"},
                          {"addressCard", "上海市人民路1号"},
                          {"zip", nullptr},
                          {"nickName", nullptr},
                          {"qqCard", "Q Q:12345"},
                          {"note", "Q Q:12345"}}))
        << made["content"];

    // Without --json, only the fields that are present are printed, one "key: value" per line.
    auto human = runCli({"--home", dir.string(), "card", "parse", "MECARD:N:Li;TEL:123;;"});
    EXPECT_EQ(human.exitCode, 0);
    EXPECT_EQ(human.out, "nameCard: Li\nphoneNumCard: 123\n");
    // Text that is not a card exits 1.
    EXPECT_EQ(runCli({"--home", dir.string(), "card", "parse", "plain text"}).exitCode, 1);
}

// A fresh home holds one unread welcome message in the shared store.
TEST_F(CardMessagesCli, MessagesListShowMarksReadAndDelete) {
    auto list = ok({"messages"});
    EXPECT_EQ(list["store"], "shared");
    // The welcome message is the only group and the only message.
    ASSERT_EQ(list["groups"].size(), 1u) << "the welcome message of the install";
    const json welcome = list["groups"][0]["messages"][0];
    EXPECT_EQ(welcome["read"], false);
    EXPECT_EQ(list["unread"], 1);
    const std::string id = std::to_string(welcome["id"].get<int64_t>());

    // Showing a message marks it read, so the unread count drops to 0.
    auto shown = ok({"messages", "show", id});
    EXPECT_EQ(shown["read"], true);
    EXPECT_EQ(shown["title"], welcome["title"]);
    EXPECT_EQ(ok({"messages", "list"})["unread"], 0);

    EXPECT_EQ(ok({"messages", "delete", id})["deleted"], welcome["id"]);
    EXPECT_TRUE(ok({"messages"})["groups"].empty());
    // Delete returns the deleted id; afterwards show and delete of a missing id exit 1, and show
    // without an id exits 2.
    EXPECT_EQ(cli({"messages", "show", id}).exitCode, 1) << "a deleted message is gone";
    EXPECT_EQ(cli({"messages", "delete", "999"}).exitCode, 1);
    EXPECT_EQ(cli({"messages", "show"}).exitCode, 2);
}

// Regions come one level at a time: no argument gives the top level, and an id gives its children.
TEST_F(CardMessagesCli, RegionsOneLevelAtATime) {
    auto top = ok({"regions"});
    ASSERT_FALSE(top.empty());
    // The first top-level entry is 北京 with id 3 under parent 2.
    EXPECT_EQ(top[0], (json{{"region_id", 3}, {"region_name", "北京"}, {"parent_id", 2}, {"parent_name", "全国"}}));
    auto beijing = ok({"regions", "3"});
    ASSERT_FALSE(beijing.empty());
    EXPECT_EQ(beijing[0]["parent_name"], "北京");
    // An unknown region id exits 1.
    EXPECT_EQ(cli({"regions", "987654"}).exitCode, 1);
}

// The message store follows the account: shared when logged out, per-user when logged in.
TEST_F(CardMessagesCli, MessagesFollowTheAccount) {
    ASSERT_EQ(ok({"messages"})["unread"], 1);
    // Logs in locally from a JSON account record.
    auto login = cli({"account", "login-local", R"({"id":"1001","imei":"x","accountNumber":"13800000000"})"});
    ASSERT_EQ(login.exitCode, 0) << login.err;
    auto mine = ok({"messages"});
    EXPECT_EQ(mine["store"], "per-user");
    // The new user's store starts empty, and id 1 from it cannot be shown.
    EXPECT_TRUE(mine["groups"].empty()) << "the shared welcome message is not the user's";
    EXPECT_EQ(cli({"messages", "show", "1"}).exitCode, 1);
    ASSERT_EQ(cli({"account", "logout"}).exitCode, 0);
    auto shared = ok({"messages"});
    EXPECT_EQ(shared["store"], "shared");
    EXPECT_EQ(shared["unread"], 1);
}

// The personal card has a full life: none at first, refused when blank, made, edited, shown as a
// PNG, deleted and taken from a scan.
TEST_F(CardMessagesCli, PersonalCardIsMadeShownAndDeleted) {
    auto none = cli({"card", "show"});
    EXPECT_EQ(none.exitCode, 1);

    // A name of only spaces counts as empty and is refused with "姓名不能为空".
    auto refused = cli({"card", "edit", "--name", "  ", "--tel", "138"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("姓名不能为空"), std::string::npos) << refused.err;

    // --company-kind becomes a prefix of the company, and --im is stored in the NOTE field as
    // "QQ:12345".
    auto made = ok({"card", "edit", "--name", "O'Neil", "--tel", "13800000000", "--company", "复旦大学",
                    "--company-kind", "学校", "--im", "12345"});
    EXPECT_EQ(made["companyCard"], "学校:复旦大学");
    EXPECT_EQ(made["nameCard"], "O'Neil");
    // The stored code puts the fields in the order N, ORG, TEL, NOTE, with the apostrophe in the
    // name kept as it is.
    EXPECT_EQ(made["content"], "MECARD:N:O'Neil;ORG:学校:复旦大学;TEL:13800000000;NOTE:QQ:12345;;");

    // A change keeps what it does not name, and the stored card shows the same code.
    ok({"card", "edit", "--job", "讲师"});
    // show with --png also writes the card's code as an image, checked only for being non-empty.
    const fs::path png = dir / "card.png";
    auto shown = ok({"card", "show", "--png", png.string()});
    // The later edit added only the TIL field and kept the rest.
    EXPECT_EQ(shown["content"], "MECARD:N:O'Neil;ORG:学校:复旦大学;TIL:讲师;TEL:13800000000;NOTE:QQ:12345;;");
    EXPECT_TRUE(fs::file_size(png) > 0);

    ok({"card", "delete"});
    EXPECT_EQ(cli({"card", "show"}).exitCode, 1);

    // A scanned card becomes the personal card with its whole company text.
    auto scanned = ok({"card", "from-scan", "MECARD:N:王芳;ORG:Morvane;TEL:13900000000;;"});
    // Taken from a scan, the card keeps the whole ORG text and gains the "公司:" prefix as its
    // company kind.
    EXPECT_EQ(scanned["nameCard"], "王芳");
    EXPECT_EQ(scanned["companyCard"], "公司:Morvane");
    EXPECT_EQ(ok({"card", "show"})["phoneNumCard"], "13900000000");
}
