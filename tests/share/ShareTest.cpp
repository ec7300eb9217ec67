/*
 * Drives the share bridge end to end: a client[share:...] address goes through WebViewAction to
 * the share handler, which shows a seven-button sheet and, by the scripted answer, composes an SMS
 * or mail, presents a SendViewController for either Weibo, or sends to WeChat. ShareTest launches
 * the client over a fake HTTP layer and gives the host a 2×2 grey PNG as its screenshot, so
 * attachments can be compared with png(2). Each run() performs the action and then drains the run
 * loop, because downloads and replies finish asynchronously. TencentTest serves the Tencent Weibo
 * token and picture endpoints and records every request, so the authorisation, token refresh and
 * multipart post can be checked field by field.
 */
#include "app/Launch.h"
#include "bridge/EMWebView.h"
#include "bridge/HandleAct.h"
#include "bridge/WebViewAction.h"
#include "create/HandleQrcode.h"
#include "platform/FileUtil.h"
#include "platform/Imaging.h"
#include "platform/WeChat.h"
#include "share/HandleShare.h"
#include "share/QQWeiBoShared.h"
#include "share/SendViewController.h"
#include "share/WeChatSender.h"
#include "support/BridgeFixture.h"
#include "support/FakeHttp.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

// The exact button list the share sheet must show, in order; ui->answer picks a button by its
// text, so these strings must match the handler's wording.
const std::vector<std::string> kMenu = {"取消",           "短信分享",         "邮件分享",      "分享到新浪微博",
                                        "分享到腾讯微博", "分享到微信朋友圈", "分享给微信好友"};

// A WeChat that reports a supported API and records each sendReq message with its scene instead of
// sending; registerApp always succeeds and handleOpenURL never handles an address.
class RecordingWeChat : public WeChat {
public:
    // Returned by isWXAppInstalled; a test can set it false to reach the not-installed alert.
    bool installed = true;
    // Each sent message with its scene; the tests below expect scene 1 from the first WeChat entry
    // and scene 0 from the second.
    std::vector<std::pair<MediaMessage, int>> sent;
    bool registerApp(const std::string&) override { return true; }
    bool handleOpenURL(const std::string&) override { return false; }
    bool isWXAppInstalled() override { return installed; }
    bool isWXAppSupportApi() override { return true; }
    bool sendReq(const MediaMessage& m, int scene) override {
        sent.emplace_back(m, scene);
        return true;
    }
};

class ShareTest : public BridgeTest {
protected:
    // Routes HTTP through the fake before launching the client, then gives the host a 2×2
    // screenshot, which is the picture the share code attaches when it finds no other (see the
    // png(2) expectations).
    ShareTest() {
        http = std::make_shared<FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
        launch(LaunchDepth::Client);
        host->screenshot = png(2);
    }
    // Performs the bridge address as a page would, then drains the loop so picture downloads and
    // other posted work finish before the test checks.
    void run(const std::string& url) {
        WebViewAction(host.get()).doAction(url);
        home.env().loop().runUntilIdle();
    }
    // A size×size grey image of value 90 as PNG bytes; different sizes give different bytes, so
    // png(2), png(3) and png(4) tell which source an attachment came from.
    static std::string png(int size) { return imaging::encodePng(Image::make(size, size, PixelFormat::Grey8, 90)); }
    // The registered share handler, which outlives single runs: it keeps the presented send screen
    // and any data received with act=recv.
    std::shared_ptr<HandleShare> share() {
        return std::static_pointer_cast<HandleShare>(HandleAct::handlerFor("share"));
    }
    std::shared_ptr<FakeHttp> http;
    // The view host the actions run in; its screenshot is the default picture of every share.
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
};

} // namespace

TEST_F(ShareTest, EachTargetWithWeChatAndSinaNotInstalled) {
    // The address gives no body, so the SMS carries the handler's default text followed by the
    // shareDownloadUrl setting.
    const std::string body = std::string(HandleShare::kDefaultBody) + home.env().settings().get("shareDownloadUrl");

    ui->answer("短信分享");
    run("http://client[share:?title=T]");
    ASSERT_EQ(ui->of("sheet").size(), 1u);
    EXPECT_EQ(ui->of("sheet")[0].buttons, kMenu);
    ASSERT_EQ(composer->messages.size(), 1u); // no question first
    // The SMS composer opens with one empty recipient.
    EXPECT_EQ(composer->messages[0].recipients, std::vector<std::string>{""});
    EXPECT_EQ(composer->messages[0].body, body);

    ui->answer("邮件分享");
    // The query is split on raw & before &amp; is unescaped, so title=A&amp;B yields the subject
    // A&B and body=x&amp;y the body x&y.
    run("http://client[share:?title=A&amp;B&body=x&amp;y]");
    ASSERT_EQ(composer->mails.size(), 1u);
    EXPECT_EQ(composer->mails[0].subject, "A&B");
    EXPECT_EQ(composer->mails[0].body, "x&y");
    EXPECT_EQ(composer->mails[0].attachment->data, png(2)); // the screen's picture

    // Both Weibo buttons present a send screen: sharedWhere 0 with its title for Sina, 1 for
    // Tencent, each with the body and the screenshot.
    for (const auto& [button, where, title] : std::vector<std::tuple<std::string, int, std::string>>{
             {"分享到新浪微博", 0, "新浪微博"}, {"分享到腾讯微博", 1, "腾讯微博"}}) {
        ui->answer(button);
        run("http://client[share:?body=B]");
        auto screen = share()->sendScreen;
        ASSERT_TRUE(screen);
        // The presented screen is the very object the handler keeps in sendScreen.
        EXPECT_EQ(ui->of("present").back().screen, screen);
        EXPECT_EQ(screen->sharedWhere, where);
        EXPECT_EQ(screen->titleLabel, title);
        EXPECT_EQ(screen->inputText, "B");
        EXPECT_EQ(screen->image, png(2));
    }
    // Sina Weibo has no library here: its login fails, the screen stays.
    ui->events.clear();
    // Clearing the events and the kept screen makes the alert and the missing dismiss below belong
    // to this run alone.
    share()->sendScreen = nullptr;
    ui->answer("分享到新浪微博");
    run("http://client[share:?body=B]");
    // Button 1 sends; for Sina it tries to log in first.
    share()->sendScreen->buttonClick(1);
    home.env().loop().runUntilIdle();
    EXPECT_EQ(ui->lastAlert()->title, "新浪微博提示");
    EXPECT_EQ(ui->lastAlert()->message, "登陆失败,请重新尝试!");
    EXPECT_TRUE(ui->of("dismiss").empty());

    // No WeChat facility reporting itself installed is set here, so both WeChat buttons end in the
    // same warning alert instead of sending.
    for (const auto& button : {"分享到微信朋友圈", "分享给微信好友"}) {
        ui->answer(button);
        run("http://client[share:?body=B&url=http://a.cn/]");
        EXPECT_EQ(ui->lastAlert()->title, "温馨提示");
        EXPECT_EQ(ui->lastAlert()->message, "您还没有安装微信或者您的版本不支持分享功能!");
    }
}

TEST_F(ShareTest, RecvKeepsTheDataForTheMenusLaterShare) {
    // act=recv only stores the title and body in the handler; no sheet, alert or composer appears.
    run("http://client[share:?act=recv&title=T&body=B]");
    EXPECT_TRUE(ui->events.empty());
    auto handler = share();
    // Setting content and query by hand makes the handler act like a later act=send, which uses
    // the stored title and body for the mail.
    handler->content = "?act=send";
    handler->query = "act=send";
    ui->answer("邮件分享");
    handler->performActionWithController(host.get(), true);
    ASSERT_EQ(composer->mails.size(), 1u);
    EXPECT_EQ(composer->mails[0].subject, "T");
    EXPECT_EQ(composer->mails[0].body, "B");

    // A share without "act" starts afresh.
    ui->answer("邮件分享");
    run("http://client[share:?body=C]");
    // The subject is empty because the earlier recv data was dropped.
    EXPECT_EQ(composer->mails.back().subject, "");
}

TEST_F(ShareTest, PicturesComeFromTheDocumentsFolderOrTheWeb) {
    const auto docs = home.env().paths().documents;
    // A picture inside the documents folder, reachable by full path or by bare name.
    writeFileAtomic(docs / "share_imagepath.png", png(3));
    // A picture outside the documents folder; the cases below expect the screenshot instead of it,
    // whether it is named by full path or through "..".
    writeFileAtomic(home.dir() / "secret.png", png(5));
    http->route("http://a.cn/p.png", HttpResponse{200, png(4), {}, ""});
    struct Case {
        std::string images;
        std::string expected; // the attachment
    };
    // Local images resolve only inside the documents folder and a web image is downloaded; a
    // failed download or a path leading out of the folder falls back to the screenshot png(2).
    for (const auto& c : std::vector<Case>{{(docs / "share_imagepath.png").string(), png(3)},
                                           {"share_imagepath.png", png(3)},
                                           {"http://a.cn/p.png", png(4)},
                                           {"http://a.cn/missing.png", png(2)},
                                           {(home.dir() / "secret.png").string(), png(2)},
                                           {"../secret.png", png(2)}}) {
        ui->answer("邮件分享");
        run("http://client[share:?body=x&images=" + c.images + "]");
        ASSERT_TRUE(composer->mails.back().attachment);
        EXPECT_EQ(composer->mails.back().attachment->data, c.expected) << c.images;
    }
}

TEST_F(ShareTest, WeChatSendsAndItsAnswers) {
    auto wechat = std::make_shared<RecordingWeChat>();
    env().facilities().weChat = wechat;
    ui->answer("分享到微信朋友圈");
    // With a url the message is a webpage, sent to scene 1 with a fixed title and the body as
    // description.
    run("http://client[share:?body=B&url=http://a.cn/]");
    ui->answer("分享给微信好友");
    run("http://client[share:?body=B&images=http://none/]");
    ASSERT_EQ(wechat->sent.size(), 2u);
    EXPECT_EQ(wechat->sent[0].second, 1);
    EXPECT_EQ(wechat->sent[0].first.webpageUrl, "http://a.cn/");
    EXPECT_EQ(wechat->sent[0].first.title, "Morvane二维码");
    EXPECT_EQ(wechat->sent[0].first.description, "B");
    EXPECT_EQ(wechat->sent[1].second, 0);
    EXPECT_EQ(wechat->sent[1].first.imagePng, png(2));
    // The 2×2 screenshot comes back as an 80×120 thumbnail, so the thumbnail size does not follow
    // the picture's own size.
    auto thumb = imaging::decode(wechat->sent[1].first.thumbPng);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb.image->width, 80);
    EXPECT_EQ(thumb.image->height, 120);

    struct Case {
        WeChatSender::ResponseKind kind;
        int code;
        std::string title, message;
    };
    using K = WeChatSender::ResponseKind;
    // A send response of 0 alerts success and -3 failure, -2 shows nothing, and an Auth response
    // alerts with its code in the message.
    for (const auto& c : std::vector<Case>{{K::SendMessage, 0, "分享到微信提示", "发送成功!"},
                                           {K::SendMessage, -3, "分享到微信提示", "发送失败!"},
                                           {K::SendMessage, -2, "", ""},
                                           {K::Auth, -4, "Auth结果", "Auth结果:-4"}}) {
        ui->events.clear();
        WeChatSender::shared().onResp(c.kind, c.code);
        // An empty title marks a case in which no alert may appear.
        if (c.title.empty()) {
            EXPECT_TRUE(ui->events.empty());
            continue;
        }
        ASSERT_TRUE(ui->lastAlert());
        EXPECT_EQ(ui->lastAlert()->title, c.title);
        EXPECT_EQ(ui->lastAlert()->message, c.message);
    }
}

TEST_F(ShareTest, SendButtonFollowsTheText) {
    // Sending follows the text: an empty text starts disabled, typing enables it at alpha 1.0,
    // clearing disables it at 0.5, and button 0 dismisses the screen.
    auto screen = std::make_shared<SendViewController>();
    screen->sharedText = "";
    screen->viewDidLoad();
    EXPECT_FALSE(screen->sendEnabled);
    screen->textViewDidChange("a");
    EXPECT_TRUE(screen->sendEnabled);
    EXPECT_EQ(screen->sendAlpha, 1.0);
    screen->textViewDidChange("");
    EXPECT_FALSE(screen->sendEnabled);
    EXPECT_EQ(screen->sendAlpha, 0.5);
    screen->buttonClick(0);
    EXPECT_EQ(ui->of("dismiss").size(), 1u);
}

namespace {
// Points the Tencent Weibo host and redirect at test addresses and serves the two endpoints the
// flow uses, recording each request for the checks.
class TencentTest : public ShareTest {
protected:
    TencentTest() {
        prefs().set("settings.tencentWeiboHost", "http://qq.test");
        prefs().set("settings.tencentWeiboRedirectUri", "http://cb.test/back");
        // A refresh request (refresh_token in its URL) gets NEW with refresh token R2, any other
        // request TOK with R1; tokenFails turns every answer into a 500.
        http->route("/cgi-bin/oauth2/access_token", [this](const HttpRequest& r) {
            tokenRequests.push_back(r);
            if (tokenFails)
                return HttpResponse{500, "", {}, ""};
            return HttpResponse{200,
                                r.url.find("refresh_token") != std::string::npos
                                    ? "access_token=NEW&expires_in=600&refresh_token=R2&name=li"
                                    : "access_token=TOK&expires_in=300&refresh_token=R1&name=li",
                                {},
                                ""};
        });
        http->route("/api/t/add_pic", [this](const HttpRequest& r) {
            posts.push_back(r);
            // Queued answers are consumed in order; once the queue is empty each post gets a
            // success reply.
            std::string answer = postAnswers.empty() ? R"({"ret":0,"errcode":0})" : postAnswers.front();
            if (!postAnswers.empty())
                postAnswers.erase(postAnswers.begin());
            return HttpResponse{200, answer, {}, ""};
        });
    }
    Preferences& prefs() { return home.env().preferences(); }
    // A send screen set for Tencent (sharedWhere 1) with a picture, loaded so its button state is
    // ready.
    std::shared_ptr<SendViewController> tencentScreen(const std::string& words) {
        auto screen = std::make_shared<SendViewController>();
        screen->sharedWhere = 1;
        screen->sharedText = words;
        screen->image = png(2);
        screen->viewDidLoad();
        return screen;
    }
    static std::string part(const HttpRequest& r, const std::string& name) {
        for (const auto& p : r.multipart)
            if (p.name == name)
                return p.data;
        return "<none>";
    }
    std::vector<HttpRequest> tokenRequests, posts;
    // Replies for add_pic, taken from the front one per post.
    std::vector<std::string> postAnswers;
    bool tokenFails = false;
};
} // namespace

TEST_F(TencentTest, AuthorisesFirstThenPostsAndClosesTheScreen) {
    // The account and IMEI feed the binding report sent after authorisation.
    prefs().set("AccountNumber", "13800000000");
    prefs().set("UserIMEI", "IMEI1");
    auto screen = tencentScreen("hello");
    // No token is stored, so sending opens the authorisation page instead of posting.
    screen->buttonClick(1);
    home.env().loop().runUntilIdle();
    auto page = QQWeiBoShared::sharedQQWeibo().authPage();
    ASSERT_TRUE(page);
    ASSERT_EQ(views.back()->loaded.size(), 1u);
    EXPECT_EQ(views.back()->loaded[0], "http://qq.test/cgi-bin/oauth2/authorize?client_id=437290156&redirect_uri="
                                       "http%3A%2F%2Fcb.test%2Fback&response_type=code");
    EXPECT_TRUE(posts.empty());

    // The redirect carries the code and the open id; it is not loaded.
    EXPECT_FALSE(views.back()->navigate("http://cb.test/back?code=C1&openid=O1&openkey=K"));
    // The code is exchanged by one POST whose URL carries the client secret, the encoded redirect,
    // the grant type and the code.
    ASSERT_EQ(tokenRequests.size(), 1u);
    EXPECT_EQ(tokenRequests[0].method, "POST");
    EXPECT_NE(tokenRequests[0].url.find("client_secret=c339f4144a7b72b9020a42d2cc5034ba&redirect_uri=http%3A%2F%2Fcb."
                                        "test%2Fback&grant_type=authorization_code&code=C1"),
              std::string::npos)
        << tokenRequests[0].url;
    // The form answer is stored as JSON with string values under QQ_Token_Callback, and the open
    // id from the redirect separately.
    EXPECT_EQ(
        prefs().get("QQ_Token_Callback"),
        (nlohmann::json{{"access_token", "TOK"}, {"expires_in", "300"}, {"refresh_token", "R1"}, {"name", "li"}}));
    EXPECT_EQ(prefs().getString("qq_openid"), "O1");
    // The page is released once its redirect has been handled.
    EXPECT_FALSE(QQWeiBoShared::sharedQQWeibo().authPage());

    // Draining the loop lets the binding report and the deferred post run.
    home.env().loop().runUntilIdle();
    auto binding = http->requestsTo("/loganal/user/band/weibos.action");
    ASSERT_EQ(binding.size(), 1u);
    // The binding report pairs the account and IMEI with the new token and its expiry, plus fixed
    // interface and platform names.
    EXPECT_EQ(nlohmann::json::parse(binding[0].body), (nlohmann::json{{"imei", "IMEI1"},
                                                                      {"accountNumber", "13800000000"},
                                                                      {"interfaceName", "腾讯微博"},
                                                                      {"token", "TOK"},
                                                                      {"expireTime", "300"},
                                                                      {"platform", "iphone"}}));
    ASSERT_EQ(posts.size(), 1u);
    // The post URL carries the app key, the stored token and open id, a loopback client IP, OAuth
    // version 2.a and scope all.
    EXPECT_NE(posts[0].url.find("http://qq.test/api/t/add_pic?oauth_consumer_key=437290156&access_token=TOK&openid=O1&"
                                "clientip=127.0.0.1&oauth_version=2.a&scope=all"),
              std::string::npos)
        << posts[0].url;
    EXPECT_EQ(part(posts[0], "content"), "hello");
    EXPECT_EQ(part(posts[0], "format"), "json");
    EXPECT_EQ(part(posts[0], "syncflag"), "1");
    EXPECT_EQ(part(posts[0], "jing"), "<none>"); // no position
    // The picture is the last multipart field, re-encoded as JPEG.
    const auto& pic = posts[0].multipart.back();
    EXPECT_EQ(pic.name, "pic");
    EXPECT_EQ(pic.filename, "shared.jpg");
    EXPECT_EQ(pic.contentType, "image/jpeg");
    EXPECT_TRUE(imaging::decode(pic.data));
    EXPECT_EQ(ui->lastAlert()->message, "上传成功");
    EXPECT_TRUE(screen->closed);
}

TEST_F(TencentTest, AnswersOtherThanSuccessKeepTheScreenOpen) {
    // A stored token makes sending post at once without authorising.
    prefs().set("QQ_Token_Callback", nlohmann::json{{"access_token", "OLD"}, {"refresh_token", "R0"}});
    prefs().set("qq_openid", "O");
    struct Case {
        std::vector<std::string> answers;
        size_t posts;
        bool closed;
        std::string lastToken;
    };
    for (const auto& c : std::vector<Case>{
             // An expired token: one refresh, taken over, and the post again.
             {{R"({"ret":3,"errcode":37})", R"({"ret":0})"}, 2, true, "NEW"},
             // Still refused after the refresh: no endless retries.
             {{R"({"ret":3,"errcode":37})", R"({"ret":3,"errcode":37})"}, 2, false, "NEW"},
             {{R"({"ret":1,"errcode":5})"}, 1, false, "OLD"},
             {{"not json"}, 1, false, "OLD"},
         }) {
        // Reset each case because a successful refresh in an earlier case stores NEW.
        prefs().set("QQ_Token_Callback", nlohmann::json{{"access_token", "OLD"}, {"refresh_token", "R0"}});
        posts.clear();
        postAnswers = c.answers;
        auto screen = tencentScreen("x");
        screen->buttonClick(1);
        home.env().loop().runUntilIdle();
        EXPECT_FALSE(QQWeiBoShared::sharedQQWeibo().authPage()); // a stored token needs no authorisation
        ASSERT_EQ(posts.size(), c.posts) << c.answers[0];
        // The trailing & makes the match cover the whole token value.
        EXPECT_NE(posts.back().url.find("access_token=" + c.lastToken + "&"), std::string::npos);
        EXPECT_EQ(screen->closed, c.closed) << c.answers[0];
        // Any unclosed outcome ends in the same failure alert with a single button.
        if (!c.closed) {
            EXPECT_EQ(ui->lastAlert()->title, "腾讯微博提示");
            EXPECT_EQ(ui->lastAlert()->message, "上传失败,请检查...");
            EXPECT_EQ(ui->lastAlert()->buttons, std::vector<std::string>{"我懂了"});
        }
    }
}

TEST_F(TencentTest, TokenAnswersAreReadByNameElseByPosition) {
    using F = std::map<std::string, std::string>;
    struct Case {
        std::string answer;
        F fields;
    };
    // Known names are read in any order; with none of them present the first two values are taken
    // by position as token and expiry and the rest stay empty; an empty answer gives four empty
    // fields.
    for (const auto& c : std::vector<Case>{
             {"access_token=A&expires_in=1&refresh_token=R&name=N",
              F{{"access_token", "A"}, {"expires_in", "1"}, {"refresh_token", "R"}, {"name", "N"}}},
             {"name=N&refresh_token=R&expires_in=1&access_token=A",
              F{{"access_token", "A"}, {"expires_in", "1"}, {"refresh_token", "R"}, {"name", "N"}}},
             {"a=A&b=1", F{{"access_token", "A"}, {"expires_in", "1"}, {"refresh_token", ""}, {"name", ""}}},
             {"", F{{"access_token", ""}, {"expires_in", ""}, {"refresh_token", ""}, {"name", ""}}},
         })
        EXPECT_EQ(QQWeiBoShared::parseTokenAnswer(c.answer), c.fields) << c.answer;

    // A code address without the open id part, and a token answer without a token: the
    // page closes with the failure, nothing is stored and nothing is posted.
    tokenFails = true;
    auto screen = tencentScreen("x");
    screen->buttonClick(1);
    // The redirect lacks openid and the token request fails with 500.
    EXPECT_FALSE(views.back()->navigate("http://cb.test/back?code=C1"));
    home.env().loop().runUntilIdle();
    // Nothing is stored, so a later send would authorise again.
    EXPECT_FALSE(prefs().contains("QQ_Token_Callback"));
    EXPECT_EQ(prefs().getString("qq_openid"), "");
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(ui->lastAlert()->message, "上传失败,请检查...");
}

TEST_F(TencentTest, PositionIsAttachedOnlyWhenFound) {
    prefs().set("QQ_Token_Callback", nlohmann::json{{"access_token", "T"}});
    struct Case {
        std::string location; // the setting the Linux location reads
        std::string jing, wei;
    };
    for (const auto& c : std::vector<Case>{
             {"39.9,116.4", "116.4000", "39.9000"}, {"0,116.4", "<none>", "<none>"}, {"", "<none>", "<none>"}}) {
        prefs().set("settings.location", c.location);
        posts.clear();
        // The cached position is cleared so each case reads the setting afresh.
        QQWeiBoShared::sharedQQWeibo().location.reset();
        auto screen = tencentScreen("x");
        // Button 2 asks for the position; locationCompleted is set only when one was found.
        screen->buttonClick(2);
        home.env().loop().runUntilIdle();
        EXPECT_EQ(screen->locationCompleted, c.jing != "<none>") << c.location;
        screen->buttonClick(1);
        home.env().loop().runUntilIdle();
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(part(posts[0], "jing"), c.jing) << c.location;
        EXPECT_EQ(part(posts[0], "wei"), c.wei) << c.location;
    }
}

TEST_F(ShareTest, PageMenuReachesTheCodeAndShareHandlers) {
    launch(LaunchDepth::Client);
    EMWebView web;
    web.setaDelegate(host.get());
    // The page address comes from the script answer for document.location.href.
    views.back()->answers["document.location.href"] = "http://a.cn/?a=1&b=2";

    // The page menu's code entry presents a QR screen holding the page address, with its scheme as
    // shareSortString.
    ui->answer("生成二维码");
    web.openUrl();
    auto shown = ui->of("present");
    ASSERT_EQ(shown.size(), 1u);
    auto code = std::dynamic_pointer_cast<QRViewController>(shown[0].screen);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->qrString, "http://a.cn/?a=1&b=2");
    EXPECT_EQ(code->shareSortString, "http");

    // "分享" shows the share menu with what the page handed over before.
    run("http://client[share:?act=recv&title=T&body=B]");
    // Two answers in order: the first picks the page menu's share entry, the second the mail
    // button of the share sheet that follows.
    ui->answer("分享");
    ui->answer("邮件分享");
    web.openUrl();
    EXPECT_EQ(ui->of("sheet").back().buttons, kMenu);
    ASSERT_EQ(composer->mails.size(), 1u);
    EXPECT_EQ(composer->mails[0].subject, "T");
    EXPECT_EQ(composer->mails[0].body, "B");
}
