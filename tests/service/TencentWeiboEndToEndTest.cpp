/*
 * Drives the client's microblog sharing over loopback HTTP against the reference service's version
 * of the open platform, while the fixture's scripted web view plays the authorisation page. SetUp
 * starts the service and points the client's preferences at it. It then inserts an account and a
 * session whose digest matches the identity the client stores as UserIMEI, so the service accepts
 * the client as that account. send opens the share screen with text and a small grey PNG and
 * presses button 1. waitClosed then runs the client's event loop until that screen closes or 10
 * seconds pass, and serviceRows reads the service's database directly for the assertions.
 */
#include "Credentials.h"
#include "share/QQWeiBoShared.h"
#include "share/SendViewController.h"
#include "support/BridgeFixture.h"
#include "support/ServiceProcess.h"

#include "platform/FileUtil.h"
#include "platform/Imaging.h"
#include "store/Database.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using namespace morvane;
using namespace morvane::test;

namespace {

// The client's Tencent Weibo client against the reference service's stand-in of the open
// platform, over real HTTP on loopback; the authorisation page is a scripted web view.
class TencentWeiboEndToEnd : public BridgeTest {
protected:
    void SetUp() override {
        writeFileAtomic(dir / "ruleset.json", R"({"version":1})");
        service = std::make_unique<ServiceProcess>(dir, db);
        ASSERT_TRUE(service->running()) << service->banner();
        Preferences& prefs = home.env().preferences();
        prefs.set("settings.tencentWeiboHost", service->base());
        prefs.set("settings.serviceHost", "127.0.0.1:" + std::to_string(service->port()));
        prefs.set("settings.tencentWeiboRedirectUri", "http://callback.example/qq");
        // An account of the service with a login, whose identity the client holds: only a
        // proven account binds a microblog.
        const std::string identity = service::Credentials::newIdentity();
        auto accounts = Database::open(db);
        ASSERT_TRUE(
            accounts->exec("INSERT INTO account (number, device, password) VALUES ('13800000000', 'DEV-Q', '')"));
        // lastInsertRowId has to be read straight after the account insert, because the session
        // row points at that new account's id.
        ASSERT_TRUE(accounts->exec("INSERT INTO session (digest, account, created) VALUES (?, ?, 0)",
                                   {service::Credentials::digest(identity), accounts->lastInsertRowId()}));
        prefs.set("AccountNumber", "13800000000");
        prefs.set("UserIMEI", identity);
    }
    void TearDown() override {
        service.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove(db, ec);
    }
    std::shared_ptr<SendViewController> send(const std::string& words) {
        auto screen = std::make_shared<SendViewController>();
        screen->sharedWhere = 1;
        screen->sharedText = words;
        // The picture is a 40x30 8-bit grey image filled with the value 120. The test later
        // expects the service to have stored it as image/jpeg with a size above zero.
        screen->image = imaging::encodePng(Image::make(40, 30, PixelFormat::Grey8, 120));
        screen->viewDidLoad();
        screen->buttonClick(1);
        return screen;
    }
    bool waitClosed(const SendViewController& screen) {
        // runUntil reports whether the condition became true before the 10000 ms limit.
        return home.env().loop().runUntil([&screen] { return screen.closed; }, 10000);
    }
    std::vector<Row> serviceRows(const std::string& sql) { return Database::open(db)->query(sql); }

    fs::path dir = makeTempDir("morvane-qq");
    fs::path db = dir.parent_path() / (dir.filename().string() + ".sqlite");
    std::unique_ptr<ServiceProcess> service;
};

} // namespace

TEST_F(TencentWeiboEndToEnd, AuthorisesStoresTheTokenPostsThePictureAndRefreshes) {
    auto screen = send("hello 二维码");
    ASSERT_FALSE(views.empty());
    ASSERT_EQ(views.back()->loaded.size(), 1u);
    const std::string authorize = views.back()->loaded[0];
    // The first page the view loads must be the platform's authorize address on the service; rfind
    // with position 0 checks the prefix.
    ASSERT_EQ(authorize.rfind(service->base() + "/cgi-bin/oauth2/authorize?", 0), 0u) << authorize;

    // The user approves: the platform redirects to the redirect address with the code.
    httplib::Client platform(service->base());
    // The test plays the user's approval by requesting the same path itself. The answer must be a
    // 302 to the configured redirect URI carrying a code.
    auto approval = platform.Get(authorize.substr(service->base().size()));
    ASSERT_TRUE(approval);
    ASSERT_EQ(approval->status, 302) << approval->body;
    const std::string redirect = approval->get_header_value("Location");
    ASSERT_EQ(redirect.rfind("http://callback.example/qq?code=", 0), 0u) << redirect;
    // navigate is expected to return false for the redirect address; the client then carries on by
    // itself until the screen closes.
    EXPECT_FALSE(views.back()->navigate(redirect));

    ASSERT_TRUE(waitClosed(*screen));
    EXPECT_EQ(ui->lastAlert()->message, "上传成功");
    const auto token = home.env().preferences().get("QQ_Token_Callback");
    ASSERT_TRUE(token);
    const std::string accessToken = token->value("access_token", "");
    EXPECT_FALSE(accessToken.empty());
    // 604800 seconds is seven days.
    EXPECT_EQ(token->value("expires_in", ""), "604800");

    auto posts = serviceRows("SELECT * FROM tencent_post ORDER BY id");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].textOrEmpty("content"), "hello 二维码");
    EXPECT_EQ(posts[0].textOrEmpty("openid"), home.env().preferences().getString("qq_openid"));
    EXPECT_EQ(posts[0].textOrEmpty("pic_type"), "image/jpeg");
    EXPECT_GT(posts[0].integer("pic_bytes"), 0);
    // The binding row may appear after the screen has closed, so the loop keeps running until a
    // row exists, for up to 10 seconds.
    home.env().loop().runUntil([this] { return !serviceRows("SELECT * FROM weibo_binding").empty(); }, 10000);
    auto bindings = serviceRows("SELECT * FROM weibo_binding");
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].textOrEmpty("accountNumber"), "13800000000");
    EXPECT_EQ(bindings[0].textOrEmpty("interfaceName"), "腾讯微博");
    EXPECT_EQ(bindings[0].textOrEmpty("token"), accessToken);

    // The platform stops taking the token: the client refreshes it and posts again.
    ASSERT_TRUE(Database::open(db)->exec("UPDATE tencent_token SET valid = 0"));
    auto again = send("again");
    EXPECT_FALSE(QQWeiBoShared::sharedQQWeibo().authPage());
    ASSERT_TRUE(waitClosed(*again));
    EXPECT_NE(home.env().preferences().get("QQ_Token_Callback")->value("access_token", ""), accessToken);
    EXPECT_EQ(serviceRows("SELECT * FROM tencent_post").size(), 2u);
}
