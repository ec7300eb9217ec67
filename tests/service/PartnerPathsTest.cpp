/*
 * Tests the partner paths, mounted on an httplib server over loopback. They cover content looked
 * up by identifier from a seeded store, changes posted through the operator's path, and the
 * partner parameters or their absence. PartnerService opens the store, seeds it from a
 * content.json file, hands the store and the partner to PartnerPaths, and listens in a thread. Its
 * get and post send one request each and parse the body as JSON.
 */
#include "PartnerPaths.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::service;
using namespace morvane::test;

namespace {

// The partner paths on loopback, announcing a partner server or none.
class PartnerService {
public:
    explicit PartnerService(PartnerPaths::Partner partner) {
        auto store = PartnerContentStore::open(dir / "service.sqlite");
        EXPECT_TRUE(store);
        std::string why;
        // The seed mixes two entry forms: an object with a type and content, and a bare string.
        // The bare string is later returned with type 2.
        EXPECT_TRUE(
            writeFileAtomic(dir / "content.json",
                            R"({"poster-1": {"type": 1, "content": "6901234567892"}, "poster-2": "http://a.cn"})"));
        EXPECT_TRUE(store->seed(dir / "content.json", why)) << why;
        // The store is moved into PartnerPaths, which owns it from here on.
        paths = std::make_unique<PartnerPaths>(std::move(partner), std::move(store));
        paths->mount(server);
        // The bind happens before the thread starts, so the port is known when the constructor
        // returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~PartnerService() {
        // stop() is called only once the listen loop is running; otherwise nothing would end the
        // loop, and join would not return.
        while (!server.is_running())
            std::this_thread::yield();
        server.stop();
        thread.join();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    json get(const std::string& target, int status = 200) {
        httplib::Client client("127.0.0.1", port);
        auto res = client.Get(target.c_str());
        EXPECT_TRUE(res);
        // With no response this returns null, which never equals an expected object.
        if (!res)
            return nullptr;
        EXPECT_EQ(res->status, status) << target;
        return json::parse(res->body, nullptr, false);
    }
    json post(const std::string& target, const std::string& body) {
        httplib::Client client("127.0.0.1", port);
        auto res = client.Post(target.c_str(), body, "application/x-www-form-urlencoded");
        // A missing response gives a null json, so a comparison with an expected object fails.
        return res ? json::parse(res->body, nullptr, false) : json();
    }

    fs::path dir = makeTempDir("morvane-partner-paths");
    httplib::Server server;
    std::unique_ptr<PartnerPaths> paths;
    int port = 0;
    std::thread thread;
};

} // namespace

TEST(PartnerPathsTest, ContentByIdentifierAndTheOperatorsChanges) {
    PartnerService service({"127.0.0.1", 9110, "shop-7"});
    const std::string path = "/loganal/coop/findInstreetContent.action?instreetid=";
    EXPECT_EQ(service.get(path + "poster-1"), (json{{"result", true}, {"type", 1}, {"content", "6901234567892"}}));
    EXPECT_EQ(service.get(path + "poster-2"), (json{{"result", true}, {"type", 2}, {"content", "http://a.cn"}}));
    EXPECT_EQ(service.get(path + "poster-9"), (json{{"result", false}}));
    // An empty identifier is answered the same as an unknown one.
    EXPECT_EQ(service.get(path), (json{{"result", false}}));
    // An identifier is a value, not SQL.
    EXPECT_EQ(service.get(path + "x' OR '1'='1"), (json{{"result", false}}));

    // The body is form-encoded, so the stored content is the decoded URL, which the next lookup
    // returns.
    EXPECT_EQ(service.post("/admin/partner/content", "instreetid=poster-9&type=2&content=http%3A%2F%2Fb.cn"),
              (json{{"result", true}}));
    EXPECT_EQ(service.get(path + "poster-9"), (json{{"result", true}, {"type", 2}, {"content", "http://b.cn"}}));
    // A post without type or content is refused. The default of true in value() makes a reply with
    // no result key fail the check.
    EXPECT_EQ(service.post("/admin/partner/content", "instreetid=poster-9").value("result", true), false);

    // The reply echoes the host, port and uid of the Partner given to the constructor.
    EXPECT_EQ(service.get("/loganal/coop/instreet/params.action"),
              (json{{"host", "127.0.0.1"}, {"port", 9110}, {"uid", "shop-7"}}));
}

TEST(PartnerPathsTest, NoAnnouncedPartnerLeavesTheClientsSettings) {
    // Port 0 with an empty uid counts as no partner, so the path answers 404 with a false result.
    PartnerService service({"127.0.0.1", 0, ""});
    EXPECT_EQ(service.get("/loganal/coop/instreet/params.action", 404), (json{{"result", false}}));
}
