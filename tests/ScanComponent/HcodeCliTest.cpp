#include "HcodeFixture.h"
#include "support/RunCli.h"

#include "ScanComponent/hcode/GreyPng.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace morvane;
using namespace morvane::test;

namespace {

std::filesystem::path tempDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("hcode-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(HcodeCli, MakesAPictureTheDecoderReads) {
    const auto dir = tempDir();
    const std::string file = (dir / "code.png").string();
    auto r = runCli({"make", "hcode", "made on the command line", "--module", "6", "-o", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto picture = hcode::readGreyPng(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(decodeWithLibrary(*picture).text, "made on the command line");

    r = runCli({"--json", "make", "hcode", "0123456789", "--size", "21x15", "--module", "7", "-o", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["innerSize"], "21x15");
    EXPECT_EQ(json["mode"], 0);
    EXPECT_EQ(json["symbolBits"], 6);
    picture = hcode::readGreyPng(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, (23 + 8) * 7);
    EXPECT_EQ(picture->height, (17 + 8) * 7);
    EXPECT_EQ(decodeWithLibrary(*picture).text, "0123456789");
    std::filesystem::remove_all(dir);
}

TEST(HcodeCli, RefusesSizesAndTextsThatDoNotFit) {
    const auto dir = tempDir();
    const std::string file = (dir / "code.png").string();
    struct Row {
        std::vector<std::string> args;
        int exitCode;
    };
    for (const Row& r : {Row{{"make", "hcode", "x", "--size", "12x13", "-o", file}, 1},
                         Row{{"make", "hcode", "x", "--size", "401x13", "-o", file}, 1},
                         Row{{"make", "hcode", std::string(40, 'x'), "--size", "13x13", "-o", file}, 1},
                         Row{{"make", "hcode", "x", "--size", "big", "-o", file}, 2}, Row{{"make", "hcode", "x"}, 2}}) {
        auto result = runCli(r.args);
        EXPECT_EQ(result.exitCode, r.exitCode) << r.args[3] << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::remove_all(dir);
}
