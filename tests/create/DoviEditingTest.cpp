/*
 * Tests editing a scanned Dovi code. A result page built from a camera scan hands its JSON content
 * to HandleDovi, which opens a kind list (MakeQRViewController). Each row of that list opens a
 * form that saves the edited dictionary by POSTing it to DoviView::kPath. The fixture wires a fake
 * UI and fake HTTP into the test home's environment, routes save replies, reads back the sent
 * bodies and counts UI events by kind. The tests cover a save that closes the editor and the page
 * behind it, kind switching, cancelling, each failure path with a retry, refused content, handler
 * registration, and how a reply's "result" is read.
 */
#include "app/Launch.h"
#include "bridge/ScanResultViewController.h"
#include "create/DoviView.h"
#include "create/GenerateQRTelephone.h"
#include "create/GenerateQRText.h"
#include "create/HandleDovi.h"
#include "platform/Environment.h"
#include "support/FakeHttp.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;
using json = nlohmann::json;

namespace {

class DoviEditing : public HomeTest {
protected:
    // Installs the fake UI and HTTP as the environment's facilities before any page is built, so
    // that alerts, screen changes and requests made in a test are recorded by them. pageLeaves
    // counts posts of the "结果页面也退出" notification, which the tests use to tell whether the result
    // page behind the editor was closed too.
    void SetUp() override {
        home.env().facilities().ui = ui;
        home.env().facilities().http = http;
        pageLeaves = 0;
        token = home.env().notifications().addObserver("结果页面也退出", [this](const json&) { ++pageLeaves; });
    }
    // Removes the observer so that a later test's notifications cannot reach this fixture after it
    // is gone.
    void TearDown() override { home.env().notifications().removeObserver(token); }

    // The edit command of the result page of an editable code.
    std::shared_ptr<MakeQRViewController> edit(const std::string& content, bool onNavigationStack = false) {
        // Each call builds a fresh result page for the same scanned code, so the editor's uuid is
        // "ZQ_DV_Ab12". onNavigationStack decides whether the editor is pushed or presented.
        page = ScanResultViewController::fromCameraScan("ZQ_DV_Ab12", "qrcode");
        page->onNavigationStack = onNavigationStack;
        handler.content = content;
        handler.performActionWithController(page.get(), false);
        // Null when the content is not a JSON object (see AContentThatIsNotAnObjectOpensNothing).
        return handler.lastList();
    }
    // Every save request to DoviView::kPath is answered with status 200 and the given JSON as its
    // body.
    void answerSave(const json& reply) { http->route(DoviView::kPath, HttpResponse{200, reply.dump(), {}, ""}); }
    std::vector<json> sent() const {
        std::vector<json> out;
        // Each recorded body is parsed back into JSON, so the tests compare dictionaries rather
        // than the key order of the text. A body that is not JSON would throw here.
        for (const auto& r : http->requestsTo(DoviView::kPath))
            out.push_back(json::parse(r.body));
        return out;
    }
    size_t count(const std::string& kind) const { return ui->of(kind).size(); }

    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    // Built from home's loop, which already exists because the HomeTest base is constructed before
    // these members.
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
    std::shared_ptr<ScanResultViewController> page;
    HandleDovi handler;
    NotificationCenter::Token token = 0;
    int pageLeaves = 0;
};

} // namespace

TEST_F(DoviEditing, SavingUnchangedTextPostsTheDictionaryAndClosesEverything) {
    auto list = edit(R"({"type":3,"content":"old","extra":"kept"})");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "Dovi类型");
    EXPECT_EQ(list->uuid, "ZQ_DV_Ab12");
    EXPECT_FALSE(list->isNavigation);
    EXPECT_EQ(count("present"), 1u);
    auto form = std::dynamic_pointer_cast<GenerateQRText>(list->didSelectRow(0));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->text, "old");

    answerSave({{"result", true}});
    ui->answer("确定");
    form->generateQRAction();
    // The kind is unchanged, so every key of the scanned dictionary is sent back, including the
    // unknown "extra", with the scanned code added as "uuid".
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], (json{{"type", 3}, {"uuid", "ZQ_DV_Ab12"}, {"content", "old"}, {"extra", "kept"}}));
    const auto request = http->requestsTo(DoviView::kPath).at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, home.env().settings().serviceBase() + "/loganal/updatecontent.action");
    EXPECT_GT(request.timeoutMs, 0);
    // One progress indicator is shown while saving and hidden once the reply arrives.
    ASSERT_EQ(count("progress"), 1u);
    EXPECT_EQ(ui->of("progress")[0].title, "正在保存,请稍等...");
    EXPECT_EQ(count("hideProgress"), 1u);
    auto alert = ui->lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "");
    EXPECT_EQ(alert->message, "亲，你的Dovi已经保存完毕，再扫扫看");
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"取消", "确定"}));
    EXPECT_TRUE(list->success);
    EXPECT_GE(count("dismiss"), 1u);
    EXPECT_EQ(pageLeaves, 1) << "the result page behind the modal editor closes too";
}

TEST_F(DoviEditing, SwitchingKindSendsOnlyTheNewContent) {
    auto list = edit(R"({"type":6,"content":"li@x.cn","extra":"dropped"})", true);
    EXPECT_TRUE(list->isNavigation);
    EXPECT_EQ(count("push"), 1u);
    // Row 4 is the telephone form, while the scanned type 6 is the mail kind (row 3). Picking this
    // row switches kind, so the saved "type" becomes 5 and "extra" is dropped.
    auto tel = std::dynamic_pointer_cast<GenerateQRTelephone>(list->didSelectRow(4));
    ASSERT_TRUE(tel);
    tel->tel.text = "10086";
    // A numeric 1 counts as success; see DoviReply.ReadsResultAsABoolean.
    answerSave({{"result", 1}});
    ui->answer("确定");
    tel->generateQRAction();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], (json{{"type", 5}, {"uuid", "ZQ_DV_Ab12"}, {"content", "10086"}}));
    // On the navigation stack the editor unwinds with popToRoot and never dismisses, and the
    // result-page notification is not posted.
    EXPECT_EQ(count("popToRoot"), 1u) << "a pushed editor pops back to the root";
    EXPECT_EQ(count("dismiss"), 0u);
    EXPECT_EQ(pageLeaves, 0);
}

TEST_F(DoviEditing, CancelAfterSuccessKeepsTheEditorOpen) {
    auto list = edit(R"({"type":3,"content":"old"})");
    auto form = list->didSelectRow(0);
    answerSave({{"result", true}});
    // The save itself succeeds. Answering 取消 to the success alert is what leaves success false and
    // keeps the editor open.
    ui->answer("取消");
    form->generateQRAction();
    EXPECT_FALSE(list->success);
    EXPECT_EQ(count("dismiss"), 0u);
    EXPECT_EQ(pageLeaves, 0);
}

TEST_F(DoviEditing, FailuresSayRetryAndKeepTheEditedValues) {
    struct Case {
        const char* what;
        std::optional<HttpResponse> reply; // nothing: unreachable
    };
    // Every case ends in the same single-button retry alert: a false or missing result, a body
    // that is not JSON, a 500 status even with result true, and a request with no route at all.
    const std::vector<Case> cases = {
        {"result false", HttpResponse{200, R"({"result":false,"errorreason":"unknown code"})", {}, ""}},
        {"no result", HttpResponse{200, R"({"ok":true})", {}, ""}},
        {"not JSON", HttpResponse{200, "<html>oops</html>", {}, ""}},
        {"server error", HttpResponse{500, R"({"result":true})", {}, ""}},
        {"unreachable", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh FakeHttp, installed as the facility, so its routes and request
        // counts start empty. The ui is shared across cases, so dismiss counts are compared with
        // the count taken before the save.
        http = std::make_shared<FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
        if (c.reply)
            http->route(DoviView::kPath, *c.reply);
        auto list = edit(R"({"type":3,"content":"old"})");
        auto form = std::dynamic_pointer_cast<GenerateQRText>(list->didSelectRow(0));
        form->text = "new";
        const size_t dismissed = count("dismiss");
        form->generateQRAction();
        auto alert = ui->lastAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message, "保存失败，请重试");
        EXPECT_EQ(alert->buttons, std::vector<std::string>{"确定"});
        EXPECT_FALSE(list->success);
        EXPECT_EQ(count("dismiss"), dismissed);
        // The failed save has already written the edited text into the shared dictionary, so the
        // retry sends "new" without retyping.
        EXPECT_EQ((*list->dvobj)["content"], "new");
        form->generateQRAction(); // "保存" again resends the edited values
        EXPECT_EQ(http->requestsTo(DoviView::kPath).size(), 2u);
    }
    EXPECT_EQ(pageLeaves, 0);
}

TEST_F(DoviEditing, AContentThatIsNotAnObjectOpensNothing) {
    // Empty text, invalid JSON, an array and a JSON string all fail to give an object, so edit
    // returns null each time and nothing is presented.
    for (const char* content : {"", "not json", "[1,2]", "\"text\""})
        EXPECT_FALSE(edit(content)) << content;
    EXPECT_EQ(count("present"), 0u);
}

TEST_F(DoviEditing, TheDoviKeyReachesTheHandlerOnceRegistered) {
    // Launching as far as the client registers the handlers, after which the "dovi" key resolves
    // to a HandleDovi. The local handler and page shadow the fixture's members.
    launch(LaunchDepth::Client);
    auto handler = HandleAct::handlerFor("dovi");
    ASSERT_TRUE(std::dynamic_pointer_cast<HandleDovi>(handler));
    auto page = ScanResultViewController::fromCameraScan("ZQ_DV_Zz", "qrcode");
    handler->content = R"({"type":2,"content":"http://x.cn"})";
    handler->performActionWithController(page.get(), false);
    auto list = std::dynamic_pointer_cast<HandleDovi>(handler)->lastList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->uuid, "ZQ_DV_Zz");
    EXPECT_EQ((*list->dvobj)["content"], "http://x.cn");
}

TEST(DoviReply, ReadsResultAsABoolean) {
    // Only true, 1, "true" and "YES" read as saved. False-like values, null, a missing key, a top
    // level that is not an object (such as [true] or a bare true) and an empty body all read as
    // not saved.
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"result":true})", true},
        {R"({"result":1})", true},
        {R"({"result":"true"})", true},
        {R"({"result":"YES"})", true},
        {R"({"result":false})", false},
        {R"({"result":0})", false},
        {R"({"result":"no"})", false},
        {R"({"result":null})", false},
        {R"({})", false},
        {R"([true])", false},
        {"true", false},
        {"", false},
    };
    for (const auto& [body, saved] : cases)
        EXPECT_EQ(DoviView::replySaysSaved(body), saved) << body;
}
