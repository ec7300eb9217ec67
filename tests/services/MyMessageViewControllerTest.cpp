/*
 * Tests the message screen and what feeds it. Messages saved through DeviceToken or MessageDB are
 * grouped by day into sections, opened through a page opener the fixture replaces, and deleted
 * while editing. It also covers the root controller's push alert and how Users fetches messages
 * from the service. The fixture records each opened address and checks its title. It counts open
 * events by looking for enews=50 in the bodies of statistics posts.
 */
#include "services/MyMessageViewController.h"
#include "account/Users.h"
#include "app/Launch.h"
#include "app/MorvaneQRAppDelegate.h"
#include "app/RootViewController.h"
#include "bridge/CommonWebViewController.h"
#include "platform/FileUtil.h"
#include "services/DeviceToken.h"
#include "store/DB.h"
#include "store/MessageDB.h"
#include "support/FakeHttp.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

class Messages : public HomeTest {
protected:
    void SetUp() override {
        home.env().facilities().ui = ui;
        home.env().facilities().http = http;
        ASSERT_TRUE(DB::open());
        // The static page opener is replaced, so opening a message only records the address.
        MyMessageViewController::setPageOpener([this](const std::string& address, const std::string& title) {
            opened.push_back(address);
            EXPECT_EQ(title, "我的消息");
        });
    }
    size_t openEvents() const {
        size_t n = 0;
        for (const auto& r : http->requestsTo("/loganal/statistic/doings/save.action"))
            n += r.body.find("&enews=50&") != std::string::npos;
        return n;
    }
    // The row of the message whose content is `content`.
    static std::pair<size_t, size_t> find(const MyMessageViewController& screen, const std::string& content) {
        for (size_t s = 0; s < screen.sections().size(); ++s)
            for (size_t r = 0; r < screen.sections()[s].size(); ++r)
                if (screen.sections()[s][r]._content == content)
                    return {s, r};
        ADD_FAILURE() << "no message " << content;
        return {99, 99};
    }

    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
    std::vector<std::string> opened;
};

} // namespace

TEST_F(Messages, OpeningShowsThePageMarksReadAndClearsTheIndicator) {
    // The indicator image name switches when unread messages exist and switches back once all are
    // read.
    EXPECT_EQ(MyMessageViewController::newMessageImage(), "我的消息.png");
    const std::string markup = "<script>alert('x')</script><b>粗</b> & \"引\"";
    struct Case {
        std::string pushed;
        std::string page;     // the address opened; "file" for the local page
        std::string shows;    // what the local page's body holds
        std::string notShown; // markup that must not reach the page as markup
    } cases[] = {
        {"http://morvane.cn/news/1", "http://morvane.cn/news/1", "", ""},
        {"新版本已发布", "file", "新版本已发布", ""},
        {markup, "file", "&lt;script&gt;alert('x')&lt;/script&gt;&lt;b&gt;粗&lt;/b&gt; &amp; &quot;引&quot;",
         "<script>"},
    };
    for (const auto& c : cases)
        ASSERT_GT(DeviceToken::saveMsg(c.pushed), 0);
    EXPECT_EQ(MessageDB::NewMessageCount(), 3);
    EXPECT_EQ(MyMessageViewController::newMessageImage(), "我的新消息.png");

    MyMessageViewController screen;
    screen.loadData();
    ASSERT_EQ(screen.sections().size(), 1u);
    EXPECT_FALSE(screen.editButtonHidden());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pushed);
        auto [section, row] = find(screen, c.pushed);
        opened.clear();
        // Opening a message marks its row read and calls the page opener exactly once.
        ASSERT_TRUE(screen.openMessage(section, row));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(screen.sections()[section][row]._isreaded, 1);
        if (c.page != "file") {
            EXPECT_EQ(opened[0], c.page);
            continue;
        }
        const auto file = home.env().paths().documents / "temp.html";
        EXPECT_EQ(opened[0], "file://" + file.string());
        const std::string html = readFile(file).value_or("");
        // The text is HTML-escaped: <, >, & and the double quote become entities while the
        // apostrophe stays. Markup therefore shows as text.
        EXPECT_NE(html.find("padding:0px 10px 0px 5px\">" + c.shows + "</body></html>"), std::string::npos) << html;
        if (!c.notShown.empty()) {
            EXPECT_EQ(html.find(c.notShown), std::string::npos);
        }
    }
    EXPECT_EQ(MessageDB::NewMessageCount(), 0);
    EXPECT_EQ(MyMessageViewController::newMessageImage(), "我的消息.png");

    // Opening one again sends the event again and leaves it read.
    home.env().loop().runUntilIdle();
    const size_t before = openEvents();
    EXPECT_TRUE(screen.openMessage(0, 0));
    home.env().loop().runUntilIdle();
    EXPECT_EQ(openEvents(), before + 1);
    screen.loadData();
    EXPECT_EQ(screen.sections()[0][0]._isreaded, 1);
    // A section that does not exist makes openMessage return false.
    EXPECT_FALSE(screen.openMessage(1, 0));
}

TEST_F(Messages, ChineseAddressesArePercentEncodedOthersOpenAsTheyAre) {
    MessageData m;
    m._htmlurl = "http://morvane.cn/找?q=1";
    // Only the non-ASCII characters are percent-encoded. An address already holding %20 is left
    // unchanged.
    EXPECT_EQ(MyMessageViewController::pageAddress(m), "http://morvane.cn/%E6%89%BE?q=1");
    m._htmlurl = "https://morvane.cn/a?b=c&d=%20";
    EXPECT_EQ(MyMessageViewController::pageAddress(m), "https://morvane.cn/a?b=c&d=%20");
    // "(null)" counts as no address, so the content is shown as a local file page.
    m._htmlurl = "(null)";
    m._content = "x";
    EXPECT_EQ(MyMessageViewController::pageAddress(m).value_or("").rfind("file://", 0), 0u);
}

TEST_F(Messages, DeletingRemovesRowsThenGroupsThenTheEditButton) {
    for (const char* dateline : {"2013-05-01 08:30:00", "2013-05-01 09:00:00", "2013-05-02 10:00:00"}) {
        MessageData m;
        m._content = dateline;
        m._dateline = dateline;
        m._type = "APNS";
        ASSERT_GT(MessageDB::insertWithMessage(m), 0);
    }
    MyMessageViewController screen;
    screen.loadData();
    // Three messages on two days give two sections, newest day first. Within 2013-05-01 the 09:00
    // message comes before 08:30.
    ASSERT_EQ(screen.sections().size(), 2u);
    EXPECT_EQ(screen.sections()[0][0]._date, "2013-05-02"); // newest date first
    EXPECT_EQ(screen.sections()[1][0]._content, "2013-05-01 09:00:00");
    EXPECT_EQ(screen.editButtonTitle(), "编辑");
    screen.toggleEditing();
    EXPECT_EQ(screen.editButtonTitle(), "确定");

    // Section 0 holds only the one 2013-05-02 message, so row 1 does not exist.
    EXPECT_FALSE(screen.deleteMessage(0, 1));
    ASSERT_TRUE(screen.deleteMessage(0, 0));
    ASSERT_EQ(screen.sections().size(), 1u); // the emptied day went
    ASSERT_TRUE(screen.deleteMessage(0, 1));
    ASSERT_TRUE(screen.deleteMessage(0, 0));
    EXPECT_TRUE(screen.sections().empty());
    EXPECT_TRUE(screen.editButtonHidden());
    EXPECT_FALSE(screen.isEditing());
    // Reloading finds nothing, so the deletions reached the database and not just the screen.
    screen.loadData();
    EXPECT_TRUE(screen.sections().empty());
}

TEST_F(Messages, ThePushAlertsShowLeadsToMyOutsideTheCameraTab) {
    struct Case {
        int tab;
        std::string answer;
        int selected; // the tab afterwards
    } cases[] = {{RootViewController::kMoreTab, "显示", RootViewController::kMyTab},
                 {RootViewController::kMoreTab, "关闭", RootViewController::kMoreTab},
                 {RootViewController::kScanTab, "显示", RootViewController::kScanTab}};
    // Choosing the show button switches from the More tab to the My tab. Closing changes nothing,
    // and the scan tab is kept even when show is chosen.
    for (const auto& c : cases) {
        auto root = RootViewController::create();
        root->tabBarButtonSelect = c.tab;
        ui->events.clear();
        // Sets the answer the fake UI gives to the next alert.
        ui->answer(c.answer);
        EXPECT_GT(root->receivePush("你好"), 0);
        auto alert = ui->lastAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, "您有新信息!");
        EXPECT_EQ(alert->message, "你好");
        EXPECT_EQ(alert->buttons, (std::vector<std::string>{"关闭", "显示"}));
        EXPECT_EQ(root->tabBarButtonSelect, c.selected) << c.tab << c.answer;
        if (c.selected == RootViewController::kMyTab) {
            // The new message is still unread, so the indicator shows the new-message image.
            EXPECT_EQ(root->messageImage, "我的新消息.png");
        }
    }
}

TEST_F(Messages, TheApplicationRunsTheMessageExchangeOnceForTwoTriggers) {
    launch(LaunchDepth::Client);
    http->route("/loganal/user/message/get.action", replyWith(R"({"messageBeans":[{"msgUUID":"m1","title":"t",
        "summary":"来自服务","messageTime":"2013-05-01 08:30:00","messageStatus":0}]})"));
    Users& users = Users::shared();
    users.getUserNewMessage(); // logged out: ends at once, nothing sent
    EXPECT_FALSE(users.isMessageDownLoading);
    ASSERT_TRUE(users.loginUser("1001", "IMEI1", "13800000000"));
    users.getUserNewMessage();
    users.getUserNewMessage();
    home.env().loop().runUntilIdle();
    // Two calls produce one request: the second arrives while isMessageDownLoading is still set by
    // the first.
    EXPECT_EQ(http->requestsTo("/loganal/user/message/get.action").size(), 1u);
    EXPECT_FALSE(users.isMessageDownLoading);
    // The message from the service is stored as one unread message.
    EXPECT_EQ(MessageDB::NewMessageCount(), 1);
}
