/*
 * First checks PushStream::Parser on event-stream text split at odd places, and checks the
 * reconnect backoff values. Then an end-to-end test starts the service process, registers a device
 * token, pushes texts through the admin path, and runs the client's `listen` twice. Each text must
 * arrive once across both connections, be stored as an unread message, and, when a notification
 * service on a private session bus is running, be shown once on the desktop.
 */
#include "support/FakeNotificationService.h"
#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"
#include "services/PushStream.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <set>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

TEST(PushStreamParser, EventsSplitAcrossPiecesAndLines) {
    PushStream::Parser parser;
    // The comment line ": keep-alive" is ignored, and the cut-off "da" is held until the next feed
    // completes it.
    EXPECT_TRUE(parser.feed(": keep-alive\n\nid: 4\nda").empty());
    // "\r\n" is accepted as a line end, two data lines join with "\n", and "data:x" needs no space
    // after the colon.
    auto events = parser.feed("ta: first line\r\ndata: second\n\nid: 5\ndata:x\n\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, 4);
    EXPECT_EQ(events[0].data, "first line\nsecond");
    EXPECT_EQ(events[1].id, 5);
    EXPECT_EQ(events[1].data, "x");
    // An event without data is no event; a bad id keeps the last one.
    events = parser.feed("id: 6\n\nid: -1\ndata: y\n\n");
    ASSERT_EQ(events.size(), 1u);
    // The "y" event carries id 6: the block without data set it, and "id: -1" left it unchanged.
    EXPECT_EQ(events[0].id, 6);
    // These values fit a delay that doubles from 1000 ms per attempt and stops growing at 30000
    // ms.
    EXPECT_EQ(PushStream::backoffMs(1), 1000);
    EXPECT_EQ(PushStream::backoffMs(3), 4000);
    EXPECT_EQ(PushStream::backoffMs(40), 30000);
}

TEST(PushEndToEnd, PushedTextsArriveOnceAcrossReconnectsAndStayUnread) {
    const fs::path rules = makeTempDir("morvane-ruleset");
    writeFileAtomic(rules / "ruleset.json", R"({"version":1,"regularContentList":[],"insteadRegularList":[],)"
                                            R"("baseResList":[]})");
    ServiceProcess service(rules, rules / "service.sqlite");
    ASSERT_TRUE(service.running()) << service.banner();
    const std::string token(64, 'a');
    httplib::Client admin("127.0.0.1", service.port());
    auto push = [&admin, &token](const std::string& text) {
        auto r = admin.Post("/admin/push", httplib::Params{{"token", token}, {"text", text}});
        return r ? r->status : 0;
    };
    // Pushing to a token that no device has registered answers 404.
    EXPECT_EQ(push("before registration"), 404);
    // Registration is a GET whose whole body is "true".
    auto reg = admin.Get("/loganal/messagepush/iphone/save.action?imei=x&imsi=x&deviceToken=" + token);
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->body, "true");
    EXPECT_EQ(push("新版本已发布"), 200);

    const fs::path home = makeTempDir();
    // Each text shown on the desktop too: a notification service of its own stands in for
    // the desktop's (without dbus-daemon the client has no desktop, and shows nothing).
    FakeNotificationService desktop;
    const std::map<std::string, std::string> env = {
        {"MORVANEQR_SERVICE", service.base()},
        {"DBUS_SESSION_BUS_ADDRESS", desktop.running() ? desktop.address() : "unix:path=/nonexistent/bus"}};
    auto listen = [&](int count) {
        // --count makes `listen` exit after that many texts.
        return runCli({"--home", home.string(), "listen", "--token", token, "--count", std::to_string(count)}, "", env);
    };
    auto unread = [&] {
        auto r = runCli({"--home", home.string(), "--json", "messages", "list"}, "", env);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.exitCode == 0 ? json::parse(r.out) : json::object();
    };
    // The store may come with messages of its own.
    const int before = unread()["unread"].get<int>();
    // The first connection receives the one text pushed before it started.
    auto first = listen(1);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("新版本已发布"), std::string::npos) << first.out;

    // The next connection resumes after what was stored: the first text does not come again.
    EXPECT_EQ(push("http://morvane.cn/news/2"), 200);
    EXPECT_EQ(push("third"), 200);
    // The second connection must deliver only the two newer texts.
    auto second = listen(2);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out.find("新版本已发布"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("third"), std::string::npos) << second.out;

    const json messages = unread();
    EXPECT_EQ(messages["unread"], before + 3) << first.out << second.out;
    // A multiset keeps duplicates, so a text stored twice would count 2.
    std::multiset<std::string> texts;
    for (const auto& group : messages["groups"])
        for (const auto& m : group["messages"])
            if (!m["content"].is_null())
                texts.insert(m["content"].get<std::string>());
    for (const char* text : {"新版本已发布", "http://morvane.cn/news/2", "third"})
        EXPECT_EQ(texts.count(text), 1u) << text;
    if (desktop.running()) {
        std::multiset<std::string> shown;
        // This waits up to 5000 ms for three notifications.
        for (const auto& n : desktop.waitFor(3, 5000)) {
            EXPECT_EQ(n.summary, "您有新信息!");
            shown.insert(n.body);
        }
        EXPECT_EQ(shown, (std::multiset<std::string>{"新版本已发布", "http://morvane.cn/news/2", "third"}));
    }
    // These folders are removed only when the test reaches its end.
    fs::remove_all(home);
    fs::remove_all(rules);
}
