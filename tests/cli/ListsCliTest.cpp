/*
 * Runs the morvaneqr command line against a fresh temporary home and checks favourites, history,
 * interpret, account and export through their printed text, exit codes and JSON. Every command
 * goes through ListsCli::run, which puts --home first and sets MORVANEQR_NETWORK to 2. Within a
 * test, state builds up from one command to the next: a favourite added early is listed, deleted
 * or exported later. In the case tables, exit 1 goes with a request the stored data refuses and
 * exit 2 with malformed arguments.
 */
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane::test;

namespace {

class ListsCli : public ::testing::Test {
protected:
    // The whole temporary home, database and exports included, goes after each test, so no test
    // sees another's records.
    void TearDown() override { std::filesystem::remove_all(dir); }
    CliResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", dir.string()});
        return runCli(args, "", {{"MORVANEQR_NETWORK", "2"}});
    }
    std::filesystem::path dir = makeTempDir();
};

} // namespace

TEST_F(ListsCli, FavouritesOnAFreshHome) {
    auto empty = run({"favourites"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_NE(empty.out.find("No favourites"), std::string::npos);

    EXPECT_EQ(run({"favourites", "add", "hello there"}).exitCode, 0);
    // A second add of the same text is refused with exit 1, and the list below still counts one
    // record.
    auto again = run({"favourites", "add", "hello there"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("不能重复收藏信息"), std::string::npos);

    auto list = run({"--json", "favourites", "list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    auto json = nlohmann::json::parse(list.out);
    EXPECT_EQ(json["count"], 1);
    ASSERT_EQ(json["groups"].size(), 1u);
    // Records come nested inside groups, so the single favourite is the first record of the first
    // group.
    const auto& rec = json["groups"][0]["records"][0];
    EXPECT_EQ(rec["scanCode"], "hello there");
    const std::string id = std::to_string(rec["id"].get<int>());

    // Each case holds the arguments, the expected exit code and a piece of standard error; an
    // empty piece always matches, because find("") returns 0.
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string err;
    } cases[] = {
        {{"favourites", "--page", "2"}, 1, "out of range"},
        {{"favourites", "--kind", "nonsense"}, 1, "unknown kind"},
        {{"favourites", "delete", "999"}, 1, "no favourite with id 999"},
        {{"favourites", "delete", "abc"}, 2, "not a record id"},
        {{"favourites", "delete"}, 2, "exactly one"},
        {{"favourites", "add", "x", "--code-type", "ean"}, 2, "ean"},
        {{"history", "--page", "0"}, 2, ""},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        // Printing args[1] names the failing case, for example "--page" or "delete".
        EXPECT_EQ(r.exitCode, c.exit) << c.args[1] << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The id read back from the JSON list deletes the record, and the count drops from 1 to 0.
    EXPECT_EQ(run({"favourites", "delete", id}).exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(run({"--json", "favourites"}).out)["count"], 0);
}

TEST_F(ListsCli, InterpretAndAccount) {
    auto r = run({"--json", "interpret", "ZQ_M_10ABC"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto json = nlohmann::json::parse(r.out);
    // Only the presence of each key is checked; apart from result, which echoes the input, their
    // values are not.
    for (auto key : {"result", "code_type", "notFoundType", "regex", "regexTypeId", "htmlContent", "summary", "type_en",
                     "type_ch", "allInsteadRegex"})
        EXPECT_TRUE(json.contains(key)) << key;
    EXPECT_EQ(json["result"], "ZQ_M_10ABC");

    // An id that looks like a path, or input that is not JSON, is refused before any login is
    // stored.
    EXPECT_EQ(run({"account", "login-local", "{\"id\":\"../x\"}"}).exitCode, 1);
    EXPECT_EQ(run({"account", "login-local", "not json"}).exitCode, 1);
    auto in = run({"--json", "account", "login-local", R"({"id":"77","imei":"ab","accountNumber":"13900000000"})"});
    ASSERT_EQ(in.exitCode, 0) << in.err;
    // Logging in moves to the per-user store; logout returns to the shared store with status 2 and
    // keeps the last account number.
    EXPECT_EQ(nlohmann::json::parse(in.out)["store"], "per-user");
    auto status = nlohmann::json::parse(run({"--json", "account"}).out);
    EXPECT_EQ(status["status"], 0);
    EXPECT_EQ(status["accountNumber"], "13900000000");
    auto out = nlohmann::json::parse(run({"--json", "account", "logout"}).out);
    EXPECT_EQ(out["status"], 2);
    EXPECT_EQ(out["store"], "shared");
    EXPECT_EQ(out["lastAccount"], "13900000000");
}

// The export is read back by the tools a user hands it to: Python's csv module as a
// spreadsheet would (UTF-8 with its byte-order mark), and a JSON parser.
TEST_F(ListsCli, ExportsReadBackThroughCsvAndJsonParsers) {
    // The three texts test the hard parts of CSV: Chinese with a full-width comma, a field with
    // quotes, a comma and a line break, and a long digit string.
    const std::vector<std::string> texts = {"你好，世界", "say \"hi\", then\nleave", "6901234567892"};
    for (const auto& t : texts)
        ASSERT_EQ(run({"favourites", "add", t}).exitCode, 0) << t;
    const auto opened = run({"open", "http://www.example.com/中文", "--from-scan"});
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    // The open output must not carry the page's own webkitUserSelect set-up.
    EXPECT_EQ(opened.out.find("webkitUserSelect"), std::string::npos) << "the page's own set-up is not news";

    const auto csvFile = dir / "favourites.csv";
    const auto written = run({"favourites", "export", "-o", csvFile.string()});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_NE(written.out.find("Exported 3 favourites"), std::string::npos) << written.out;
    // The csv module gives the rows back; they go out again as JSON for the comparison.
    const auto parsed =
        runProgram("/usr/bin/python3", {"-c",
                                        "import csv,json,sys\n"
                                        "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                        "    print(json.dumps(list(csv.DictReader(f))))\n",
                                        csvFile.string()});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err;
    const auto rows = nlohmann::json::parse(parsed.out);
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> exported;
    for (const auto& row : rows) {
        exported.push_back(row["text"]);
        // In an ISO 8601 time the date takes positions 0 to 9 ("YYYY-MM-DD"), so position 10 must
        // be the 'T' separator.
        EXPECT_EQ(row["time"].get<std::string>().at(10), 'T') << "ISO 8601: " << row["time"];
        EXPECT_FALSE(row["kind"].get<std::string>().empty());
        EXPECT_FALSE(row["id"].get<std::string>().empty());
    }
    // Both lists are sorted because the export's row order is not part of what is checked.
    std::sort(exported.begin(), exported.end());
    auto expected = texts;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(exported, expected) << "quotes, commas, line breaks and Chinese come back as they were";

    // Without -o the JSON export goes to standard output and is parsed from there.
    const auto json = run({"history", "export", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto history = nlohmann::json::parse(json.out);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["text"], "http://www.example.com/中文");
    EXPECT_EQ(history[0]["kindKey"], "http");
    EXPECT_TRUE(history[0]["id"].is_number());

    // A file that cannot be written is said, with the reason, and nothing is claimed.
    const auto refused = run({"history", "export", "-o", (csvFile / "h.csv").string()}); // its folder is a file
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("could not be written"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out.find("Exported"), std::string::npos);
}
