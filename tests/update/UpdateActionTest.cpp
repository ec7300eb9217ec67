/*
 * Tests UpdateAction, which imports a JSON change set into the spare cache "tmp". Rules and
 * replacements go to the tmp-suffixed tables, resource files go under the tmp resource root, and
 * the main cache is left as it was. The helpers build change-set JSON in the shape the action
 * reads. The fixture's import() runs one action to its single outcome and keeps it in last, so
 * tests can read its counters and lists afterwards. The cases cover insert versus update,
 * unpacking zips, skipping known versions, a partial download failure, rules held back when
 * replacements fail, malformed input, names and archive entries that lead outside the folder, size
 * limits and slow patterns.
 */
#include "update/UpdateFixture.h"

#include "platform/FileUtil.h"
#include "store/DB.h"
#include "update/BaseSrcManager.h"
#include "update/ResourceCache.h"
#include "update/UpdateAction.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {
// Sent as resBaseUrl. Each resource is fetched from this base followed by its type and file name,
// with ".zip" appended for zipped entries, as the zip test checks.
constexpr const char* kBase = "http://res.test/base/";

// Counts both delegate outcomes. import() expects them to sum to exactly 1, so a job that reports
// twice, or never, fails. Log lines are dropped.
struct Outcome : UpdateActionDelegate {
    int finished = 0, failed = 0;
    void updateCacheFinish() override { ++finished; }
    void updateCacheError() override { ++failed; }
    void printLog(const std::string&) override {}
};

// One rule in the shape the service sends. order and sortNumber are numeric strings, and the first
// test checks that they are stored as numbers. Only id, regex and version vary between calls.
json rule(const std::string& id, const std::string& regex, int version = 1) {
    return {{"idStr", id},          {"regex", regex},      {"ifHasChildRegex", 0}, {"htmlContent", "$wap$/x.html"},
            {"ifHasChildHtml", 0},  {"type_en", "text"},   {"type_ch", "文本"},    {"version", version},
            {"summary", "$title$"}, {"order", "77"},       {"codetype", "qrcode"}, {"htmlURL", "u"},
            {"sortNumber", "3"},    {"shareText", "share"}};
}

// pid is always "0". With zip set, the action fetches the file name plus ".zip" and unpacks it
// instead of storing it.
json resource(const std::string& id, const std::string& type, const std::string& file, int version, bool zip = false) {
    return {{"id", id}, {"pid", "0"}, {"type", type}, {"filename", file}, {"version", version}, {"iszip", zip}};
}

// childRegexList is always empty. The res block carries the base address and the resource list.
json changeSet(json rules, json resources = json::array(), json replacements = json::array()) {
    return {{"regularContentList", rules},
            {"childRegexList", json::array()},
            {"insteadRegularList", replacements},
            {"res", {{"resBaseUrl", kBase}, {"baseResList", resources}}}};
}

HttpResponse ok(std::string body) {
    HttpResponse r;
    r.status = 200;
    r.body = std::move(body);
    return r;
}
} // namespace

class UpdateActionTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        installAndLevel();
    }
    // Runs one import of `set` into the spare cache to its outcome.
    Outcome import(const std::string& text) {
        Outcome outcome;
        // "tmp" is the only target the tests import into. The main cache is refused, as the target
        // test shows.
        auto action = UpdateAction::updateActTo("tmp");
        EXPECT_TRUE(action);
        action->setJsonString(text);
        action->setDelegate(&outcome);
        // handleResults starts the work. settle() lets the downloads and delegate calls complete
        // before the counts are checked.
        action->handleResults();
        settle();
        EXPECT_EQ(outcome.finished + outcome.failed, 1);
        // Kept so tests can read sCount, fCount, regSuccess and slowPatternIds after import
        // returns.
        last = action;
        return outcome;
    }
    std::shared_ptr<UpdateAction> last;
};

TEST_F(UpdateActionTest, InsertsNewRulesAndUpdatesKnownOnesInTheSpareCacheOnly) {
    // The spare table is expected to start with as many rules as the main table. One rule then
    // updates a known id and one is inserted, so only the spare count grows, by exactly one.
    const int mainRules = count("RegularContentDB");
    auto seeded = DB::open()->queryOne("select _idStr from RegularContentDBtmp order by rowid");
    ASSERT_TRUE(seeded);
    const std::string known = seeded->text("_idStr");

    auto out = import(changeSet({rule("brand-new", "^NEW$"), rule(known, "^CHANGED$", 9)}).dump());
    EXPECT_EQ(out.finished, 1);
    EXPECT_EQ(spareRuleRegex("brand-new"), "^NEW$");
    auto updated = DB::open()->queryOne("select * from RegularContentDBtmp where _idStr = ?", {known});
    ASSERT_TRUE(updated);
    // Every column of the known rule was replaced; numeric strings were read as numbers.
    EXPECT_EQ(updated->text("_regex"), "^CHANGED$");
    EXPECT_EQ(updated->integer("_version"), 9);
    EXPECT_EQ(updated->integer("_order"), 77);
    EXPECT_EQ(updated->text("_type_en"), "text");
    EXPECT_EQ(updated->text("_htmlURL"), "u");
    EXPECT_EQ(updated->text("_sharetext"), "share");
    EXPECT_EQ(count("RegularContentDBtmp"), mainRules + 1);
    EXPECT_EQ(count("RegularContentDB"), mainRules) << "the cache in use is not written";
    EXPECT_FALSE(DB::open()->queryOne("select 1 from RegularContentDB where _idStr = 'brand-new'"));
}

TEST_F(UpdateActionTest, ZippedResourceIsUnpackedAndTheArchiveRemoved) {
    std::string requested;
    // The requested URL is captured to confirm the zip suffix. Every request under kBase gets the
    // same two-entry archive.
    http->route(kBase, [&](const HttpRequest& r) {
        requested = r.url;
        return ok(makeZip({{"pages/a.html", "A"}, {"pages/b/c.css", "C"}}));
    });
    auto out = import(changeSet(json::array(), {resource("z1", "wap_res", "bundle", 1, true)}).dump());
    EXPECT_EQ(out.finished, 1);
    // Entries land under the tmp resource root with their folders kept. The archive itself is
    // deleted, and the index row stores the base address.
    EXPECT_EQ(requested, std::string(kBase) + "wap_res/bundle.zip");
    const fs::path root = ResourceCache::resourceRoot("tmp");
    EXPECT_EQ(readFile(root / "pages/a.html").value_or(""), "A");
    EXPECT_EQ(readFile(root / "pages/b/c.css").value_or(""), "C");
    EXPECT_FALSE(fs::exists(root / "bundle.zip"));
    auto row = DB::open()->queryOne("select * from baseSrctmp where _id = 'z1'");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text("_baseurl"), kBase);
    EXPECT_FALSE(fs::exists(ResourceCache::resourceRoot("") / "pages"));
}

// Each fetch returns a body with a running number. Version 3 twice fetches once, because a row
// with the same version is skipped. Version 4 fetches again, writes "page v2" and raises the row
// to 4.
TEST_F(UpdateActionTest, KnownVersionIsSkippedAndANewerOneFetched) {
    int fetched = 0;
    http->route(kBase, [&](const HttpRequest&) {
        ++fetched;
        return ok("page v" + std::to_string(fetched));
    });
    EXPECT_EQ(import(changeSet(json::array(), {resource("r", "wap_res", "r.html", 3)}).dump()).finished, 1);
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(import(changeSet(json::array(), {resource("r", "wap_res", "r.html", 3)}).dump()).finished, 1);
    EXPECT_EQ(fetched, 1) << "version 3 is already there";
    EXPECT_EQ(import(changeSet(json::array(), {resource("r", "wap_res", "r.html", 4)}).dump()).finished, 1);
    EXPECT_EQ(fetched, 2);
    EXPECT_EQ(readFile(ResourceCache::resourceRoot("tmp") / "r.html").value_or(""), "page v2");
    auto row = DB::open()->queryOne("select _version from baseSrctmp where _id = 'r'");
    EXPECT_EQ(row->integer("_version"), 4);
}

TEST_F(UpdateActionTest, OneFailedDownloadFailsTheImportButTheOthersAreStored) {
    // Only b's name answers 404; a and c get "fine". The import reports failure, yet sCount is 2
    // and fCount is 1. a and c are written, and b gets no index row.
    http->route("bad.html", HttpResponse{404, "", {}, ""});
    http->route(kBase, ok("fine"));
    auto out =
        import(changeSet(json::array(), {resource("a", "wap_res", "a.html", 1), resource("b", "wap_res", "bad.html", 1),
                                         resource("c", "wap_res", "c.html", 1)})
                   .dump());
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(last->sCount(), 2);
    EXPECT_EQ(last->fCount(), 1);
    EXPECT_TRUE(fs::exists(ResourceCache::resourceRoot("tmp") / "a.html"));
    EXPECT_TRUE(fs::exists(ResourceCache::resourceRoot("tmp") / "c.html"));
    EXPECT_FALSE(DB::open()->queryOne("select 1 from baseSrctmp where _id = 'b'"));
}

TEST_F(UpdateActionTest, AFailingReplacementListLeavesTheRulesUnwritten) {
    // The trigger aborts every insert into the spare replacement table. The rule r1 from the same
    // change set must then be absent as well, and regSuccess reports false.
    DB::open()->exec("CREATE TRIGGER refuse BEFORE INSERT ON InsteadRegularTableDBtmp BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END");
    json replacement = {{"idStr", "rep-1"}, {"regexGroupID", 1}, {"regexPid", "r1"}, {"regexReplaceName", "$a$"}};
    auto out = import(changeSet({rule("r1", "^R1$")}, json::array(), {replacement}).dump());
    EXPECT_EQ(out.failed, 1);
    EXPECT_FALSE(last->regSuccess());
    EXPECT_EQ(spareRuleRegex("r1"), "");
}

TEST_F(UpdateActionTest, BrokenChangeSetsWriteNothing) {
    const int spare = count("RegularContentDBtmp"), main = count("RegularContentDB");
    // Each text breaks the shape in a different way. The texts are: not JSON, a list, a rule list
    // that is a string, a non-object after a valid rule, res as a string, an id that is a list,
    // and a rule without an id. Each must fail, and neither table may grow, even when a valid rule
    // precedes the bad entry.
    for (std::string text : {std::string("not json"), std::string("[1,2]"), json{{"regularContentList", "oops"}}.dump(),
                             json{{"regularContentList", {rule("ok", "^A$"), 5}}}.dump(),
                             json{{"regularContentList", {rule("ok", "^A$")}}, {"res", "x"}}.dump(),
                             json{{"regularContentList", {{{"idStr", {1, 2}}}}}}.dump(),
                             json{{"regularContentList", {{{"regex", "no id"}}}}}.dump()}) {
        auto out = import(text);
        EXPECT_EQ(out.failed, 1) << text;
    }
    EXPECT_EQ(count("RegularContentDBtmp"), spare);
    EXPECT_EQ(count("RegularContentDB"), main);
}

TEST_F(UpdateActionTest, HostileNamesAndArchivesNeverWriteOutsideTheSpareFolder) {
    // outside is a folder beside the cache. The planted link sits inside the spare folder and
    // leads to it, so writing through the link would also land outside.
    const fs::path outside = home.dir() / "outside";
    fs::create_directories(outside);
    // A link planted inside the spare folder that points out of it.
    fs::create_directory_symlink(outside, ResourceCache::wap("tmp") / "planted");

    struct Case {
        const char* name;
        json entry;
        std::string body;
    } cases[] = {
        {"type with ..", resource("h1", "../../outside", "x.html", 1), "x"},
        {"absolute type", resource("h2", outside.string(), "x.html", 1), "x"},
        {"file name with ..", resource("h3", "wap_res", "../../../outside/x.html", 1), "x"},
        {"type through a link", resource("h4", "planted", "x.html", 1), "x"},
        {"archive entry with ..", resource("h5", "wap_res", "evil", 1, true),
         makeZip({{"good.html", "g"}, {"../../../outside/x.html", "x"}})},
        {"absolute archive entry", resource("h6", "wap_res", "evil", 1, true),
         makeZip({{(outside / "x.html").string(), "x"}})},
        {"archive entry through a link", resource("h7", "", "evil", 1, true), makeZip({{"planted/x.html", "x"}})},
        {"link entry", resource("h8", "wap_res", "evil", 1, true), makeZip({{"l", outside.string(), true}})},
    };
    // A new HTTP fake each round, so its only route returns this case's body and earlier routes
    // cannot answer.
    for (const auto& c : cases) {
        auto fresh = std::make_shared<FakeHttp>(home.env().loop());
        fresh->route(kBase, ok(c.body));
        home.env().facilities().http = fresh;
        auto out = import(changeSet(json::array(), {c.entry}).dump());
        EXPECT_EQ(out.failed, 1) << c.name;
        // Every case must fail, leave outside empty and store no index row for its id.
        EXPECT_TRUE(fs::is_empty(outside)) << c.name;
        EXPECT_FALSE(DB::open()->queryOne("select 1 from baseSrctmp where _id = ?", {c.entry["id"].get<std::string>()}))
            << c.name;
    }
    // A refused archive writes none of its entries, not even the harmless ones.
    EXPECT_FALSE(fs::exists(ResourceCache::resourceRoot("tmp") / "good.html"));
}

TEST_F(UpdateActionTest, TheCacheInUseIsNeverAnImportTarget) {
    // An empty pointer means the target is refused.
    EXPECT_FALSE(UpdateAction::updateActTo(""));        // "" is the main cache here
    EXPECT_FALSE(UpdateAction::updateActTo("x; DROP")); // not one of the client's extensions
    EXPECT_TRUE(UpdateAction::updateActTo("tmp"));
}

TEST_F(UpdateActionTest, ArchivesBeyondTheirLimitsAreRefusedAndResourcesStreamedToTheirPlace) {
    // Limits small enough to show each one: 64 KiB per file, 96 KiB per archive, and a
    // file may unpack to 4 times its packed size (but always to the 1 MiB floor).
    home.env().preferences().set("settings.maxArchiveEntryBytes", "65536");
    home.env().preferences().set("settings.maxArchiveBytes", "98304");
    home.env().preferences().set("settings.maxResourceBytes", "200000");
    struct Case {
        const char* name;
        std::string body;
        bool zip, stored;
    } cases[] = {
        {"small.html", std::string(1000, 's'), false, true},
        {"big.html", std::string(300000, 'b'), false, false},
        {"ok", makeZip({{"ok/a.html", std::string(60000, 'a')}}), true, true},
        {"bomb", makeZip({{"bomb/a.html", std::string(70000, 'a')}}), true, false},
        {"many", makeZip({{"many/a.html", std::string(60000, 'a')}, {"many/b.html", std::string(60000, 'b')}}), true,
         false},
    };
    json resources = json::array();
    for (const auto& c : cases) {
        resources.push_back(resource(c.name, "wap_res/t", c.name, 1, c.zip));
        // Each name gets its own exact route, so each body reaches only its own resource.
        http->route(std::string(kBase) + "wap_res/t/" + c.name, ok(c.body));
    }
    import(changeSet(json::array(), resources).dump());
    const fs::path folder = ResourceCache::wap("tmp") / "wap_res" / "t";
    EXPECT_TRUE(fs::is_regular_file(folder / "small.html"));
    EXPECT_FALSE(fs::exists(folder / "big.html"));
    EXPECT_TRUE(fs::is_regular_file(folder / "ok" / "a.html"));
    EXPECT_FALSE(fs::exists(folder / "bomb" / "a.html"));
    EXPECT_FALSE(fs::exists(folder / "many" / "b.html"));
    // Nothing is left half-written beside the places.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    EXPECT_EQ(last->fCount(), 3);
}

TEST_F(UpdateActionTest, RunawayPatternsAreNamedAndStillImported) {
    // "^(a+)+$" nests one repetition in another, so matching it can take exponential time. The
    // import still finishes, and only that id is listed as slow, not the plain rule.
    const auto outcome = import(changeSet({rule("evil", "^(a+)+$"), rule("plain", "^PLAIN$")}).dump());
    EXPECT_EQ(outcome.finished, 1);
    EXPECT_EQ(last->slowPatternIds(), std::vector<std::string>{"evil"});
}
