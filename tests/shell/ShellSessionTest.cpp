#include "update/UpdateFixture.h"

#include "ScanComponent/CodeFixtures.h"
#include "account/Sync.h"
#include "account/Users.h"
#include "bridge/ScanResultViewController.h"
#include "create/PngFixture.h"
#include "create/QRViewController.h"
#include "platform/DiskFault.h"
#include "platform/Imaging.h"
#include "platform/NetworkMonitor.h"
#include "platform/PropertyList.h"
#include "platform/linux/LinuxAddressBook.h"
#include "share/SendViewController.h"
#include "shell/ShellSession.h"
#include "store/DB.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

using namespace morvane;
using namespace morvane::test;

namespace {

// EVP_DecodeBlock counts each "=" as a decoded zero byte, so the trailing "=" signs are
// subtracted. For example "aGk=" decodes to 3 bytes with one pad, leaving the 2 bytes "hi".
// Invalid text gives an empty string.
std::string unbase64(const std::string& text) {
    std::string out(text.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0)
        return "";
    size_t pad = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it)
        ++pad;
    out.resize(size_t(n) - pad);
    return out;
}

// A photo library that keeps what it is given.
class KeptPictures : public PhotoLibrary {
public:
    // Keeps the PNG and reports success right away, so the save finishes within the same call.
    void saveImage(const std::string& png, const std::string&, std::function<void(int)> done) override {
        saved.push_back(png);
        done(0);
    }
    std::vector<std::string> saved;
};

// The shell's session over a launched client, with the events the browser would get.
class ShellSessionTest : public UpdateTest {
protected:
    // The update routes are set before install and launch, so any version request made by launch
    // or later is answered. settle and pass(100) let what launch starts run before a test begins.
    void SetUp() override {
        UpdateTest::SetUp();
        http->route("need-update209.action", answer(200, "0"));
        // Reads `versionStatus` when the request arrives, so a test can change it before
        // triggering a check.
        http->route("getUpdateInfo.action",
                    [this](const HttpRequest&) { return answer(versionStatus, R"({"result": false})"); });
        session->install();
        session->launch();
        settle();
        pass(100);
    }
    void TearDown() override {
        // The session is destroyed while the home and loop it uses still exist.
        session.reset();
        UpdateTest::TearDown();
    }
    // Advances the fake clock, then runs whatever became due.
    void pass(int64_t ms) {
        home.clock().advance(ms);
        settle();
    }
    std::vector<nlohmann::json> events(const std::string& kind) {
        std::vector<nlohmann::json> out;
        // Takes every event posted so far and keeps those whose "t" field names the wanted kind.
        for (const auto& e : channel.waitAfter(0, 0)) {
            auto j = nlohmann::json::parse(e.data);
            if (j["t"] == kind)
                out.push_back(j);
        }
        return out;
    }
    nlohmann::json top() {
        auto screens = session->state()["screens"];
        // An empty stack gives null, so a `["kind"]` check fails instead of throwing.
        return screens.empty() ? nlohmann::json() : screens.back();
    }
    nlohmann::json send(nlohmann::json in) {
        // The input's direct answer is returned; settle() then lets the work it posted run before
        // the next check.
        auto out = session->input(in);
        settle();
        return out;
    }

    int versionStatus = 200; // what the version check answers
    ShellChannel channel;
    std::shared_ptr<ShellSession> session = ShellSession::create(channel, [](const std::string& url) {
        return url.rfind("file://", 0) == 0 ? std::optional<std::string>("/frame/k" + url.substr(7)) : std::nullopt;
    });
};

} // namespace

TEST_F(ShellSessionTest, AFrameWithACodeOpensItsPageInTheFrameAndBackReturnsToTheCamera) {
    ASSERT_EQ(top()["kind"], "camera");
    EXPECT_TRUE(top()["running"]);
    // Ring and vibrate on, so a scan should emit exactly one sound event and one vibrate event.
    writePropertyList(home.env().paths().documents / "SetupPlist.plist", {{"响铃", true}, {"震动", true}});

    // A blank frame is taken by the camera but holds no code.
    EXPECT_TRUE(session->frame(blankFrame())["delivered"]);
    settle();
    EXPECT_EQ(top()["kind"], "camera") << "no code, no page";
    session->frame(frameWith(qrPicture("hello shell")));
    settle();
    const auto page = top();
    ASSERT_EQ(page["kind"], "result");
    EXPECT_NE(page["address"].get<std::string>().find("text.html"), std::string::npos);
    EXPECT_EQ(page["view"]["src"].get<std::string>().rfind("/frame/k/", 0), 0u);
    EXPECT_EQ(page["pageTitle"], "文本");
    EXPECT_EQ(events("sound").size(), 1u);
    EXPECT_EQ(events("vibrate").size(), 1u);
    // Finding the code stopped the camera, so later frames are no longer delivered.
    EXPECT_FALSE(session->frame(blankFrame())["delivered"]) << "the camera stopped with the code";

    send({{"type", "result"}, {"action", "back"}});
    // 100 ms lets the back transition finish before the top screen is read.
    pass(100);
    EXPECT_EQ(top()["kind"], "camera");
    EXPECT_TRUE(top()["running"]);
}

TEST_F(ShellSessionTest, AScanThatCannotBeRecordedSaysWhyAndStillOpensItsPage) {
    // The full disk is set only around the scan and settle, so only its write fails.
    DiskFault::setFull(true);
    session->frame(frameWith(qrPicture("not kept")));
    settle();
    DiskFault::setFull(false);
    ASSERT_EQ(top()["kind"], "result");
    const auto dialogs = session->state()["dialogs"];
    ASSERT_EQ(dialogs.size(), 1u);
    const std::string message = dialogs[0]["message"];
    // The message starts with the fixed prefix, and the disk error's own text ("full") follows it.
    EXPECT_EQ(message.rfind("扫描记录未能保存: ", 0), 0u) << message;
    EXPECT_NE(message.find("full"), std::string::npos) << message;
}

TEST_F(ShellSessionTest, DialogsWaitForTheBrowsersAnswer) {
    std::vector<int> answers;
    home.env().ui().alert("t", "m", std::string("取消"), {"好"}, [&](int i) { answers.push_back(i); });
    home.env().ui().alert("t2", "m2", std::nullopt, {"确定"}, [&](int i) { answers.push_back(i); });
    auto open = session->state()["dialogs"];
    ASSERT_EQ(open.size(), 2u);
    const int first = open[0]["id"], second = open[1]["id"];
    // The cancel button comes first, ahead of the other buttons.
    EXPECT_EQ(open[0]["buttons"], (nlohmann::json{"取消", "好"}));

    struct Case {
        int id;
        nlohmann::json value;
        bool ok;
    };
    // Answering the first dialog a second time fails because it is closed. The second dialog takes
    // 7, an index it has no button for.
    for (const Case& c : {Case{first, 1, true}, Case{first, 0, false}, Case{second, 7, true}})
        EXPECT_EQ(send({{"type", "answer"}, {"id", c.id}, {"value", c.value}})["ok"], c.ok) << c.id;
    // The 7 is recorded as 0.
    EXPECT_EQ(answers, (std::vector<int>{1, 0})) << "an index without a button closes as cancelled";
    EXPECT_TRUE(session->state()["dialogs"].empty());
}

TEST_F(ShellSessionTest, AMakeFormGivesACodeThatReadsBackAndAnEmptyOneIsRefused) {
    // Row 0 is a form with a text field. Its PNG comes back as base64 and must decode to the same
    // text.
    auto made = send({{"type", "make"}, {"row", 0}, {"fields", {{"text", "来自浏览器"}}}});
    ASSERT_TRUE(made["ok"]) << made.dump();
    const auto picture = readPngBytes(unbase64(made["png"]));
    ASSERT_TRUE(picture);
    EXPECT_EQ(decodeQr(*picture), std::string("来自浏览器"));
    EXPECT_EQ(top()["kind"], "qr");

    auto empty = send({{"type", "make"}, {"row", 0}, {"fields", {{"text", ""}}}});
    EXPECT_FALSE(empty["ok"]);
    ASSERT_FALSE(session->state()["dialogs"].empty()) << "the form says why";
    EXPECT_EQ(session->state()["dialogs"].back()["title"], "温馨提示");
    // Row 7 is no form, so the make fails.
    EXPECT_FALSE(send({{"type", "make"}, {"row", 7}})["ok"]);
}

TEST_F(ShellSessionTest, HistoryListsTheScanAndReopensItWithoutTheCamera) {
    session->frame(frameWith(qrPicture("remember me")));
    settle();
    send({{"type", "result"}, {"action", "back"}});
    pass(100);
    send({{"type", "camera"}, {"action", "button"}, {"tag", 1001}});
    EXPECT_EQ(session->state()["tab"], 0);
    send({{"type", "my"}, {"open", "history"}});
    auto list = top();
    ASSERT_EQ(list["kind"], "list");
    ASSERT_FALSE(list["sections"].empty());
    EXPECT_EQ(list["sections"][0]["records"][0]["code"], "remember me");

    // Opens the first record of the first section, the scan made above.
    send({{"type", "list"}, {"action", "open"}, {"section", 0}, {"row", 0}});
    ASSERT_EQ(top()["kind"], "result");
    send({{"type", "result"}, {"action", "back"}});
    pass(100);
    EXPECT_EQ(top()["kind"], "list") << "a page opened from My goes back to the list";
}

TEST_F(ShellSessionTest, TheSettingsSwitchesWriteWhatTheCameraReads) {
    send({{"type", "more"}, {"action", "settings"}, {"ring", false}, {"vibrate", true}});
    EXPECT_EQ(session->state()["settings"], (nlohmann::json{{"ring", false}, {"vibrate", true}}));
    // An input whose type nothing handles is answered with ok false.
    EXPECT_FALSE(send({{"type", "nonsense"}})["ok"]);
}

TEST_F(ShellSessionTest, ManualEntryAndPictureDecodeEndOnTheirResultPages) {
    struct Case {
        int button;
        std::string screen;
        std::function<void()> give;
        std::string code;
    };
    const std::vector<Case> cases{
        {OverlayView::kInputTag, "input",
         [&] {
             // The manual screen takes the code as text, and search then opens its result.
             EXPECT_TRUE(send({{"type", "manual"}, {"action", "text"}, {"text", "6901234567892"}})["accepted"]);
             send({{"type", "manual"}, {"action", "search"}});
         },
         "6901234567892"},
        {OverlayView::kDecodeTag, "decode",
         [&] {
             EXPECT_TRUE(session->picture(imaging::encodePng(qrPicture("from a picture")))["ok"]);
             settle();
             pass(1000); // the decoded text shows for a second first
         },
         "from a picture"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(top()["kind"], "camera") << c.screen;
        send({{"type", "camera"}, {"action", "button"}, {"tag", c.button}});
        ASSERT_EQ(top()["kind"], c.screen);
        c.give();
        ASSERT_EQ(top()["kind"], "result") << c.screen;
        // The shell's state does not include the decoded text, so the controller itself is read.
        auto page = std::dynamic_pointer_cast<ScanResultViewController>(session->ui().top());
        EXPECT_EQ(page->scanResult, c.code);
        send({{"type", "result"}, {"action", "back"}});
        pass(100);
    }
    // A picture is refused while no decode screen is open.
    EXPECT_FALSE(session->picture("not a picture")["ok"]) << "no decode screen is open";
}

TEST_F(ShellSessionTest, TheSendScreenFollowsItsTextAndCancelClosesIt) {
    auto screen = std::make_shared<SendViewController>();
    screen->sharedWhere = 1;
    screen->sharedText = "分享的文字";
    screen->image = imaging::encodePng(qrPicture("shared picture"));
    // Presented straight to the UI, with viewDidLoad called by the test, rather than reached
    // through the shell.
    home.env().ui().present(screen);
    screen->viewDidLoad();
    settle();
    auto shown = top();
    ASSERT_EQ(shown["kind"], "send");
    EXPECT_EQ(shown["title"], "腾讯微博");
    EXPECT_EQ(shown["text"], "分享的文字");
    // The image travels as base64 and must come back byte for byte.
    EXPECT_EQ(unbase64(shown["png"]), screen->image);
    EXPECT_TRUE(shown["sendEnabled"]);

    // An emptied text dims the send button, and a send then does nothing.
    EXPECT_TRUE(send({{"type", "send"}, {"action", "text"}, {"text", ""}})["ok"]);
    EXPECT_FALSE(top()["sendEnabled"]);
    // A dimmed send button is drawn at alpha 0.5.
    EXPECT_EQ(top()["sendAlpha"], 0.5);
    send({{"type", "send"}, {"action", "button"}, {"tag", 1}});
    EXPECT_EQ(top()["kind"], "send");
    // With the text empty, press does nothing and reports ok false.
    EXPECT_FALSE(send({{"type", "send"}, {"action", "press"}})["ok"]);

    send({{"type", "close"}});
    EXPECT_NE(top()["kind"], "send");
    // After the close, send inputs have no screen to reach.
    EXPECT_FALSE(send({{"type", "send"}, {"action", "button"}, {"tag", 0}})["ok"]) << "no send screen is open";
}

TEST_F(ShellSessionTest, TheOrderListShowsTheShopPageInTheFrameAndLeavesByItsBack) {
    const auto before = top();
    ASSERT_TRUE(send({{"type", "shop"}, {"action", "orders"}})["ok"]);
    auto shown = top();
    ASSERT_EQ(shown["kind"], "shop");
    EXPECT_EQ(shown["title"], "我的订单");
    const std::string src = shown["view"]["src"];
    EXPECT_EQ(src.rfind("/frame/k/", 0), 0u);
    // The order list is served through the frame mapping, so it starts with the /frame/k/ prefix.
    EXPECT_NE(src.find("pm.html#!~pmorderlist/"), std::string::npos) << src;
    // The shop view hides the browser toolbar; its page menu is not offered.
    ASSERT_TRUE(shown.contains("toolbar"));
    EXPECT_TRUE(shown["toolbar"].is_null());

    send({{"type", "close"}});
    // Closing returns to the very screen that was on top before, the same id and not just the same
    // kind.
    EXPECT_EQ(top()["id"], before["id"]);
}

TEST_F(ShellSessionTest, ThePagesRecordingPanelRecordsTheBrowsersMicrophoneWhileHeld) {
    session->frame(frameWith(qrPicture("a page that records")));
    settle();
    const auto page = top();
    ASSERT_EQ(page["kind"], "result");
    // The page's command address opens the recording panel over the result page.
    send({{"type", "command"}, {"view", page["view"]["id"]}, {"url", "http://client[audio]jscallback[heard]"}});
    auto panel = top();
    ASSERT_EQ(panel["kind"], "audio");
    EXPECT_EQ(panel["record"]["title"], "按住开始");
    EXPECT_EQ(panel["time"]["text"], "60''");
    EXPECT_TRUE(panel["use"]["hidden"]);

    // Without the page's microphone a press records nothing.
    send({{"type", "audio"}, {"action", "down"}});
    send({{"type", "audio"}, {"action", "up"}});
    EXPECT_TRUE(top()["use"]["hidden"]);
    // With no microphone from the browser, samples are refused.
    EXPECT_FALSE(session->sound(std::string(400, '\x10'))["ok"]);

    // The browser reports its microphone, after which a press asks it to record.
    send({{"type", "microphone"}, {"available", true}});
    send({{"type", "audio"}, {"action", "down"}});
    ASSERT_EQ(events("audio").back()["action"], "record");
    EXPECT_EQ(top()["record"]["title"], "松手结束");
    // The panel's timers move its level and time: the state is sent again by itself.
    const size_t statesBefore = events("state").size();
    // Samples sent during a press are taken.
    EXPECT_TRUE(session->sound(std::string(44100 * 4, '\x10'))["ok"]);
    pass(1000);
    // The panel's timers changed its state, so new state events appeared without any input.
    EXPECT_GT(events("state").size(), statesBefore);
    EXPECT_EQ(top()["time"]["text"], "59''");
    EXPECT_GT(top()["level"].get<double>(), 0.0);
    send({{"type", "audio"}, {"action", "up"}});
    EXPECT_FALSE(top()["use"]["hidden"]);
    // Releasing writes the recording under the home's tmp folder and shows the use button.
    EXPECT_TRUE(std::filesystem::exists(home.env().paths().home / "tmp" / "recordedFile.wav"));

    // Cancel closes the panel; the page is told to let the microphone go.
    send({{"type", "audio"}, {"action", "cancel"}});
    // Waits kWatchMs so the panel's close is seen before the top screen is read.
    pass(ShellAudioPanel::kWatchMs);
    EXPECT_EQ(top()["kind"], "result");
    EXPECT_EQ(events("audio").back()["action"], "close");
    EXPECT_FALSE(send({{"type", "audio"}, {"action", "down"}})["ok"]) << "no panel is open";
}

TEST_F(ShellSessionTest, AnInputGoesToTheScreenOnTopAndATabsEntryOpensItsScreenOverAnyScreen) {
    // The qr input is refused while the camera is on top.
    EXPECT_FALSE(send({{"type", "qr"}, {"action", "save"}})["ok"]) << "the camera is on top";
    auto library = std::make_shared<KeptPictures>();
    home.env().ui().present(std::make_shared<QRViewController>("shown code", "text", false, library));
    settle();
    ASSERT_EQ(top()["kind"], "qr");
    // Inputs reach only the screen on top, so the camera's menu input is refused under the qr
    // screen.
    EXPECT_FALSE(send({{"type", "camera"}, {"action", "menu"}, {"open", true}})["ok"]) << "not the camera's input";
    EXPECT_TRUE(send({{"type", "qr"}, {"action", "save"}})["ok"]);
    ASSERT_EQ(library->saved.size(), 1u);
    // The saved PNG holds the code that was shown.
    EXPECT_EQ(decodeQr(*readPngBytes(library->saved[0])), std::string("shown code"));
    EXPECT_EQ(top()["saved"]["text"], "图片保存成功!");

    // The messages screen opens over whatever screen is on top, here the qr screen.
    EXPECT_TRUE(send({{"type", "messages"}, {"action", "open"}})["ok"]);
    EXPECT_EQ(top()["kind"], "messages");
    send({{"type", "close"}});
    EXPECT_EQ(top()["kind"], "qr") << "the messages close as their back does";
}

TEST_F(ShellSessionTest, ANewContactShowsItsCardUnderTheDialogThatStoresIt) {
    AddressBook::Person person;
    person.lastName = "李雷";
    person.phones = {{"mobile", "13800000000"}};
    home.env().ui().present(std::make_shared<NewPersonViewController>(person));
    settle();
    const auto shown = top();
    ASSERT_EQ(shown["kind"], "contact");
    EXPECT_EQ(shown["person"], "李雷");
    EXPECT_NE(shown["card"].get<std::string>().find("13800000000"), std::string::npos);
}

// The sync the network watcher starts on Wi-Fi records a pulled barcode as a barcode, as
// the command line's sync does: reopened, it runs the barcode rules.
TEST_F(ShellSessionTest, TheWiFiSyncStoresAPulledBarcodeAsABarcode) {
    // The login comes first, since the sync pulls history for a logged-in user.
    ASSERT_TRUE(Users::shared().loginUser("7", "IMEI1", "13800000000"));
    const nlohmann::json pulled = {{{"historyUUID", "PULLED-1"},
                                    {"historyStatus", 1},
                                    {"historyContent", "6901234567892"},
                                    {"historyType_en", "product"},
                                    {"historyType_ch", "商品"},
                                    {"historyTime", "2024-01-02 03:04:05"},
                                    {"primaryField", "6901234567892"}}};
    // The pulled history holds one record, and the favourites come back empty.
    http->route(Sync::kHistoryGet, answer(200, pulled.dump()));
    http->route(Sync::kFavourGet, answer(200, "[]"));
    // The setting changes between two watcher intervals. The test expects exactly one history
    // request to follow.
    home.env().preferences().set("settings.network", "0");
    pass(NetworkMonitor::kIntervalMs);
    home.env().preferences().set("settings.network", "2");
    pass(NetworkMonitor::kIntervalMs);
    ASSERT_EQ(http->requestsTo(Sync::kHistoryGet).size(), 1u) << "Wi-Fi started the sync";
    auto rows = UserDB::open()->query("SELECT codeType FROM History WHERE historyUUID = 'PULLED-1'");
    ASSERT_EQ(rows.size(), 1u);
    // The pulled record is stored with the "onedcode" type, which makes it open with the barcode
    // rules.
    EXPECT_EQ(rows[0].text("codeType"), "onedcode");
}

// "检查更新" in the shell says what the command line says when the service answers with an
// HTTP error: the network failed, not that the version is current.
TEST_F(ShellSessionTest, TheVersionCheckReportsAnHttpErrorAsTheCommandLineDoes) {
    // The version service answers 500, which the shell must report as a network failure.
    versionStatus = 500;
    send({{"type", "more"}, {"action", "version"}});
    const auto dialogs = session->state()["dialogs"];
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]["message"], "网络连接失败，请检查网络配置");
}

// The window coming into view or taking the focus is the application becoming active, and
// an address handed over while the shell runs shows its result page there.
TEST_F(ShellSessionTest, BecomingActiveAndAnAddressHandedOverReachTheApplication) {
    int active = 0;
    // Counts calls to the application's becomeActive hook.
    session->app().hooks.becomeActive = [&active] { ++active; };
    EXPECT_EQ(send({{"type", "active"}}), (nlohmann::json{{"ok", true}}));
    EXPECT_EQ(active, 1);

    // The address is handed to the running application, which opens its result page.
    ASSERT_TRUE(session->app().handleOpenURL("tavo://handed-over"));
    settle();
    const auto page = top();
    EXPECT_EQ(page["kind"], "result") << page;
    EXPECT_NE(page["address"].get<std::string>().find("handed-over"), std::string::npos) << page;
}
