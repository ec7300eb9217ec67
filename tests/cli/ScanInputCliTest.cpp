/*
 * Covers the two ways a code enters without the camera. Typed digits are validated, with refusals
 * leaving no trace, and accepted digits are recorded as a one-dimensional code. Scanned pictures
 * are decoded and opened as a result page, which writes the single history row. Pictures come from
 * qrencode, and each test checks the stored history through `history list`.
 */
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane::test;

TEST(ScanInputCli, TypedNumbersAreCheckedThenRecordedAsBarcodes) {
    auto dir = makeTempDir();
    struct Case {
        std::string digits;
        int exit;
        std::string message;
    } cases[] = {
        {"1234567", 1, "条码的长度不能小于8位"},
        {"   ", 1, "手动输码不能为空"},
        {"123456789012345678", 1, "too long"},
        {"6901234567892", 0, ""},
    };
    for (const auto& c : cases) {
        auto r = runCli({"--home", dir.string(), "--json", "input", c.digits});
        EXPECT_EQ(r.exitCode, c.exit) << c.digits << r.err;
        // A refused number prints only a message on stderr, so there is no JSON to parse.
        if (c.exit) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            continue;
        }
        auto out = nlohmann::json::parse(r.out);
        EXPECT_EQ(out["codeType"], "onedcode");
        EXPECT_GT(out["historyId"].get<int64_t>(), 0);
    }
    // Refused numbers record nothing; the accepted one is recorded once, by its page.
    auto history = runCli({"--home", dir.string(), "--json", "history", "list"});
    EXPECT_EQ(history.exitCode, 0) << history.err;
    auto list = nlohmann::json::parse(history.out);
    EXPECT_EQ(list["count"], 1);
    EXPECT_NE(history.out.find("6901234567892"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// A scanned picture opens the result page as a camera scan does: the page address is
// completed (resource root, date) and the page writes the one history row, with the
// summary it finalised on leaving.
TEST(ScanInputCli, AScanRecordsExactlyOneHistoryRowWithThePagesSummary) {
    auto dir = makeTempDir();
    const auto png = dir / "code.png";
    const std::string text = "http://www.example.com/a?b=1";
    // `-s 6` sets the size of each module in pixels, which keeps the code large enough to decode.
    ASSERT_EQ(runProgram("/usr/bin/qrencode", {"-o", png.string(), "-s", "6", text}).exitCode, 0);
    // Runs the command with both display variables empty, as in a session with no graphical
    // desktop.
    const std::map<std::string, std::string> noDesktop = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

    auto r = runCli({"--home", dir.string(), "--json", "scan", png.string()}, "", noDesktop);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto out = nlohmann::json::parse(r.out);
    ASSERT_EQ(out.size(), 1u);
    const auto& page = out[0];
    EXPECT_EQ(page["text"], text);
    EXPECT_EQ(page["kind"], "http");
    const std::string address = page["page"];
    const std::string root = "file://" + (dir / "Documents" / "wap" / "wap_res").string() + "/";
    // `rfind(root, 0) == 0` means the page address starts with the resource root under the home's
    // Documents/wap/wap_res.
    EXPECT_EQ(address.rfind(root, 0), 0u) << address;
    // No '$' may be left, meaning every placeholder in the page address was filled in.
    EXPECT_EQ(address.find('$'), std::string::npos) << address;

    auto history = runCli({"--home", dir.string(), "--json", "history", "list"});
    ASSERT_EQ(history.exitCode, 0) << history.err;
    auto list = nlohmann::json::parse(history.out);
    ASSERT_EQ(list["count"], 1) << history.out;
    const auto& row = list["groups"][0]["records"][0];
    EXPECT_EQ(row["id"], page["historyId"]);
    EXPECT_EQ(row["scanCode"], text);
    EXPECT_EQ(row["codeType"], "qrcode");
    EXPECT_EQ(row["scanType"], "http");
    EXPECT_EQ(row["summary"], page["storedSummary"]);
    EXPECT_FALSE(row["summary"].get<std::string>().empty());

    // The human form names the code, its kind, page and summary.
    r = runCli({"--home", dir.string(), "scan", png.string()}, "", noDesktop);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = {"code: qrcode " + text + "\n", "kind: http 网址\n", "page: " + root,
                                            "summary: ", "history: 2\n"};
    for (const auto& line : lines)
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    std::filesystem::remove_all(dir);
}

TEST(ScanInputCli, ScanDecodesRecordsAndReportsFilesWithoutCodes) {
    auto dir = makeTempDir();
    const auto png = dir / "code.png";
    auto made = runProgram("/usr/bin/qrencode", {"-o", png.string(), "-s", "6", "http://www.example.com/a"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto junk = dir / "junk.png";
    std::ofstream(junk) << "not a picture";

    // The JSON form answers with one entry per file, and a file holding no code gets an "error"
    // entry without failing the whole run.
    auto r = runCli({"--home", dir.string(), "--json", "scan", png.string(), junk.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto out = nlohmann::json::parse(r.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]["text"], "http://www.example.com/a");
    EXPECT_EQ(out[0]["codeType"], "qrcode");
    EXPECT_GT(out[0]["historyId"].get<int64_t>(), 0);
    EXPECT_TRUE(out[1].contains("error"));

    // With no readable code in any file, the command exits with 1.
    auto none = runCli({"--home", dir.string(), "scan", junk.string()});
    EXPECT_EQ(none.exitCode, 1);
    std::filesystem::remove_all(dir);
}
