/*
 * Tests the Linux launcher and composer. LinuxLauncher either runs an opener program with the URL
 * or, without a desktop, hands the URL to a print callback. mayOpen decides from the scheme and a
 * list of app schemes which URLs may leave at all. LinuxComposer writes messages and mails as
 * files in an outbox and answers each request on the event loop.
 */
#include "platform/FileUtil.h"
#include "platform/linux/LinuxComposer.h"
#include "platform/linux/LinuxLauncher.h"
#include "support/TestHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace morvane;
using namespace morvane::test;
namespace fs = std::filesystem;

TEST_F(HomeTest, LauncherPassesHostileUrlsAsOneArgumentWithoutAShell) {
    // A stand-in opener that writes its arguments, one per line, next to itself.
    const fs::path dir = home.dir();
    const fs::path opener = dir / "opener";
    {
        // The stream closes at the end of this block, so the script is complete on disk before it
        // is run.
        std::ofstream f(opener);
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << (dir / "args").string() << "'; done\n";
    }
    // owner_all gives read, write and execute to the owner only, which lets the script run.
    fs::permissions(opener, fs::perms::owner_all);
    const fs::path marker = dir / "pwned";
    // Holds ;, $( ), backticks and both quote marks. Any shell reading this text would run touch
    // and create the marker.
    const std::string url = "http://a.cn/?x=1;touch " + marker.string() + "&y=$(touch " + marker.string() +
                            ")&z=`touch " + marker.string() + "`&q='\"";

    LinuxLauncher launcher(opener.string());
    launcher.setDesktop(true);
    EXPECT_TRUE(launcher.openURL(url));
    // The script logs one line per argument, so exactly the URL plus one newline shows it arrived
    // unchanged as a single argument.
    EXPECT_EQ(readFile(dir / "args"), url + "\n");
    EXPECT_FALSE(fs::exists(marker));
}

TEST(LinuxLauncher, WithoutADesktopTheUrlIsPrinted) {
    std::vector<std::string> printed;
    LinuxLauncher launcher("/nonexistent/opener", [&](const std::string& u) { printed.push_back(u); });
    launcher.setDesktop(false);
    EXPECT_TRUE(launcher.openURL("tel:10086"));
    // A string that is not a URL is refused and not printed.
    EXPECT_FALSE(launcher.openURL("not a url"));
    EXPECT_EQ(printed, std::vector<std::string>{"tel:10086"});
    EXPECT_TRUE(launcher.canOpenURL("https://a.cn"));
    EXPECT_FALSE(launcher.canOpenURL("someapp://x"));
    // A desktop whose opener cannot start reports failure.
    launcher.setDesktop(true);
    // The opener path does not exist, so starting it fails and openURL returns false.
    EXPECT_FALSE(launcher.openURL("http://a.cn"));
}

TEST_F(HomeTest, ComposerWritesMessagesAndMailsIntoTheOutbox) {
    const fs::path outbox = home.dir() / "outbox";
    LinuxComposer composer(outbox, &home.env().loop());
    std::vector<fs::path> files;
    composer.written = [&](const fs::path& p) { files.push_back(p); };
    std::vector<Composer::Result> results;

    composer.composeMessage({{"10086"}, "你好"}, [&](Composer::Result r) { results.push_back(r); });
    Composer::Mail mail;
    mail.to = {"a@b.cn"};
    mail.subject = "Hi\r\nBcc: evil@x.cn";
    mail.body = "<b>Text</b>";
    mail.bodyIsHtml = true;
    mail.attachment = Composer::Attachment{std::string("\x89PNG\0\1\2", 7), "image/png", "imagePath"};
    composer.composeMail(mail, [&](Composer::Result r) { results.push_back(r); });
    // Answers are queued on the loop, so none arrive before runUntilIdle.
    EXPECT_TRUE(results.empty()); // the composers answer on the loop
    home.env().loop().runUntilIdle();
    EXPECT_EQ(results, (std::vector<Composer::Result>{Composer::Result::Sent, Composer::Result::Sent}));

    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].extension(), ".txt");
    // The message file is a To line with the number, a blank line, then the body.
    EXPECT_EQ(readFile(files[0]), "To: 10086\n\n你好\n");
    EXPECT_EQ(files[1].extension(), ".eml");
    auto eml = readFile(files[1]).value_or("");
    EXPECT_NE(eml.find("To: a@b.cn\r\n"), std::string::npos);
    // A line break in the subject cannot add a header.
    EXPECT_EQ(eml.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(eml.find("Content-Type: text/html; charset=UTF-8"), std::string::npos);
    EXPECT_NE(eml.find("filename=\"imagePath\""), std::string::npos);
    EXPECT_NE(eml.find("iVBORwABAg==\r\n"), std::string::npos); // the picture's bytes in base64, padded
    struct stat st {};
    ASSERT_EQ(stat(files[1].c_str(), &st), 0);
    // Only the owner may read or write the written mail.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(LinuxLauncher, OnlySchemesAPageMayUseLeaveTheClient) {
    // App schemes separated by commas and/or spaces, matched whatever their letter case.
    const std::string apps = "weixin, Alipay taobao";
    const std::vector<std::pair<std::string, bool>> cases{
        {"http://a.cn", true},
        {"HTTPS://a.cn", true},
        {"tel:10086", true},
        {"sms:10086", true},
        {"smsto:10086:hi", true},
        {"mailto:li@example.cn", true},
        {"geo:39.9,116.4", true},
        {"weixin://dl/scan", true},
        {"alipay://pay", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,x", false},
        {"prefs:root=General", false},
        {"someapp://x", false},
        {"weixinx://x", false},
        {"no scheme here", false},
        {"", false},
    };
    // Web, tel, sms, smsto, mailto and geo are allowed whatever their letter case, along with the
    // listed app schemes. A scheme that only begins with a listed one, any other scheme, and a
    // string without a scheme are refused.
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(LinuxLauncher::mayOpen(url, apps), allowed) << url;

    std::vector<std::string> printed;
    LinuxLauncher launcher("/nonexistent/opener", [&](const std::string& u) { printed.push_back(u); });
    launcher.setDesktop(false);
    EXPECT_FALSE(launcher.openURL("file:///etc/passwd"));
    EXPECT_FALSE(launcher.openURL("javascript:alert(1)"));
    EXPECT_FALSE(launcher.canOpenURL("file:///etc/passwd"));
    // Refused URLs are never passed to the print callback.
    EXPECT_TRUE(printed.empty());
}
