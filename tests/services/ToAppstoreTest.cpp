/*
 * Checks that ToAppstore::open hands the review address to the launcher, taking commentUrl from
 * config/appstore.plist in the documents cache folder when present, else the storeReviewUrl
 * setting.
 */
#include "services/ToAppstore.h"
#include "platform/Launcher.h"
#include "platform/PropertyList.h"
#include "store/CacheExtension.h"
#include "support/FakeLauncher.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

TEST(ToAppstore, OpensThePagesOwnAddressElseTheSetting) {
    TestHome home;
    auto launcher = std::make_shared<FakeLauncher>();
    // The fake launcher records each opened address rather than starting anything.
    env().facilities().launcher = launcher;
    EXPECT_TRUE(ToAppstore::open());
    EXPECT_EQ(launcher->opened, std::vector<std::string>{home.env().settings().get("storeReviewUrl")});
    EXPECT_FALSE(launcher->opened[0].empty());

    const auto config = home.env().paths().documents / ("wap" + CacheExtension::main()) / "config";
    std::filesystem::create_directories(config);
    ASSERT_TRUE(writePropertyList(config / "appstore.plist", {{"commentUrl", "https://store.example/rate/42"}}));
    EXPECT_EQ(ToAppstore::reviewUrl(), "https://store.example/rate/42");

    // A plist without commentUrl falls back to the setting as if the file were absent.
    ASSERT_TRUE(writePropertyList(config / "appstore.plist", {{"other", "x"}}));
    EXPECT_EQ(ToAppstore::reviewUrl(), home.env().settings().get("storeReviewUrl"));
}
