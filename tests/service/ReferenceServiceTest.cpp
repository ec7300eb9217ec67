/*
 * Tests the reference service. The update check returns the rule set's version; the change set is
 * worked out from the versions a client reports; resources are served only from the rule-set
 * folder; oversized bodies are refused; reports are recorded in SQLite; open push streams are
 * limited per device; replies on a kept-alive connection come at once; a port in use is named;
 * wrongly typed fields get 400; and forwarded operator requests get 403. Most tests start the
 * service as a separate process on a RuleSetDir. One test runs ReferenceService in-process to
 * mount an extra group of paths.
 */
#include "ReferenceService.h"
#include "DoviStore.h"
#include "ReportStore.h"
#include "support/KeptAlive.h"
#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"
#include "store/Database.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {
// The page path and the version follow the id, so rules in one rule set differ in what a change
// set must carry.
json rule(const std::string& id, int version, const std::string& regex = "^X$", int order = 10) {
    return {
        {"idStr", id},          {"regex", regex},    {"ifHasChildRegex", 0}, {"htmlContent", "$wap$/" + id + ".html"},
        {"ifHasChildHtml", 0},  {"type_en", "text"}, {"type_ch", "文本"},    {"version", version},
        {"summary", "$title$"}, {"order", order},    {"codetype", "qrcode"}, {"htmlURL", ""},
        {"sortNumber", "1"},    {"shareText", ""}};
}

std::vector<std::string> ids(const json& list, const char* key) {
    std::vector<std::string> out;
    for (const auto& item : list)
        out.push_back(item[key]);
    return out;
}

// A rule-set folder with ruleset.json; removed with the fixture.
struct RuleSetDir {
    fs::path dir = makeTempDir("morvane-ruleset");
    // The database sits beside the folder, named after it, rather than inside it. The destructor
    // removes both.
    fs::path db = dir.parent_path() / (dir.filename().string() + ".sqlite");
    ~RuleSetDir() {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove(db, ec);
    }
    void write(const json& ruleset) { writeFileAtomic(dir / "ruleset.json", ruleset.dump()); }
    void file(const std::string& relative, const std::string& bytes) { writeFileAtomic(dir / relative, bytes); }
};
} // namespace

TEST(ReferenceService, TheChangeSetHoldsExactlyWhatTheClientLacks) {
    RuleSetDir rs;
    // The client below reports A 1, B "1" (as a string) and N 1, while the service holds A 1, B 2
    // and N 1. Only B differs, so the child C of B and the replacement RC under C come along,
    // while RA under the unchanged A does not. Resource X is current, Y is behind (2 against 3),
    // and Z is unknown to the client.
    rs.write({{"version", 4},
              {"regularContentList", {rule("A", 1), rule("B", 2), rule("N", 1)}},
              {"childRegexList", {{{"idStr", "C"}, {"regexPid", "B"}, {"regexContent", "^c$"}}}},
              {"insteadRegularList",
               {{{"idStr", "RA"}, {"regexGroupID", 1}, {"regexPid", "A"}, {"regexReplaceName", "$a$"}},
                {{"idStr", "RC"}, {"regexGroupID", 1}, {"regexPid", "C"}, {"regexReplaceName", "$c$"}}}},
              {"baseResList",
               {{{"id", "X"}, {"type", "wap_res"}, {"filename", "x.html"}, {"version", 1}},
                {{"id", "Y"}, {"type", "wap_res"}, {"filename", "y.html"}, {"version", 3}},
                {{"id", "Z"}, {"type", "wap_res"}, {"filename", "z.html"}, {"version", 1}}}}});
    ServiceProcess service(rs.dir, rs.db);
    ASSERT_TRUE(service.running()) << service.banner();
    EXPECT_NE(service.banner().find("http://127.0.0.1:"), std::string::npos) << "loopback by default";

    httplib::Client client(service.base());
    auto check = client.Post("/loganal/statistic/need-update209.action", "{}", "application/json");
    ASSERT_TRUE(check);
    // The check's body is the rule set's version as plain text.
    EXPECT_EQ(check->body, "4");

    json request = {{"device", "x"},
                    {"scantype", {{{"id", "A"}, {"ver", 1}}, {{"id", "B"}, {"ver", "1"}}, {{"id", "N"}, {"ver", 1}}}},
                    {"baseres", {{{"id", "X"}, {"ver", 1}}, {{"id", "Y"}, {"ver", 2}}}}};
    auto res = client.Post("/loganal/statistic/doings/start-up-iphone209.action", request.dump(), "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    auto set = json::parse(res->body);
    EXPECT_EQ(ids(set["regularContentList"], "idStr"), std::vector<std::string>{"B"});
    EXPECT_EQ(ids(set["childRegexList"], "idStr"), std::vector<std::string>{"C"});
    EXPECT_EQ(ids(set["insteadRegularList"], "idStr"), std::vector<std::string>{"RC"});
    EXPECT_EQ(ids(set["res"]["baseResList"], "id"), (std::vector<std::string>{"Y", "Z"}));
    // The resource base is the service's own address followed by /loganal/resource/.
    EXPECT_EQ(set["res"]["resBaseUrl"], service.base() + "/loganal/resource/");

    // A body that is not JSON gets 400.
    auto bad = client.Post("/loganal/statistic/doings/start-up-iphone209.action", "nope", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
}

TEST(ReferenceService, ServesOnlyItsOwnFilesAndRefusesHugeBodies) {
    RuleSetDir rs;
    rs.write({{"version", 1}});
    rs.file("wap_res/a.html", "page A");
    // The secret file is placed one level above the served folder, where "../" would reach it.
    writeFileAtomic(rs.dir.parent_path() / (rs.dir.filename().string() + "-secret.txt"), "secret");
    ServiceProcess service(rs.dir, rs.db);
    ASSERT_TRUE(service.running()) << service.banner();
    httplib::Client client(service.base());

    auto page = client.Get("/loganal/resource/wap_res/a.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "page A");
    // An encoded "../", an encoded absolute path and a missing file must each get 404, and no
    // reply body may contain the secret.
    for (std::string path :
         {"/loganal/resource/..%2F" + rs.dir.filename().string() + "-secret.txt",
          std::string("/loganal/resource/%2Fetc%2Fpasswd"), std::string("/loganal/resource/wap_res/missing.html")}) {
        auto r = client.Get(path.c_str());
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        EXPECT_EQ(r->body.find("secret"), std::string::npos);
    }
    fs::remove(rs.dir.parent_path() / (rs.dir.filename().string() + "-secret.txt"));

    // The body is one byte over 10 MiB.
    std::string huge(10 * 1024 * 1024 + 1, 'x');
    auto r = client.Post("/loganal/statistic/doings/act-iphone.action", huge, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
}

TEST(ReferenceService, RecordsWhatClientsReportAndAnswersTheVersionCheck) {
    RuleSetDir rs;
    rs.write({{"version", 1},
              {"updateInfo", {{"result", true}, {"url", "http://get.test/"}, {"forceUpdate", false}, {"tips", "新"}}}});
    ServiceProcess service(rs.dir, rs.db);
    ASSERT_TRUE(service.running()) << service.banner();
    httplib::Client client(service.base());
    // Three requests of different forms: a form POST, a GET with a query, and a POST with a query
    // and an empty body. Each becomes one report row.
    ASSERT_TRUE(client.Post("/loganal/statistic/doings/save.action",
                            "platform=iphone&imsi=D&imei=D&enews=50&doing=", "application/x-www-form-urlencoded"));
    ASSERT_TRUE(client.Get("/loganal/useStat-test.action?mobileOs=iPhone&imei=D&auto=0"));
    auto version =
        client.Post("/loganal/more/version/getUpdateInfo.action?platform=iphone&version=2.16.2&network=&ip=", "",
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(version);
    EXPECT_EQ(json::parse(version->body)["tips"], "新");

    auto db = Database::open(rs.db, true);
    ASSERT_TRUE(db);
    auto rows = db->query("select path, method, query, body from report order by id");
    // Ordered by id, the rows follow the order of the requests, and the version check is among
    // them.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text("path"), "/loganal/statistic/doings/save.action");
    EXPECT_EQ(rows[0].text("body"), "platform=iphone&imsi=D&imei=D&enews=50&doing=");
    EXPECT_EQ(rows[1].text("method"), "GET");
    EXPECT_EQ(rows[1].text("query"), "mobileOs=iPhone&imei=D&auto=0");
    // The stored path has no query string.
    EXPECT_EQ(rows[2].text("path"), "/loganal/more/version/getUpdateInfo.action");
}

namespace {
// One push stream opened by hand and left open: the status line of its reply, or "" when
// none came within five seconds.
struct OpenStream {
    int fd = -1;
    std::string status;
    OpenStream(int port, const std::string& token) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // If the connect fails, status stays empty, which the callers treat as no reply.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            return;
        // The request is sent over a raw socket and only the status line is read, so the stream
        // stays open for as long as this object lives.
        const std::string request =
            "GET /loganal/messagepush/stream?deviceToken=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
            return;
        pollfd p{fd, POLLIN, 0};
        char c;
        // Bytes are read one at a time until CRLF, and each wait lasts up to 5 s. The loop stops
        // on a timeout, an error or end of file.
        while (status.find("\r\n") == std::string::npos && ::poll(&p, 1, 5000) > 0 && ::read(fd, &c, 1) == 1)
            status += c;
        // A status line cut off before its CRLF counts as none.
        if (status.find("\r\n") == std::string::npos)
            status.clear();
    }
    ~OpenStream() {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

TEST(ReferenceService, OpenPushStreamsLeaveWorkersForOrdinaryRequestsAndAreBounded) {
    RuleSetDir rs;
    rs.write({{"version", 2}, {"regularContentList", json::array()}});
    ServiceProcess service(rs.dir, rs.db);
    ASSERT_TRUE(service.running()) << service.banner();
    httplib::Client client(service.base());
    // A 5 s read timeout makes the update check below fail if it waits for the open streams.
    client.set_read_timeout(5);
    // Four streams for each of five devices: more than the service has resident workers.
    std::vector<std::string> tokens;
    for (int i = 0; i < 5; ++i) {
        // Sixty-three 'a' plus a digit gives five distinct tokens of 64 characters.
        tokens.push_back(std::string(63, 'a') + char('0' + i));
        auto reg = client.Get("/loganal/messagepush/iphone/save.action?imei=d" + std::to_string(i) +
                              "&imsi=x&deviceToken=" + tokens.back());
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg->body, "true");
    }
    std::vector<std::unique_ptr<OpenStream>> streams;
    for (const auto& token : tokens)
        for (int i = 0; i < 4; ++i) {
            // Five devices with four streams each gives 20 open streams, and each must be answered
            // 200.
            streams.push_back(std::make_unique<OpenStream>(service.port(), token));
            ASSERT_NE(streams.back()->status.find(" 200 "), std::string::npos)
                << "stream " << streams.size() << ": " << streams.back()->status;
        }
    // An ordinary request still finds a worker.
    auto check = client.Post("/loganal/statistic/need-update209.action", "{}", "application/json");
    ASSERT_TRUE(check) << "the update check waited for the open streams";
    EXPECT_EQ(check->body, "2");

    // A fifth stream for one device is refused with the reason; the others are untouched.
    OpenStream fifth(service.port(), tokens[0]);
    EXPECT_NE(fifth.status.find(" 503 "), std::string::npos) << fifth.status;
    auto streamed = client.Get("/loganal/messagepush/stream?deviceToken=" + tokens[0]);
    ASSERT_TRUE(streamed);
    EXPECT_EQ(streamed->status, 503);
    EXPECT_NE(streamed->body.find("4 open push streams"), std::string::npos) << streamed->body;
    // Closing a stream gives its place back.
    streams.erase(streams.begin());
    bool reopened = false;
    // Up to 50 attempts, each with a push, a new stream and a 100 ms pause, give the server a few
    // seconds to notice the close.
    for (int attempt = 0; attempt < 50 && !reopened; ++attempt) {
        // A push wakes the device's streams: writing to the closed one ends it.
        client.Post("/admin/push?token=" + tokens[0] + "&text=wake", "", "text/plain");
        OpenStream again(service.port(), tokens[0]);
        reopened = again.status.find(" 200 ") != std::string::npos;
        if (!reopened)
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the server notices the close
    }
    EXPECT_TRUE(reopened);
}

TEST(ReferenceService, RepliesOnAKeptAliveConnectionLeaveAtOnce) {
    RuleSetDir rs;
    rs.write({{"version", 3}, {"regularContentList", json::array()}});
    rs.file("page.html", "<html>page</html>");
    ServiceProcess service(rs.dir, rs.db);
    ASSERT_TRUE(service.running()) << service.banner();
    httplib::Client client(service.base());
    client.set_keep_alive(true);
    // Disabling Nagle on the client keeps the client's own batching out of the measured time.
    client.set_tcp_nodelay(true);
    // A resource file, not the update check, whose report is a database write that can
    // take as long as the stall itself on a busy disk.
    const double median = medianMs([&] {
        auto r = client.Get("/loganal/resource/page.html");
        return r && r->body == "<html>page</html>";
    });
    ASSERT_GE(median, 0);
    // A reply that waits for a delayed acknowledgement takes 40 ms.
    EXPECT_LT(median, 20) << "median of 50 requests on one connection, in ms";
}

TEST(ReferenceService, ASecondServiceOnAPortInUseFailsNamingIt) {
    RuleSetDir rs;
    rs.write({{"version", 1}, {"regularContentList", json::array()}});
    ServiceProcess first(rs.dir, rs.db);
    ASSERT_TRUE(first.running()) << first.banner();
    // The second service has its own database but asks for the first service's port.
    ServiceProcess second(rs.dir, rs.dir / "second.sqlite", {}, first.port());
    EXPECT_FALSE(second.running()) << second.banner();
    // The failure banner names the address that was already taken.
    EXPECT_NE(second.banner().find("127.0.0.1:" + std::to_string(first.port())), std::string::npos) << second.banner();
}

// A field of the wrong type that a path did not check is answered 400 with the reason,
// not 500.
TEST(ReferenceService, AWronglyTypedFieldIsRefusedWith400AndTheReason) {
    RuleSetDir rs;
    rs.write({{"version", 1}, {"regularContentList", json::array()}});
    // The report store and the other store both open the same database file.
    service::ReferenceService service(rs.dir, service::ReportStore::open(rs.db), service::DoviStore::open(rs.db));
    // at() on a missing key, get<std::string>() on a wrong type, and parse() on bad JSON each
    // throw. The service must turn these exceptions into 400 with the reason.
    struct Typed : service::PathGroup {
        void mount(httplib::Server& server) override {
            server.Post("/loganal/typed", [](const httplib::Request& req, httplib::Response& res) {
                res.set_content(json::parse(req.body).at("name").get<std::string>(), "text/plain");
            });
        }
    };
    service.addPaths(std::make_unique<Typed>());
    // Port 0 lets the system choose a free port, which bind() returns.
    const int port = service.bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    std::thread serving([&] { service.listen(); });
    httplib::Client client("127.0.0.1", port);
    struct Case {
        std::string body;
        int status;
        std::string says;
    };
    // A string is echoed with 200, a number or an array gets 400 with "wrong type", and the
    // truncated "{" gets 400 with "wrong type or form".
    for (const Case& c : {Case{R"({"name": "x"})", 200, "x"}, Case{R"({"name": 7})", 400, "wrong type"},
                          Case{R"({"name": [1]})", 400, "wrong type"}, Case{"{", 400, "wrong type or form"}}) {
        auto res = client.Post("/loganal/typed", c.body, "application/json");
        ASSERT_TRUE(res) << c.body;
        EXPECT_EQ(res->status, c.status) << c.body;
        EXPECT_NE(res->body.find(c.says), std::string::npos) << res->body;
    }
    // stop() makes listen() return, so the thread can be joined.
    service.stop();
    serving.join();
}

// The operator's paths take direct requests from this machine only: a loopback request
// that a proxy forwarded for someone else (it names them in a forwarding header) is refused.
TEST(ReferenceService, OperatorPathsRefuseForwardedRequests) {
    RuleSetDir rs;
    rs.write({{"version", 1}, {"regularContentList", json::array()}});
    ServiceProcess service(rs.dir, rs.db);
    ASSERT_TRUE(service.running()) << service.banner();
    httplib::Client client(service.base());
    for (const char* path : {"/admin/push", "/admin/guestbook/answer", "/admin/partner/content"}) {
        // The empty body may be refused for other reasons; only 403 would show that a direct
        // loopback request was rejected.
        auto direct = client.Post(path, "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(direct) << path;
        EXPECT_NE(direct->status, 403) << path << ": a direct loopback request is the operator's";
        // Each of the three headers on its own must turn the same request into 403.
        for (const char* header : {"X-Forwarded-For", "Forwarded", "X-Real-IP"}) {
            auto forwarded =
                client.Post(path, httplib::Headers{{header, "203.0.113.9"}}, "", "application/x-www-form-urlencoded");
            ASSERT_TRUE(forwarded) << path;
            EXPECT_EQ(forwarded->status, 403) << path << " with " << header;
        }
    }
}
