/*
 * Checks that the preferences store keeps values of every JSON kind across a restart of the test
 * home and writes its file readable by the owner only. It also checks that an unreadable file is
 * renamed with a single warning and that the store then starts empty. Finally, settings must take
 * the service host from the environment first, then from preferences, then from the default.
 */
#include "platform/Preferences.h"
#include "platform/Logger.h"
#include "support/TestHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace morvane;

TEST(Preferences, ValuesSurviveARestart) {
    test::TestHome home;
    auto& prefs = home.env().preferences();
    prefs.set("mainext", "tmp");
    prefs.set("count", int64_t(-42));
    prefs.set("syncFlag", true);
    prefs.set("map", {{"a", "1"}, {"b", 2}});
    prefs.set("list", nlohmann::json::array({"x", 3, false}));
    prefs.set("本机guid", "ABC");
    home.restart();
    auto& again = home.env().preferences();
    EXPECT_EQ(again.getString("mainext"), "tmp");
    EXPECT_EQ(again.getInt("count"), -42);
    EXPECT_TRUE(again.getBool("syncFlag"));
    EXPECT_EQ((*again.get("map"))["b"], 2);
    EXPECT_EQ((*again.get("list"))[0], "x");
    EXPECT_EQ(again.getString("本机guid"), "ABC");
    EXPECT_EQ(again.getString("missing", "dflt"), "dflt");

    struct stat st {};
    ASSERT_EQ(::stat(again.file().c_str(), &st), 0);
    // 0600 means read and write for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Preferences, CorruptFileIsMovedAsideWithOneWarning) {
    test::TestHome home;
    home.env().preferences().set("keep", "no");
    const fs::path file = home.env().preferences().file();
    Environment::uninstall();
    std::ofstream(file, std::ios::trunc) << "<?xml version=\"1.0\"?><plist><dict><key>a</key><str";

    std::vector<std::string> warnings;
    // Each log line goes into this vector so the warnings can be counted. The sink is cleared
    // again before the assertions.
    Logger::setSink([&](const std::string& line) { warnings.push_back(line); });
    home.restart();
    // The file is read on first use.
    EXPECT_FALSE(home.env().preferences().contains("keep"));
    // A second read must neither log a second warning nor find the key.
    EXPECT_FALSE(home.env().preferences().contains("keep"));
    Logger::setSink(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    bool movedAside = false;
    for (auto& entry : fs::directory_iterator(home.dir()))
        movedAside |= entry.path().filename().string().rfind("Preferences.plist.corrupt-", 0) == 0;
    EXPECT_TRUE(movedAside);
    // The store works again after the corrupt file.
    home.env().preferences().set("keep", "yes");
    home.restart();
    EXPECT_EQ(home.env().preferences().getString("keep"), "yes");
}

TEST(Settings, EnvironmentOverridesPreferencesOverridesFile) {
    test::TestHome home;
    // s is taken once and read again after each change, so serviceBase reflects the preferences
    // and environment at the moment of the call.
    const auto& s = home.env().settings();
    EXPECT_EQ(s.serviceBase(), "http://127.0.0.1:8418");
    home.env().preferences().set("settings.serviceHost", "10.0.0.1:80");
    EXPECT_EQ(s.serviceBase(), "http://10.0.0.1:80");
    ::setenv("MORVANEQR_SERVICE", "127.0.0.1:9999", 1);
    EXPECT_EQ(s.serviceBase(), "http://127.0.0.1:9999");
    ::unsetenv("MORVANEQR_SERVICE");
    // Camel case becomes upper snake case after the fixed prefix, so secureHost gives SECURE_HOST.
    EXPECT_EQ(Settings::envName("secureHost"), "MORVANEQR_SECURE_HOST");
    for (const auto& e : s.effective()) {
        if (e.key == "weiboAppSecret") {
            EXPECT_EQ(e.value.find("0000000000"), std::string::npos);
        }
    }
}
