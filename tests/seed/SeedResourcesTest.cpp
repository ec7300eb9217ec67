// The seed package as a whole: every page a rule names and every file the resource
// index names ships in the package, the package holds nothing unindexed below the cache
// folders, file names are unique (the install finds files by name), pages reference
// only files of their own cache, and every placeholder of a template is one the client
// fills.
#include "platform/PropertyList.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"
#include "store/DB.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace morvane {
namespace {

const fs::path kPackage = MORVANE_TEST_RESOURCES;

struct IndexRow {
    std::string type, fileName;
};

class SeedPackageTest : public test::HomeTest {
protected:
    std::shared_ptr<Database> seed = DB::openForRes();

    std::vector<IndexRow> index() {
        std::vector<IndexRow> rows;
        for (const auto& r : seed->query("select _type, _filename from baseSrc"))
            rows.push_back({r.text("_type"), r.text("_filename")});
        return rows;
    }
    static std::string pageOf(const std::string& htmlContent) {
        auto m = Regex::firstMatch("^\\$wap\\$/([^?#]+)", htmlContent, false);
        return m ? m->groups[1] : std::string();
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SeedPackageTest, EveryRulePageIsIndexedAndEveryIndexedFileShips) {
    ASSERT_TRUE(seed);
    std::set<std::string> indexedPages;
    std::set<std::string> ids;
    for (const auto& row : index()) {
        EXPECT_TRUE(fs::is_regular_file(kPackage / row.type / row.fileName)) << row.type << "/" << row.fileName;
        if (row.type == "wap_res")
            indexedPages.insert(row.fileName);
    }
    int local = 0;
    for (const auto& rule : RegularContent::findAllFromDB(*seed, "")) {
        EXPECT_TRUE(ids.insert(rule._idStr).second) << "rule id used twice: " << rule._idStr;
        std::string page = pageOf(rule._htmlContent);
        if (page.empty()) {
            // The only page outside the cache is the marketing page on the secure page host.
            EXPECT_EQ(rule._htmlContent.rfind("$zqsechost$/", 0), 0u) << rule._htmlContent;
            continue;
        }
        ++local;
        EXPECT_TRUE(indexedPages.count(page)) << rule._idStr << " shows " << page << ", which the index lacks";
    }
    EXPECT_GT(local, 15);
    // The help pages the scanner opens by name.
    EXPECT_TRUE(indexedPages.count("H_01_help.html"));
    EXPECT_TRUE(indexedPages.count("02_help.html"));
}

TEST_F(SeedPackageTest, PackageFilesAreUniqueByNameAndCacheFilesAreIndexed) {
    std::set<std::string> indexed;
    for (const auto& row : index())
        indexed.insert((fs::path(row.type) / row.fileName).generic_string());
    std::map<std::string, std::string> byName;
    for (const auto& entry : fs::recursive_directory_iterator(kPackage)) {
        if (!entry.is_regular_file())
            continue;
        std::string rel = fs::relative(entry.path(), kPackage).generic_string();
        auto [it, fresh] = byName.emplace(entry.path().filename().string(), rel);
        EXPECT_TRUE(fresh) << "file name used twice in the package: " << rel << " and " << it->second;
        if (rel.rfind("wap_res/", 0) == 0 || rel.rfind("config/", 0) == 0) {
            EXPECT_TRUE(indexed.count(rel)) << rel << " ships but no index row names it";
        }
    }
}

// Pages load their stylesheet, script and pictures from their own cache folder only.
TEST_F(SeedPackageTest, PagesReferenceOnlyIndexedFilesOfTheirCache) {
    std::set<std::string> indexed;
    for (const auto& row : index())
        indexed.insert((fs::path(row.type) / row.fileName).lexically_normal().generic_string());
    for (const auto& row : index()) {
        std::string ext = fs::path(row.fileName).extension().string();
        if (ext != ".html" && ext != ".css")
            continue;
        std::string text = read(kPackage / row.type / row.fileName);
        // Attributes in pages, url() in stylesheets.
        const char* pattern = ext == ".css" ? "url\\(\\s*['\"]?([^'\")]+)" : "\\s(?:src|href)=\"([^\"]*)\"";
        bool styled = false;
        for (const auto& m : Regex::allMatches(pattern, text)) {
            const std::string& ref = m.groups[1];
            styled = styled || ref == "morvane.css";
            EXPECT_FALSE(Regex::search("^[a-z][a-z0-9+.-]*:|^//", ref)) << row.fileName << " loads " << ref;
            std::string target = (fs::path(row.type) / ref).lexically_normal().generic_string();
            EXPECT_TRUE(indexed.count(target)) << row.fileName << " refers to " << ref << ", which is not indexed";
        }
        EXPECT_TRUE(ext == ".css" || styled) << row.fileName << " does not use the shared stylesheet";
    }
}

// A placeholder that nothing fills would stay in the page address or the history line,
// and a replacement that no template uses fills nothing.
TEST_F(SeedPackageTest, TemplatesUseOnlyPlaceholdersTheClientFills) {
    const std::set<std::string> fixed = {
        "$result$",  "$content$",    "$longitude$",     "$latitude$",       "$appversion$", "$zqsechost$",
        "$imsi$",    "$imei$",       "$phonetype$",     "$resolution$",     "$aliasname$",  "$phoneNumber$",
        "$network$", "$login_imei$", "$mobile_number$", "$phoneosversion$", "$wap$",        "$time$"};
    for (const auto& rule : RegularContent::findAllFromDB(*seed, "")) {
        std::set<std::string> names;
        for (const auto& r : InsteadRegular::findInsteadsFrom("", rule._idStr, rule._ifHasChildRegex == 1))
            names.insert(r._regexReplaceName);
        EXPECT_FALSE(names.empty() && rule._ifHasChildRegex == 1)
            << rule._idStr << " has child patterns filling nothing";
        for (const auto& name : names) {
            EXPECT_TRUE(rule._htmlContent.find(name) != std::string::npos ||
                        rule._summary.find(name) != std::string::npos)
                << rule._idStr << ": " << name << " is used by neither template";
            EXPECT_FALSE(fixed.count(name)) << rule._idStr << ": " << name << " is a fixed placeholder";
        }
        for (const auto& m : Regex::allMatches("\\$[A-Za-z_]+\\$", rule._htmlContent)) {
            const std::string& p = m.groups[0];
            EXPECT_TRUE(fixed.count(p) || names.count(p)) << rule._idStr << ": " << p << " in the page is never filled";
        }
        for (const auto& m : Regex::allMatches("\\$[A-Za-z_]+\\$", rule._summary)) {
            const std::string& p = m.groups[0];
            EXPECT_TRUE(p == "$result$" || p == "$title$" || names.count(p))
                << rule._idStr << ": " << p << " in the summary is never filled";
        }
        // The page reads "raw" and "date" on every local page.
        if (!pageOf(rule._htmlContent).empty()) {
            EXPECT_NE(rule._htmlContent.find("raw=$content$"), std::string::npos) << rule._idStr;
            EXPECT_NE(rule._htmlContent.find("date=$time$"), std::string::npos) << rule._idStr;
        }
    }
}

TEST_F(SeedPackageTest, PropertyListsCarryTheirKeys) {
    auto version = readPropertyList(kPackage / "VersionNO.plist");
    ASSERT_TRUE(version);
    ASSERT_TRUE((*version)["version"].is_number_integer());
    EXPECT_GE((*version)["version"].get<int>(), 1);

    auto store = readPropertyList(kPackage / "config" / "appstore.plist");
    ASSERT_TRUE(store);
    ASSERT_TRUE((*store)["commentUrl"].is_string());
    EXPECT_TRUE(text::isUrlValid((*store)["commentUrl"].get<std::string>()));

    // The registration agreement is a package resource of its own, outside the cache.
    std::string agreement = read(kPackage / "zq_protocol.html");
    EXPECT_NE(agreement.find("<title>注册协议</title>"), std::string::npos);
}

} // namespace
} // namespace morvane
