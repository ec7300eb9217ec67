/*
 * Runs the command-line program in a child process with its own temporary home and compares the
 * output of the bridge and open subcommands. Dialogs take their answers from the --answer flags in
 * order, and print "(no answer)" and cancel when none is left. With --json, each side effect is
 * one JSON event in order. kNoDesktop empties the display variables for most runs. Only the opener
 * test sets a display and puts a stub xdg-open first on PATH.
 */
#include "platform/FileUtil.h"
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane;
using namespace morvane::test;
namespace fs = std::filesystem;

namespace {
// Both display variables are set empty so no desktop session is seen by the child.
const std::map<std::string, std::string> kNoDesktop = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

// Each test gets a fresh directory, removed in the destructor.
class BridgeCli : public ::testing::Test {
protected:
    ~BridgeCli() override { fs::remove_all(dir); }
    // Every run is pointed at the test directory as its home.
    std::vector<std::string> args(std::vector<std::string> rest) {
        rest.insert(rest.begin(), {"--home", dir.string()});
        return rest;
    }
    fs::path dir = makeTempDir();
};
} // namespace

// Answering the confirm button leads to "open tel:10086" after the dialog line.
TEST_F(BridgeCli, TelShowsTheDialogAndTheDialling) {
    auto r = runCli(args({"bridge", "http://client[tel:10086]jscallback[done]", "--answer", "确定"}), "", kNoDesktop);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "dialog \"您是否要拨打此电话\" \"10086\" [取消, 确定] -> 确定\nopen tel:10086\n");

    // Without an answer (and no terminal) the dialog is cancelled and nothing is dialled.
    r = runCli(args({"bridge", "http://client[tel:10086]"}), "", kNoDesktop);
    // Cancelled: only the dialog line is printed and no open follows.
    EXPECT_EQ(r.out, "dialog \"您是否要拨打此电话\" \"10086\" [取消, 确定] -> (no answer)\n");
}

// Two answers serve the alert and the mailto confirmation. The callback script follows the first
// dialog, and the mail is written as an .eml file followed by a last dialog titled "邮件已发送！".
TEST_F(BridgeCli, JsonListsScriptsAndFilesInOrder) {
    auto r = runCli(args({"--json", "bridge", "http://client[alert:Sure?][mailto:a@b.cn?subject=Hi]jscallback[cb]",
                          "--answer", "确定", "--answer", "确定"}),
                    "", kNoDesktop);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto events = nlohmann::json::parse(r.out);
    std::vector<std::string> kinds;
    for (const auto& e : events)
        kinds.push_back(e["event"]);
    // Event order matters: dialog, script, dialog, file, dialog.
    EXPECT_EQ(kinds, (std::vector<std::string>{"dialog", "script", "dialog", "file", "dialog"}));
    EXPECT_EQ(events[1]["script"], "cb();");
    const fs::path eml = events[3]["path"].get<std::string>();
    EXPECT_EQ(eml.extension(), ".eml");
    EXPECT_NE(readFile(eml).value_or("").find("Subject: Hi"), std::string::npos);
    EXPECT_EQ(events[4]["title"], "邮件已发送！");
}

// The URL holds ";", "$( )", backticks and quotes. The stub must receive it as one unchanged
// argument, and none of the embedded touch commands may run.
TEST_F(BridgeCli, OutsideUrlsReachTheOpenerAsOneArgumentWithoutAShell) {
    // A stand-in xdg-open first on PATH writes its arguments next to itself.
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    {
        // The stub appends each argument on its own line to an args file in the test directory.
        std::ofstream f(bin / "xdg-open");
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << (dir / "args").string() << "'; done\n";
    }
    // owner_all makes the stub executable.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // This file exists only if one of the embedded commands ran.
    const std::string marker = (dir / "pwned").string();
    const std::string url =
        "http://x.cn/a;touch " + marker + ";b=$(touch " + marker + ")&c=`touch " + marker + "`&d='\"";
    // The existing PATH is kept after the stub directory, with a fallback when it is unset.
    const char* path = std::getenv("PATH");
    auto r = runCli(args({"bridge", url}), "",
                    {{"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")}, {"DISPLAY", ":99"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "open " + url + "\n");
    // One line equal to the URL means exactly one argument reached the opener.
    EXPECT_EQ(readFile(dir / "args"), url + "\n");
    EXPECT_FALSE(fs::exists(marker));
}

// In a fresh home, the first scanned open gets history id 1 and a page under
// Documents/wap/wap_res.
TEST_F(BridgeCli, OpenPrintsKindPageSummaryAndHistoryRow) {
    auto r = runCli(args({"--json", "open", "http://www.example.com/x", "--from-scan"}), "", kNoDesktop);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto out = nlohmann::json::parse(r.out);
    EXPECT_EQ(out["kind"], "http");
    const std::string root = "file://" + (dir / "Documents" / "wap" / "wap_res").string() + "/";
    EXPECT_EQ(out["page"].get<std::string>().rfind(root, 0), 0u) << out["page"];
    EXPECT_EQ(out["historyId"], 1);

    // Reopened (not from a scan): no history row.
    r = runCli(args({"--json", "open", "http://www.example.com/x"}), "", kNoDesktop);
    // Without --from-scan, no history row is made and the id is 0.
    EXPECT_EQ(nlohmann::json::parse(r.out)["historyId"], 0);
}

// --on runs the commands on the result page for text "10086"; the update prints the new summary.
TEST_F(BridgeCli, CommandsOnAResultPageReportSummaryChanges) {
    auto r = runCli(args({"bridge", "--on", "10086", "http://client[update:10086=ten]"}), "", kNoDesktop);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "summary ten\n");
}
