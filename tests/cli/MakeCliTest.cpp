/*
 * Drives the make command, which writes a QR picture to Documents/share_imagepath.png under the
 * home, and checks the result by reading that picture back with zbarimg. Tests cover the encoded
 * text of each content kind, the JSON report, form messages for refused input (exit 1, no
 * picture), usage errors (exit 2), encoder capacity, and copies written to -o, to standard output
 * or to an album folder. Calls go through MakeCli::make, which puts --home and the make subcommand
 * first; one test calls runCli directly so that --json comes before make.
 */
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane::test;
namespace fs = std::filesystem;

namespace {

class MakeCli : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir); }
    CliResult make(std::vector<std::string> args, const std::map<std::string, std::string>& env = {}) {
        args.insert(args.begin(), {"--home", dir.string(), "make"});
        return runCli(args, "", env);
    }
    // The bytes zbarimg reads from a picture (binary: without zbar's guess of the
    // character set, which may take UTF-8 bytes for Shift_JIS).
    static std::string zbar(const fs::path& file) {
        static const std::string program = [] {
            std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin";
            // Walks PATH one colon-separated entry at a time, for example "/a:/b" gives "/a" and
            // then "/b"; start <= size also checks the empty entry that follows a trailing colon.
            for (size_t start = 0, end; start <= path.size(); start = end + 1) {
                end = path.find(':', start);
                if (end == std::string::npos)
                    end = path.size();
                fs::path candidate = fs::path(path.substr(start, end - start)) / "zbarimg";
                if (fs::exists(candidate))
                    return candidate.string();
            }
            // With no zbarimg on PATH, the usual system location is tried.
            return std::string("/usr/bin/zbarimg");
        }();
        // --raw prints only the decoded data, with no symbol-type prefix, so it compares directly
        // with the expected content.
        auto r = runProgram(program, {"-q", "--raw", "-Sbinary", file.string()});
        // A failure returns a readable string instead of empty output, so the EXPECT_EQ message
        // shows zbarimg's error.
        if (r.exitCode != 0)
            return "(zbarimg failed: " + r.err + ")";
        return r.out;
    }
    fs::path picture() const { return dir / "Documents" / "share_imagepath.png"; }
    fs::path dir = makeTempDir();
};

} // namespace

TEST_F(MakeCli, EveryKindAsANewUserTriesItDecodesWithZbar) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"text", "Hello, MorvaneQR!"}, "Hello, MorvaneQR!"},
        {{"text", "--text", "二维码 Text"}, "二维码 Text"},
        {{"url", "www.example.com/a?b=c"}, "http://www.example.com/a?b=c"},
        {{"card", "--name", "Li", "--tel", "123", "--note-kind", "QQ", "--note", "456"},
         "MECARD:N:Li;TEL:123;NOTE:Q Q:456;;"},
        {{"card", "--name", "Li", "--tel", "123", "--company", "M", "--email", "li@example.cn", "--weibo",
          "weibo.com/li", "--address", "A;B", "--note-kind", "微信", "--note", "wx"},
         "MECARD:N:Li;ORG:M;TEL:123;DIV:http://weibo.com/li;EMAIL:li@example.cn;ADR:A;B;NOTE:微信:wx;;"},
        {{"email", "li@example.cn"}, "mailto:li@example.cn"},
        {{"tel", " 10086 "}, "TEL:10086"},
        {{"sms", "--tel", "10086", "--message", "See you at 8"}, "smsto:10086:See you at 8"},
        {{"event", "--title", "T", "--start-date", "2013-05-01", "--start-time", "10:00", "--end-date", "2013-05-01",
          "--end-time", "11:30", "--place", "Room 1"},
         "BEGIN:VEVENT\r\nSUMMARY:T\r\nDTSTART:20130501T100000\r\nDTEND:20130501T113000\r\nLOCATION:Room 1\r\n"
         "END:VEVENT\r\n"},
        {{"event", "--title", "T", "--start-date", "2013-05-01", "--end-date", "2013-05-02", "--all-day"},
         "BEGIN:VEVENT\r\nSUMMARY:T\r\nDTSTART:20130501\r\nDTEND:20130502\r\nEND:VEVENT\r\n"},
    };
    for (const auto& [args, content] : cases) {
        auto r = make(args);
        ASSERT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
        // Standard output begins with the content, and anything after it is not checked.
        EXPECT_EQ(r.out.substr(0, content.size()), content);
        // Each make overwrites the same picture, so zbar reads the one this case just wrote.
        EXPECT_EQ(zbar(picture()), content);
    }
}

TEST_F(MakeCli, JsonReportsContentKindFileAndModules) {
    auto r = runCli({"--home", dir.string(), "--json", "make", "text", "a"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["content"], "a");
    EXPECT_EQ(j["kind"], "text");
    EXPECT_EQ(j["file"], picture().string());
    // 21 modules is the side length of a version 1 QR code, the smallest size, which the single
    // character "a" needs.
    EXPECT_EQ(j["modules"], 21);

    r = runCli({"--home", dir.string(), "--json", "make", "url", "a.example.cn"});
    EXPECT_EQ(nlohmann::json::parse(r.out)["kind"], "http");
}

TEST_F(MakeCli, RefusedInputExitsWithTheFormsMessage) {
    // The expected messages are the exact form texts; 201 characters is one past the 200-character
    // text limit.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"text", std::string(201, 'x')}, "文本内容200字以内"},
        {{"text", "  "}, "请输入文本内容"},
        {{"url", "www.exa mple.com"}, "网址输入格式不正确"},
        {{"email", "li@example"}, "邮箱输入格式不正确,请重新输入"},
        {{"tel", "12"}, "电话输入格式不正确,请重新输入"},
        {{"tel", "1234567890123456789"}, "电话不能超过18个字符"},
        {{"sms", "--tel", "10086"}, "请输入短信内容"},
        {{"card", "--tel", "123"}, "姓名不能为空，请重新输入"},
        {{"card", "--name", "Li", "--tel", "123", "--note-kind", "MSN", "--note", "li"},
         "MSN输入格式不正确,请重新输入"},
        {{"event", "--title", "T", "--start-date", "2013-05-01", "--start-time", "10:00", "--end-date", "2013-05-01",
          "--end-time", "09:00"},
         "开始时间必须早于结束时间"},
        {{"event", "--title", "T", "--start-date", "2013-05-01"}, "请输入结束日期!"},
    };
    for (const auto& [args, message] : cases) {
        auto r = make(args);
        EXPECT_EQ(r.exitCode, 1) << message;
        // Standard error must be exactly the "morvaneqr: " prefix, the message and one newline,
        // with nothing else added.
        EXPECT_EQ(r.err, "morvaneqr: " + message + "\n");
        EXPECT_EQ(r.out, "");
    }
    // Checked once after the loop: had any refused case written a picture, the file would still be
    // there.
    EXPECT_FALSE(fs::exists(picture()));
}

TEST_F(MakeCli, MalformedOptionsAreUsageErrors) {
    // Every case is malformed, not just refused: an unpadded date, 30 February, Arabic-Indic
    // digits in a date or a time, hours past 23, times given together with --all-day, an unknown
    // note kind, an unknown kind, and no arguments at all.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"event", "--title", "T", "--start-date", "2013-5-1", "--end-date", "2013-05-02"},
             {"event", "--title", "T", "--start-date", "2013-02-30", "--end-date", "2013-05-02"},
             // Digits of other scripts are not read as a date or a time (they once ended the
             // program with an uncaught conversion error).
             {"event", "--title", "T", "--start-date", "١٢٣٤-05-01", "--end-date", "2013-05-02"},
             {"event", "--title", "T", "--start-date", "2013-05-01", "--end-date", "2013-05-01", "--start-time", "٩:00",
              "--end-time", "10:00"},
             {"event", "--title", "T", "--start-date", "2013-05-01", "--end-date", "2013-05-01", "--start-time",
              "25:00", "--end-time", "26:00"},
             {"event", "--title", "T", "--start-date", "2013-05-01", "--end-date", "2013-05-02", "--start-time",
              "10:00", "--end-time", "11:00", "--all-day"},
             {"card", "--name", "Li", "--tel", "123", "--note-kind", "ICQ"},
             {"fax", "123"},
             {}}) {
        auto r = make(args);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args[0]) << r.err;
    }
}

TEST_F(MakeCli, ContentOverCapacityFailsWithTheEncodersMessage) {
    // A 3000-character title goes beyond what the largest QR code can hold, so encoding fails
    // after the form checks have passed.
    auto r =
        make({"event", "--title", std::string(3000, 'x'), "--start-date", "2013-05-01", "--end-date", "2013-05-02"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Failed to encode the input data:"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(picture()));
}

TEST_F(MakeCli, CopiesThePictureAndSavesANewAlbumPictureEachTime) {
    const fs::path pictures = dir / "Pictures";
    // MORVANEQR_PICTURES_DIR sends --save into the test's own folder, keeping the user's pictures
    // untouched.
    const std::map<std::string, std::string> env{{"MORVANEQR_PICTURES_DIR", pictures.string()}};
    auto r = make({"tel", "10086", "-o", (dir / "copy.png").string(), "--save"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("图片保存成功!"), std::string::npos);
    EXPECT_EQ(zbar(dir / "copy.png"), "TEL:10086");
    // The second save numbers its file IMG_0002, so the album holds two pictures and neither has
    // replaced the other.
    ASSERT_EQ(make({"tel", "10086", "--save"}, env).exitCode, 0);
    const fs::path album = pictures / "Morvane二维码";
    EXPECT_EQ(std::distance(fs::directory_iterator(album), fs::directory_iterator()), 2);
    EXPECT_EQ(zbar(album / "IMG_0002.png"), "TEL:10086");

    // "-o -" sends the picture itself to standard output.
    r = make({"text", "piped", "-o", "-"});
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_GT(r.out.size(), 8u);
    // A PNG begins with one non-text byte followed by "PNG", so bytes 1 to 3 show that raw picture
    // data reached standard output.
    EXPECT_EQ(r.out.substr(1, 3), "PNG");
    std::ofstream(dir / "piped.png", std::ios::binary) << r.out;
    EXPECT_EQ(zbar(dir / "piped.png"), "piped");
}

TEST_F(MakeCli, SaveUsesTheDesktopsPicturesFolder) {
    // Emptying XDG_PICTURES_DIR and MORVANEQR_PICTURES_DIR leaves user-dirs.dirs as the only
    // source for the folder, and $HOME in it expands to the test home, which puts the album under
    // dir/Bilder.
    fs::create_directories(dir / "config");
    std::ofstream(dir / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const std::map<std::string, std::string> env{{"HOME", dir.string()},
                                                 {"XDG_CONFIG_HOME", (dir / "config").string()},
                                                 {"XDG_PICTURES_DIR", ""},
                                                 {"MORVANEQR_PICTURES_DIR", ""}};
    auto r = make({"text", "desk", "--save"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(zbar(dir / "Bilder" / "Morvane二维码" / "IMG_0001.png"), "desk");
}
