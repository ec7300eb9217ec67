#include "bridge/WebViewAction.h"
#include "bridge/HandleAct.h"
#include "support/BridgeFixture.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

// The handler's fields at the moment it was performed.
struct Seen {
    std::string key, content;
    std::optional<std::string> query;
    std::optional<EventDic> callback;
    std::string actionUrl;
};

// Records the fields as they are when the command is performed.
class RecordingHandler : public HandleAct {
public:
    // log_ refers to the fixture's seen vector, so a handler must not be performed after its
    // fixture is gone.
    RecordingHandler(std::string key, std::vector<Seen>& log) : key_(std::move(key)), log_(log) {}
    // Every command in these tests arrives with confirm true.
    void performActionWithController(HostController*, bool confirm) override {
        EXPECT_TRUE(confirm);
        log_.push_back({key_, content, query, eventdic, actionUrl});
    }

private:
    std::string key_;
    std::vector<Seen>& log_;
};

// Registering under an existing key replaces the handler, as RegistryHoldsOneHandlerPerKey shows,
// so these recorders take over the five keys.
class DispatchTest : public BridgeTest {
protected:
    DispatchTest() {
        for (const char* key : {"tel", "sms", "share", "alert", "copy"})
            HandleAct::registerWebViewAction(std::make_shared<RecordingHandler>(key, seen), key);
    }
    // Each call uses a fresh WebViewAction on the same fake host.
    void run(const std::string& url) { WebViewAction(host.get()).doAction(url); }
    std::vector<Seen> seen;
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
};

// Leaves out actionUrl, which ActionUrlIsTheWholeDecodedUrl checks on its own.
struct Expected {
    std::string key, content;
    std::optional<std::string> query;
    std::optional<EventDic> callback;
};

struct GrammarCase {
    const char* name;
    std::string url;
    std::vector<Expected> commands;
};

} // namespace

// The table shows the grammar. One callback applies to every command. %5B and %5D are decoded
// before parsing. Content splits from the key at the first colon only, and query is what follows
// "?". An empty callback name gives an empty record, not none. Keys are case-sensitive, and an
// unknown key is skipped. Content without "]" runs to the end while the callback is still found.
// Escapes must decode as UTF-8 or GB18030, or the command is dropped.
TEST_F(DispatchTest, GrammarTable) {
    const EventDic cb{{"functionname", "cb"}};
    const std::vector<GrammarCase> cases = {
        {"one command", "http://client[tel:10086]", {{"tel", "10086", std::nullopt, std::nullopt}}},
        {"two commands share the callback",
         "http://client[tel:10086][sms:10086:hi]jscallback[cb]",
         {{"tel", "10086", std::nullopt, cb}, {"sms", "10086:hi", std::nullopt, cb}}},
        {"encoded brackets", "http://client%5Btel:10086%5D", {{"tel", "10086", std::nullopt, std::nullopt}}},
        {"colon inside the content",
         "http://client[sms:10086:hello]",
         {{"sms", "10086:hello", std::nullopt, std::nullopt}}},
        {"query with an escaped ampersand",
         "http://client[share:?title=a&amp;b&body=c]jscallback[onShared]",
         {{"share", "?title=a&amp;b&body=c", "title=a&amp;b&body=c", EventDic{{"functionname", "onShared"}}}}},
        {"empty callback name gives an empty record",
         "http://client[alert:x]jscallback[]",
         {{"alert", "x", std::nullopt, EventDic{}}}},
        {"key in capitals is not registered", "http://client[TEL:10086]", {}},
        {"unknown key skipped, the next still runs",
         "http://client[nope:1][tel:2]",
         {{"tel", "2", std::nullopt, std::nullopt}}},
        {"content without closing bracket runs to the end",
         "http://client[copy:abc jscallback[f",
         {{"copy", "abc jscallback[f", std::nullopt, EventDic{{"functionname", "f"}}}}},
        {"GB18030 escapes", "http://client[copy:%D6%D0%CE%C4]", {{"copy", "中文", std::nullopt, std::nullopt}}},
        {"UTF-8 escapes", "http://client[copy:%E4%B8%AD]", {{"copy", "中", std::nullopt, std::nullopt}}},
        {"neither UTF-8 nor GB18030 is dropped", "http://client[copy:%FF%FF]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        // The launcher is cleared per case because every case has command syntax, so nothing may
        // be opened outside.
        launcher->opened.clear();
        run(c.url);
        ASSERT_EQ(seen.size(), c.commands.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].key, c.commands[i].key);
            EXPECT_EQ(seen[i].content, c.commands[i].content);
            EXPECT_EQ(seen[i].query, c.commands[i].query);
            EXPECT_EQ(seen[i].callback, c.commands[i].callback);
        }
        // front() is only evaluated when the check fails, which means the vector is not empty
        // then.
        EXPECT_TRUE(launcher->opened.empty()) << launcher->opened.front();
    }
}

// "%20" and the escaped brackets are all decoded in actionUrl.
TEST_F(DispatchTest, ActionUrlIsTheWholeDecodedUrl) {
    run("http://client%5Bcopy:a%20b%5D");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].actionUrl, "http://client[copy:a b]");
}

// The same share handler serves both runs. With no content, the second run leaves its query as the
// first run set it.
TEST_F(DispatchTest, QueryKeepsItsValueWhenTheContentHasNone) {
    run("http://client[share:?act=send]");
    run("http://client[share]");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].content, "");
    EXPECT_EQ(seen[1].query, "act=send");
}

// "clientele" is not a command host; the URL is opened outside with its escapes decoded.
TEST_F(DispatchTest, UrlWithoutCommandsIsOpenedOutsideDecoded) {
    run("http://clientele.example.com/a%20b");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(launcher->opened, std::vector<std::string>{"http://clientele.example.com/a b"});
}

// queryStringForKey compares keys without regard to case and needs a whole key, so "subtitle" does
// not match "title". It decodes "&amp;" to "&" inside a value, and "&amp;lt;" further to "<". Any
// other "&" ends the value. A value may contain "=", and a missing key or an empty query gives
// nullopt.
TEST(QueryStringForKey, Table) {
    struct Case {
        std::string query, key;
        std::optional<std::string> value;
    };
    const std::vector<Case> cases = {
        {"title=a&amp;b&body=c", "title", "a&b"},
        {"title=a&amp;b&body=c", "TITLE", "a&b"},
        {"title=a&amp;b&body=c", "body", "c"},
        {"subtitle=1&title=2", "title", "2"},
        {"subtitle=1", "title", std::nullopt},
        {"title=a&lt;b", "title", "a"}, // only "&amp;" keeps a value together
        {"title=a&amp;lt;b&x=1", "title", "a<b"},
        {"title=x=y&z=1", "title", "x=y"},
        {"", "title", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(queryStringForKey(c.query, c.key), c.value) << c.query << " / " << c.key;
}

// webViewActions() returns a copy of the map, yet two calls hold the same handler objects for
// every built-in key.
TEST_F(BridgeTest, RegistryHoldsOneHandlerPerKey) {
    auto first = HandleAct::webViewActions();
    for (const char* key : {"tel", "sms", "mailto", "map", "copy", "alert", "browser", "innerBrowser", "app", "search",
                            "back", "update"}) {
        ASSERT_TRUE(first.count(key)) << key;
        EXPECT_EQ(first[key], HandleAct::webViewActions()[key]) << key;
    }
    EXPECT_FALSE(first.count("TEL"));

    // Registering over "tel" changes what handlerFor returns but not the snapshot taken before.
    auto replacement = std::make_shared<HandleAct>();
    HandleAct::registerWebViewAction(replacement, "tel");
    EXPECT_EQ(HandleAct::handlerFor("tel"), replacement);
    // The earlier snapshot is a copy: it still holds the old object.
    EXPECT_NE(first["tel"], replacement);
}

// A class registered by factory is recreated in the registry after a restart.
TEST_F(BridgeTest, HandlerClassesOfHigherLayersJoinTheRegistry) {
    HandleAct::registerHandlerClass("promptBoxTest", [] { return std::make_shared<HandleAct>(); });
    EXPECT_TRUE(HandleAct::handlerFor("promptBoxTest"));
    home.restart(); // a new client registers the class at start-up again
    EXPECT_TRUE(HandleAct::handlerFor("promptBoxTest"));
}
