// The command line as a new user meets it: mistakes get a message naming the reason and
// the usage or refusal status, and nothing is done behind the user's back.
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace morvane::test;
namespace fs = std::filesystem;

namespace {

// One expected outcome of a command. `message` and `output` are matched as substrings, and `find`
// of an empty string returns 0, so an empty `message` or `output` passes whatever the command
// printed.
struct Case {
    const char* name;
    std::vector<std::string> args; // after --home; "$DIR" stands for the home folder
    int exitCode;
    const char* message;     // expected on standard error (a part of it); empty: nothing
    const char* output = ""; // expected on standard output (a part of it)
};

class RoughEdges : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every test here shares one home and sees rows that earlier
    // tests added. It seeds one history row and one favourite for the list views, and a file the
    // test user cannot read.
    static void SetUpTestSuite() {
        // The path is kept behind a static pointer so that it outlives every test in the suite;
        // `TearDownTestSuite` frees it.
        dir = new fs::path(makeTempDir("morvane-rough"));
        // One history row and one favourite for the list views.
        runCli({"--home", dir->string(), "open", "http://www.example.com", "--from-scan"});
        runCli({"--home", dir->string(), "favourites", "add", "tel:10086"});
        // Writes a one-byte file, then drops every permission bit, so opening it fails for any
        // user except root.
        std::ofstream(*dir / "locked.png") << "x";
        ::chmod((*dir / "locked.png").c_str(), 0);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir);
        delete dir;
    }
    // Replaces only the first "$DIR" in each argument with the home folder, then puts "--home
    // <dir>" in front so every call works on the shared home.
    static CliResult run(std::vector<std::string> args) {
        for (auto& a : args)
            if (auto at = a.find("$DIR"); at != std::string::npos)
                a.replace(at, 4, dir->string());
        args.insert(args.begin(), {"--home", dir->string()});
        return runCli(args);
    }
    static fs::path* dir;
};
fs::path* RoughEdges::dir = nullptr;

} // namespace

TEST_F(RoughEdges, EachMistakeNamesItsReason) {
    const bool root = ::geteuid() == 0; // root reads any file: the permission case says nothing then
    // Exit status 2 marks a usage mistake and 1 a refused operation; the "input spaces" case shows
    // that spaces between digits are accepted and dropped.
    const std::vector<Case> cases{
        {"unknown command", {"frobnicate"}, 2, "unknown command frobnicate"},
        {"page zero", {"history", "--page", "0"}, 2, "--page must be 1 or more"},
        {"page zero in list", {"favourites", "list", "--page", "0"}, 2, "--page must be 1 or more"},
        {"output folder missing",
         {"make", "text", "hi", "-o", "$DIR/no/such/folder/x.png"},
         1,
         "the folder $DIR/no/such/folder does not exist"},
        {"hcode output folder missing",
         {"make", "hcode", "hi", "-o", "$DIR/nowhere/h.png"},
         1,
         "the folder $DIR/nowhere does not exist"},
        {"input letters", {"input", "69012345678a2"}, 1, "digits only"},
        {"input spaces", {"input", "690 1234 567892"}, 0, "", "code: onedcode 6901234567892"},
        {"malformed command", {"bridge", "http://client[]"}, 2, "malformed command URL"},
        {"undecodable command", {"bridge", "http://client[tel:%FF%FE%FD]"}, 2, "cannot be decoded"},
        {"answer names no button", {"bridge", "http://client[tel:10086]", "--answer", "Maybe"}, 1, "names no button"},
        {"missing picture", {"decode", "$DIR/missing.png"}, 1, "no such file"},
        {"picture is a folder", {"decode", "$DIR"}, 1, "is a folder"},
        {"unreadable picture", {"decode", "$DIR/locked.png"}, 1, root ? "" : "permission denied"},
        {"text and stdin", {"interpret", "x", "--stdin"}, 2, "one of them"},
        {"neither text nor stdin", {"interpret"}, 2, "one of them"},
        {"kind view lists every kind", {"history", "--by", "kind"}, 0, "", "by kind"},
    };
    // `SCOPED_TRACE` labels each failure with the case name, because all cases run inside one
    // test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        std::string message = c.message;
        // As in `run`, only the first "$DIR" is replaced, so each expected message holds at most
        // one.
        if (auto at = message.find("$DIR"); at != std::string::npos)
            message.replace(at, 4, dir->string());
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
    }
    // Had either missing-folder case created its folders, `$DIR/no` would now exist.
    EXPECT_FALSE(fs::exists(*dir / "no")) << "-o must not create folders";
}

TEST_F(RoughEdges, KindViewWithoutAKindShowsEveryKindWithRecords) {
    const CliResult r = run({"--json", "favourites", "--by", "kind"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["view"], "kind");
    EXPECT_TRUE(j["kind"].is_null());
    ASSERT_EQ(j["groups"].size(), 1u);
    EXPECT_EQ(j["groups"][0]["records"][0]["scanCode"], "tel:10086");
}

// The input holds an OSC title sequence ended by BEL, a clear-screen CSI, and the one-character C1
// CSI (UTF-8 bytes C2 9B). The human output must print every one of these bytes as an uppercase
// \xNN escape, while the JSON result keeps the raw bytes.
TEST_F(RoughEdges, ControlCharactersAreEscapedOnTheTerminalButKeptInJson) {
    const std::string text = "evil\x1b]0;title\x07\x1b[2Jend\xc2\x9b";
    const CliResult human = run({"interpret", text});
    ASSERT_EQ(human.exitCode, 0) << human.err;
    EXPECT_EQ(human.out.find('\x1b'), std::string::npos) << human.out;
    EXPECT_EQ(human.out.find("\xc2\x9b"), std::string::npos);
    EXPECT_NE(human.out.find("evil\\x1B]0;title\\x07\\x1B[2Jend\\xC2\\x9B"), std::string::npos) << human.out;
    const CliResult json = run({"--json", "interpret", text});
    ASSERT_EQ(json.exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(json.out)["result"], text);
}

// 80 'x' followed by four CJK characters: the listing shows the first 60 'x' and then "…", while
// the JSON output holds the whole text.
TEST_F(RoughEdges, LongSummariesAreCutInListingsButNotInJson) {
    const std::string longText = std::string(80, 'x') + "中文尾巴";
    ASSERT_EQ(run({"favourites", "add", longText}).exitCode, 0);
    const CliResult human = run({"favourites"});
    EXPECT_EQ(human.out.find(longText), std::string::npos);
    EXPECT_NE(human.out.find(std::string(60, 'x') + "…"), std::string::npos) << human.out;
    const CliResult json = run({"--json", "favourites"});
    EXPECT_NE(json.out.find(longText), std::string::npos);
}

// Three stdin lines, the last of them empty, give three JSON lines; the empty line is still
// answered, with text "".
TEST_F(RoughEdges, BatchFormsAnswerOneLinePerItem) {
    const CliResult interpret =
        runCli({"--home", dir->string(), "--json", "interpret", "--stdin"}, "http://www.example.com\ntel:10086\n\n");
    ASSERT_EQ(interpret.exitCode, 0) << interpret.err;
    std::istringstream lines(interpret.out);
    std::vector<nlohmann::json> answers;
    for (std::string line; std::getline(lines, line);)
        answers.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0]["text"], "http://www.example.com");
    EXPECT_EQ(answers[0]["type_en"], "http");
    EXPECT_EQ(answers[1]["type_en"], "tel");
    EXPECT_EQ(answers[2]["text"], "");

    const fs::path code = *dir / "code.png";
    // The picture comes from the qrencode program at this fixed path, so the test needs it
    // installed there.
    ASSERT_EQ(runProgram("/usr/bin/qrencode", {"-o", code.string(), "batch text"}).exitCode, 0);
    // One good path and one missing path: the batch still exits 0, and the missing one is reported
    // as an "error" field on its own line.
    const CliResult decode = runCli({"--home", dir->string(), "--json", "decode", "--stdin"},
                                    code.string() + "\n" + (*dir / "missing.png").string() + "\n");
    EXPECT_EQ(decode.exitCode, 0);
    std::istringstream decoded(decode.out);
    std::string first, second;
    std::getline(decoded, first);
    std::getline(decoded, second);
    EXPECT_EQ(nlohmann::json::parse(first)["text"], "batch text");
    EXPECT_NE(nlohmann::json::parse(second)["error"].get<std::string>().find("no such file"), std::string::npos);
}
