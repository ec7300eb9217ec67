#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"
#include "store/Database.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {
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
    EXPECT_EQ(set["res"]["resBaseUrl"], service.base() + "/loganal/resource/");

    auto bad = client.Post("/loganal/statistic/doings/start-up-iphone209.action", "nope", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
}

TEST(ReferenceService, ServesOnlyItsOwnFilesAndRefusesHugeBodies) {
    RuleSetDir rs;
    rs.write({{"version", 1}});
    rs.file("wap_res/a.html", "page A");
    writeFileAtomic(rs.dir.parent_path() / (rs.dir.filename().string() + "-secret.txt"), "secret");
    ServiceProcess service(rs.dir, rs.db);
    ASSERT_TRUE(service.running()) << service.banner();
    httplib::Client client(service.base());

    auto page = client.Get("/loganal/resource/wap_res/a.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "page A");
    for (std::string path :
         {"/loganal/resource/..%2F" + rs.dir.filename().string() + "-secret.txt",
          std::string("/loganal/resource/%2Fetc%2Fpasswd"), std::string("/loganal/resource/wap_res/missing.html")}) {
        auto r = client.Get(path.c_str());
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        EXPECT_EQ(r->body.find("secret"), std::string::npos);
    }
    fs::remove(rs.dir.parent_path() / (rs.dir.filename().string() + "-secret.txt"));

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
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text("path"), "/loganal/statistic/doings/save.action");
    EXPECT_EQ(rows[0].text("body"), "platform=iphone&imsi=D&imei=D&enews=50&doing=");
    EXPECT_EQ(rows[1].text("method"), "GET");
    EXPECT_EQ(rows[1].text("query"), "mobileOs=iPhone&imei=D&auto=0");
    EXPECT_EQ(rows[2].text("path"), "/loganal/more/version/getUpdateInfo.action");
}
