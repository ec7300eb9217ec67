/*
 * Drives the account screens against fake UI, HTTP and message-composer facilities installed in
 * the test home: login, registration by short message, setting and recovering a password, and the
 * profile editor. Each test fills fields, presses a click handler, then calls settle so the loop
 * delivers routed fake replies. Results are read from alerts, recorded requests, preferences and
 * the Users singleton. Validation tests also count requests to the user service path, showing that
 * the checks run before anything is sent.
 */
#include "account/AccountNumber.h"
#include "account/CompleteInformationViewController.h"
#include "account/FindPasswordViewController.h"
#include "account/RegisterUserAccountViewController.h"
#include "account/SetPasswordViewController.h"
#include "account/UserAccountViewController.h"
#include "account/Users.h"
#include "platform/Text.h"
#include "services/GUIDCreat.h"
#include "support/FakeComposer.h"
#include "support/FakeHttp.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;
using json = nlohmann::json;

namespace {

// Login-shaped reply reused by several tests, carrying id, imei, account number, a profile map and
// a nickname.
const json kLoginReply = {{"result", true},
                          {"id", "1001"},
                          {"imei", "abcdef0123"},
                          {"accountNumber", "13800000000"},
                          {"userInfo", {{"email", "li@x.cn"}, {"sex", 1}}},
                          {"nickname", "小李"}};

class AccountScreens : public HomeTest {
protected:
    // Replaces the facilities with the fixture's fakes, so every screen constructed in a test
    // talks to these instances.
    void SetUp() override {
        home.env().facilities().ui = ui;
        home.env().facilities().http = http;
        env().facilities().composer = composer;
    }
    // Returns an empty string when no alert has been shown, so cases expecting no message can
    // compare with "".
    std::string lastMessage() const {
        auto a = ui->lastAlert();
        return a ? a->message : "";
    }
    // Each matching URL adds its bool as 0 or 1, which counts only requests to the user service
    // path.
    size_t serviceRequests() const {
        size_t n = 0;
        for (auto& r : http->requests())
            n += r.url.find("/loganal/user/") != std::string::npos;
        return n;
    }
    void settle() { home.env().loop().runUntilIdle(); }

    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    // The fake HTTP is bound to the home's loop, so its replies arrive only when settle runs that
    // loop.
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
    std::shared_ptr<FakeComposer> composer = std::make_shared<FakeComposer>();
};

} // namespace

// From the cases, checks run in this order: a blank or whitespace-only account, then a blank
// password, then the digit check, and last the length limits. A 13-digit account or a 7-character
// password reaches the length message.
TEST_F(AccountScreens, LoginFieldsAreCheckedBeforeAnythingIsSent) {
    struct Case {
        std::string account, password, message;
    } cases[] = {
        {"", "123", "账户名不能为空!"},
        {"   ", "123", "账户名不能为空!"},
        {"138", "  ", "您未输入密码，请重新输入!"},
        {"12", "abc", "账户名必须为数字!"},
        {"1a3", "abc", "账户名必须为数字!"},
        {"1 3", "abc", "账户名必须为数字!"},
        {"1380000000000", "abc", "账户名最多12位，密码最多6位!"},
        {"138", "1234567", "账户名最多12位，密码最多6位!"},
    };
    for (const auto& c : cases) {
        // Each case gets a new screen, so no field or state carries over; the alert is read from
        // the shared fake UI.
        UserAccountViewController screen;
        screen.accountField = c.account;
        screen.passwordField = c.password;
        screen.loginClick();
        settle();
        ASSERT_TRUE(ui->lastAlert()) << c.account;
        EXPECT_EQ(ui->lastAlert()->title, "温馨提示");
        EXPECT_EQ(lastMessage(), c.message) << "[" << c.account << "] [" << c.password << "]";
    }
    // Across all the cases no request was sent and no password digest was stored.
    EXPECT_EQ(serviceRequests(), 0u);
    EXPECT_FALSE(home.env().preferences().contains(Users::kPassword));
}

TEST_F(AccountScreens, ALoginSendsOnlyThePasswordDigestAndTakesTheReply) {
    http->route("/loganal/user/login.action", replyWith(kLoginReply.dump()));
    UserAccountViewController screen;
    // Both fields are trimmed: the body carries 138, and the digest is taken of the password
    // without its spaces.
    screen.accountField = " 138 ";
    screen.passwordField = " 密码1 ";
    bool result = false;
    screen.finished = [&](bool in) { result = in; };
    screen.loginClick();
    settle();

    auto sent = http->requestsTo("/loganal/user/login.action");
    ASSERT_EQ(sent.size(), 1u);
    const std::string digest = text::MD5("密码1");
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, "accountNumber=138&password=" + digest);
    // The same MD5 digest that was sent is kept in preferences under kPassword; the plain password
    // is not.
    EXPECT_EQ(home.env().preferences().getString(Users::kPassword), digest);
    EXPECT_EQ(ui->of("progress").at(0).title, "正在验证,请稍等...");

    EXPECT_TRUE(result);
    Users& users = Users::shared();
    EXPECT_TRUE(users.isLogin());
    EXPECT_EQ(users.userID, "1001");
    // The imei is upper-cased from the reply's "abcdef0123".
    EXPECT_EQ(users.userIMEI, "ABCDEF0123");
    EXPECT_EQ(users.accountNumber, "13800000000");
    EXPECT_EQ(users.userNickName(), "小李");
    EXPECT_EQ(users.getUserInfo()->email, "li@x.cn");
    // Either kind of pop satisfies the test; the screen only has to leave.
    EXPECT_EQ(ui->of("popToRoot").size() + ui->of("pop").size() > 0, true);
}

// From the cases, a status 0 reply, a non-JSON body or a success with an id unusable as a folder
// shows the generic failure text. A false result, given as a bool or as 0, shows the service's
// errorreason instead.
TEST_F(AccountScreens, LoginRepliesThatAreNotALoginShowWhy) {
    struct Case {
        HttpResponse response;
        std::string message;
    } cases[] = {
        {replyWith("", 0), "登录失败"},
        {replyWith("<html>", 200), "登录失败"},
        {replyWith(R"({"result":false,"errorreason":"用户名或密码错误"})"), "用户名或密码错误"},
        {replyWith(R"({"result":0,"errorreason":"账户已锁定"})"), "账户已锁定"},
        // A login the client cannot keep: the id could not name a folder.
        {replyWith(R"({"result":true,"id":"../x","imei":"I","accountNumber":"138"})"), "登录失败"},
    };
    for (const auto& c : cases) {
        // handleLoginReply is static, so no screen is needed; every case returns false and leaves
        // Users logged out.
        EXPECT_FALSE(UserAccountViewController::handleLoginReply(c.response));
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_FALSE(Users::shared().isLogin());
    }
}

// A numeric result of 1 counts as success. With the top-level nickname removed, the nickname is
// taken from userInfo, and userInfo's sex 1 appears as gender.
TEST_F(AccountScreens, ALoginReplyWithoutNicknameKeepsItsProfileMap) {
    json r = kLoginReply;
    r.erase("nickname");
    r["userInfo"]["nickname"] = "原名";
    r["result"] = 1;
    ASSERT_TRUE(UserAccountViewController::handleLoginReply(replyWith(r.dump())));
    EXPECT_EQ(Users::shared().userNickName(), "原名");
    EXPECT_EQ(Users::shared().getUserInfo()->gender, 1);
}

// From the cases, without the agreement accepted, sending is disabled and a click does nothing.
// When composing is missing or the device cannot send text, an alert explains and nothing is
// composed. Otherwise exactly one message is composed and its result becomes the outcome, and only
// a Sent result pushes the next screen.
TEST_F(AccountScreens, RegistrationSendsTheDeviceIdentifierByShortMessage) {
    struct Case {
        bool accepted, exists, canSend;
        Composer::Result result;
        std::string outcome, message;
        size_t composed;
    } cases[] = {
        {false, true, true, Composer::Result::Sent, "", "", 0},
        {true, false, false, Composer::Result::Sent, "unavailable", "iOS版本过低,iOS4.0以上才支持程序内发送短信", 0},
        {true, true, false, Composer::Result::Sent, "unavailable", "设备没有短信功能!", 0},
        {true, true, true, Composer::Result::Failed, "failed", "短信发送失败！", 1},
        {true, true, true, Composer::Result::Cancelled, "cancelled", "", 1},
        {true, true, true, Composer::Result::Sent, "sent", "", 1},
    };
    for (const auto& c : cases) {
        // The fakes belong to the fixture, so their events and messages are cleared before each
        // case.
        ui->events.clear();
        composer->messages.clear();
        composer->messageExists = c.exists;
        composer->textAvailable = c.canSend;
        composer->result = c.result;
        RegisterUserAccountViewController screen;
        screen.agreementAccepted = c.accepted;
        EXPECT_EQ(screen.sendEnabled(), c.accepted);
        std::string outcome;
        screen.finished = [&](const std::string& o) { outcome = o; };
        screen.sendClick();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(lastMessage(), c.message);
        ASSERT_EQ(composer->messages.size(), c.composed);
        if (c.composed) {
            // The message body is the device identifier from GUIDCreat::guid, and it goes to one
            // fixed recipient.
            EXPECT_EQ(composer->messages[0].body, GUIDCreat::guid());
            EXPECT_EQ(composer->messages[0].recipients, std::vector<std::string>{"10690000000"});
        }
        EXPECT_EQ(ui->of("push").size(), c.result == Composer::Result::Sent && c.composed ? 1u : 0u);
    }
}

// Both screens that set a password apply the same checks in the same order: blank password, blank
// confirmation, mismatch, then more than 6 characters. "123" against "124" fails on the mismatch
// before any length check.
TEST_F(AccountScreens, NewPasswordsAreCheckedOnBothScreensThatSetOne) {
    struct Case {
        std::string password, confirmation, message;
    } cases[] = {
        {"", "1", "密码不能为空!"},       {"  ", "1", "密码不能为空!"},           {"1", " ", "确认密码不能为空!"},
        {"123", "124", "密码输入不一致"}, {"1234567", "1234567", "密码最多6位!"},
    };
    for (const auto& c : cases) {
        SetPasswordViewController set;
        set.passwordField = c.password;
        set.confirmField = c.confirmation;
        set.doneClick();
        EXPECT_EQ(lastMessage(), c.message);
        ResetPwdViewController reset("138");
        reset.passwordField = c.password;
        reset.confirmField = c.confirmation;
        // Clearing between the two screens makes the second assertion see the reset screen's alert
        // rather than one left over from the first screen.
        ui->events.clear();
        reset.doneClick();
        EXPECT_EQ(lastMessage(), c.message);
    }
    settle();
    EXPECT_EQ(serviceRequests(), 0u);
}

// The confirmation " abc" is trimmed, so it matches. The request posts the device identifier and
// the MD5 digest, and a true reply's errorreason becomes userID "77". The state becomes
// Registered, stored as 1, with no login yet, and finished receives true.
TEST_F(AccountScreens, ARegistrationWaitsForItsAccountNumberAndTheNumberCompletesTheLogin) {
    http->route("/loganal/user/setpwd/login.action", replyWith(R"({"result":true,"errorreason":"77"})"));
    std::string answer = "0";
    http->route("/loganal/user/existUser.action", [&](const HttpRequest&) { return replyWith(answer); });
    SetPasswordViewController screen;
    screen.passwordField = "abc";
    screen.confirmField = " abc";
    bool pending = false;
    screen.finished = [&](bool p) { pending = p; };
    screen.doneClick();
    settle();

    const std::string device = GUIDCreat::guid();
    auto sent = http->requestsTo("setpwd/login.action");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "imei=" + device + "&password=" + text::MD5("abc"));
    ASSERT_TRUE(pending);
    Users& users = Users::shared();
    EXPECT_EQ(users.userAccountStatus(), Users::Registered);
    EXPECT_EQ(home.env().preferences().getInt(Users::kUserStates), 1);
    EXPECT_EQ(users.userID, "77");
    EXPECT_FALSE(users.isLogin());

    // Every 5 seconds the service is asked; "0" and "null" mean not yet.
    EXPECT_TRUE(http->requestsTo("existUser").empty());
    home.clock().advance(5000);
    settle();
    ASSERT_EQ(http->requestsTo("existUser").size(), 1u);
    EXPECT_EQ(http->requestsTo("existUser")[0].body, "imei=" + device + "&password=" + text::MD5("abc"));
    // A "null" answer is treated like "0": the status stays Registered and the poll continues.
    answer = "null";
    home.env().loop().advance(5000);
    settle();
    EXPECT_EQ(http->requestsTo("existUser").size(), 2u);
    EXPECT_EQ(users.userAccountStatus(), Users::Registered);

    // A real number ends the wait: an alert is shown, the login completes, and the number is kept
    // both in preferences and in Users.
    answer = "13900000000";
    home.env().loop().advance(5000);
    settle();
    EXPECT_EQ(ui->lastAlert()->title, "真登陆");
    EXPECT_TRUE(users.isLogin());
    EXPECT_EQ(home.env().preferences().getString(Users::kAccountNumber), "13900000000");
    EXPECT_EQ(users.accountNumber, "13900000000") << "the sync of this run sends the number";
    // Twenty more seconds cover four more intervals, yet the count stays at 3.
    home.env().loop().advance(20000);
    settle();
    EXPECT_EQ(http->requestsTo("existUser").size(), 3u) << "the poll stops once the number is known";
}

// The errorreason of a false result is shown, and the account state stays LoggedOut.
TEST_F(AccountScreens, ARefusedRegistrationIsShownAndLogsNobodyIn) {
    http->route("/loganal/user/setpwd/login.action", replyWith(R"({"result":false,"errorreason":"该设备已注册"})"));
    SetPasswordViewController screen;
    screen.passwordField = screen.confirmField = "abc";
    screen.doneClick();
    settle();
    EXPECT_EQ(lastMessage(), "该设备已注册");
    EXPECT_EQ(Users::shared().userAccountStatus(), Users::LoggedOut);
}

// From the cases, an empty or "null" body means the number was never registered. Otherwise the
// errorreason is shown, and only a true result moves on to the validation screen.
TEST_F(AccountScreens, PasswordRecoveryStepsShowTheServicesWords) {
    struct Case {
        HttpResponse response;
        std::string message;
        bool next;
    } cases[] = {
        {replyWith(""), "该用户没有注册过", false},
        {replyWith("null"), "该用户没有注册过", false},
        {replyWith(R"({"result":false,"errorreason":"发送太频繁"})"), "发送太频繁", false},
        {replyWith(R"({"result":true,"errorreason":"验证码已发送"})"), "验证码已发送", true},
    };
    for (const auto& c : cases) {
        ui->events.clear();
        auto response = c.response;
        // Each case uses its own fake HTTP. It lives on the stack, so the shared_ptr gets a no-op
        // deleter, and the fixture's fake is put back at the end of the case.
        FakeHttp one(home.env().loop());
        one.route("getCheckCode", response);
        home.env().facilities().http = std::shared_ptr<Http>(&one, [](Http*) {});
        FindPasswordViewController find;
        find.phoneField = " 13800000000 ";
        bool next = false;
        find.finished = [&](bool n) { next = n; };
        find.nextClick();
        settle();
        ASSERT_EQ(one.requests().size(), 1u);
        // The trimmed number travels in the query string, and the request body stays empty.
        EXPECT_EQ(one.requests()[0].url, home.env().settings().serviceBase() +
                                             "/loganal/user/pwd/getCheckCode.action?accountNumber=13800000000");
        EXPECT_EQ(one.requests()[0].body, "");
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(next, c.next);
        ASSERT_EQ(ui->of("push").size(), c.next ? 1u : 0u);
        if (c.next) {
            EXPECT_EQ(ui->of("push")[0].screen->screenName(), "ValidatePwdViewController");
        }
        home.env().facilities().http = http;
    }
    // An empty phone number is rejected before any request is made.
    FindPasswordViewController empty;
    empty.nextClick();
    EXPECT_EQ(lastMessage(), "手机号码不能为空!");
    // No answer at all shows the failure's own description.
    FindPasswordViewController unreachable;
    // The fixture's fake has no route for this request, so the fake's own error text, "no route",
    // reaches the alert.
    unreachable.phoneField = "138";
    unreachable.nextClick();
    settle();
    EXPECT_EQ(lastMessage(), "no route");
}

// An empty code is rejected locally. A resend reuses getCheckCode and shows its words without
// moving on, and only a successful check pushes the reset screen.
TEST_F(AccountScreens, TheCheckCodeContinuesOnlyWhenCheckedAndAResendStays) {
    http->route("check.action", replyWith(R"({"result":true,"errorreason":"验证成功"})"));
    http->route("getCheckCode", replyWith(R"({"result":true,"errorreason":"验证码已发送"})"));
    // The account number contains & and =, so the test can check that they are percent-encoded in
    // the query.
    ValidatePwdViewController screen("138&x=1");
    screen.checkClick();
    EXPECT_EQ(lastMessage(), "验证码不能为空!");
    screen.resendClick();
    settle();
    EXPECT_EQ(lastMessage(), "验证码已发送");
    EXPECT_TRUE(ui->of("push").empty());
    screen.codeField = " 1234 ";
    screen.checkClick();
    settle();
    auto sent = http->requestsTo("check.action");
    ASSERT_EQ(sent.size(), 1u);
    // The number goes into the query encoded: it cannot add parameters of its own.
    EXPECT_NE(sent[0].url.find("check.action?accountNumber=138%26x%3D1&checkcode=1234"), std::string::npos);
    ASSERT_EQ(ui->of("push").size(), 1u);
    EXPECT_EQ(ui->of("push")[0].screen->screenName(), "ResetPwdViewController");
}

// The reset reply has the login shape, so a reset logs the user in. The new password is sent as
// its MD5 digest in the query string.
TEST_F(AccountScreens, AResetIsALogin) {
    http->route("reset.action", replyWith(kLoginReply.dump()));
    ResetPwdViewController screen("13800000000");
    screen.passwordField = screen.confirmField = "new1";
    bool in = false;
    screen.finished = [&](bool v) { in = v; };
    screen.doneClick();
    settle();
    auto sent = http->requestsTo("reset.action");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].url.find("reset.action?accountNumber=13800000000&password=" + text::MD5("new1")),
              std::string::npos);
    EXPECT_TRUE(in);
    EXPECT_TRUE(Users::shared().isLogin());
}

// Width is counted as 1 per ASCII character and 2 per Chinese one. The nickname limit is 12: 11+1
// is accepted, 12+1 is refused, five Chinese characters (10) +1 is accepted, six (12) +1 is
// refused. The signature and email limits are 50, and an empty replacement is accepted even at the
// limit.
TEST_F(AccountScreens, ProfileFieldsStopAtTheirDisplayLength) {
    using F = CompleteInformationViewController::Field;
    struct Case {
        F field;
        std::string current, replacement;
        bool accepted;
    } cases[] = {
        {F::NickName, "12345678901", "x", true},
        {F::NickName, "123456789012", "x", false},
        {F::NickName, "中文中文中", "x", true},
        {F::NickName, "中文中文中文", "x", false}, // six Chinese characters measure 12
        {F::NickName, "中文中文中文", "", true},   // deleting is always accepted
        {F::DisplaySignature, std::string(49, 'a'), "b", true},
        {F::Email, std::string(50, 'a'), "b", false},
        {F::Address, std::string(50, 'a'), "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompleteInformationViewController::shouldChangeCharacters(c.field, c.current, c.replacement),
                  c.accepted)
            << c.current;
}

TEST_F(AccountScreens, TheProfileIsKeptAndUploadedWithTheAccountIdentity) {
    // Without a login the editor refuses to open and alerts; once loginUser succeeds it opens.
    EXPECT_FALSE(CompleteInformationViewController::canOpen());
    EXPECT_EQ(lastMessage(), "请登录帐号");
    ASSERT_TRUE(Users::shared().loginUser("5", "IMEI5", "13800000005"));
    ASSERT_TRUE(CompleteInformationViewController::canOpen());
    bool ok = false;
    std::string outcome;
    // The first upload gets "{}", which has no result field and counts as a failure; the second
    // gets a true result.
    http->route("info/update.action", [&](const HttpRequest&) { return replyWith(ok ? R"({"result":true})" : "{}"); });
    auto screen = CompleteInformationViewController::make();
    screen->nickName = "小王";
    screen->email = "w@x.cn";
    screen->constellation = "白羊座";
    screen->marry = 1;
    screen->sex = 1;
    screen->finished = [&](bool r) { outcome = r ? "ok" : "failed"; };
    screen->uploadClick();
    settle();
    EXPECT_EQ(outcome, "failed");
    EXPECT_EQ(lastMessage(), "完善资料上传失败");
    ok = true;
    screen->uploadClick();
    settle();
    EXPECT_EQ(outcome, "ok");
    EXPECT_EQ(lastMessage(), "完善资料上传成功");

    auto sent = http->requestsTo("info/update.action");
    ASSERT_EQ(sent.size(), 2u);
    // The account number appears both at the top level and inside userInfo, and the marry field is
    // sent under the key "marrey".
    EXPECT_EQ(json::parse(sent[1].body), (json{{"nickname", "小王"},
                                               {"accountNumber", "13800000005"},
                                               {"imei", "IMEI5"},
                                               {"userInfo",
                                                {{"email", "w@x.cn"},
                                                 {"constellation", "白羊座"},
                                                 {"marrey", 1},
                                                 {"sex", 1},
                                                 {"accountNumber", "13800000005"}}}}));
    // After a successful upload the Users profile holds the values that were sent.
    auto info = Users::shared().getUserInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->nickName, "小王");
    EXPECT_EQ(info->marry, 1);
    EXPECT_EQ(info->constellation, "白羊座");
}

TEST_F(AccountScreens, TheHeadPictureIsScaledWrittenAndUploadedAsPng) {
    ASSERT_TRUE(Users::shared().loginUser("5", "IMEI5", "13800000005"));
    http->route("uploadheadpic.action", replyWith(R"({"result":true})"));
    CompleteInformationViewController screen;
    // A 640×480 picture is scaled to 150×150 and sent as a single multipart part named png, with
    // the imei in the query string.
    screen.uploadHeadPicture(Image::make(640, 480, PixelFormat::BGRA32, 200));
    settle();
    EXPECT_EQ(lastMessage(), "头像上传成功");
    auto sent = http->requestsTo("uploadheadpic.action");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].url.find("uploadheadpic.action?imei=IMEI5"), std::string::npos);
    ASSERT_EQ(sent[0].multipart.size(), 1u);
    EXPECT_EQ(sent[0].multipart[0].name, "png");
    auto picture = imaging::decode(sent[0].multipart[0].data);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture.image->width, 150);
    EXPECT_EQ(picture.image->height, 150);
    EXPECT_TRUE(Users::shared().headPic());

    http->route("uploadheadpic", replyWith("", 0));
    // An empty fake with no routes makes this second upload fail; the fixture's fake is restored
    // afterwards.
    FakeHttp failing(home.env().loop());
    home.env().facilities().http = std::shared_ptr<Http>(&failing, [](Http*) {});
    screen.uploadHeadPicture(Image::make(10, 10, PixelFormat::BGRA32, 0));
    settle();
    EXPECT_EQ(lastMessage(), "头像上传失败");
    home.env().facilities().http = http;
}
