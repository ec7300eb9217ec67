/*
 * Tests statistics reporting: the device identifier kept in preferences, one-off action and
 * favourite reports, per-scan and active-user reports sent after a location answer, the copied
 * counter file, and the network-status override. Sent reports are read back from a fake HTTP
 * layer. The "settings.location" preference decides whether a position or a failure is answered,
 * and answers arrive on the home loop, so tests run it before checking.
 */
#include "services/Statistics.h"
#include "platform/Reachability.h"
#include "services/BIPlistManager.h"
#include "services/GUIDCreat.h"
#include "services/MorvaneQRAPP.h"
#include "support/FakeHttp.h"
#include "support/TestHome.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace morvane;
namespace fs = std::filesystem;

namespace {

class Stats : public test::HomeTest {
protected:
    void SetUp() override {
        http = std::make_shared<test::FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
        // Asking for the guid in SetUp makes and stores it before each test body runs.
        id = MorvaneQRAPP::guid();
    }
    std::vector<HttpRequest> perScan() { return http->requestsTo("/loganal/useStat-test.action"); }
    std::shared_ptr<test::FakeHttp> http;
    std::string id;
};

struct RecordingDelegate : StatisticsDelegate {
    std::vector<std::pair<std::string, std::string>> calls;
    // Records each call in order, longitude first.
    void locationLongitude(const std::string& lon, const std::string& lat) override { calls.emplace_back(lon, lat); }
};

} // namespace

TEST_F(Stats, DeviceIdentifierIsMadeOnceAndKept) {
    EXPECT_TRUE(home.env().preferences().contains(GUIDCreat::kKey));
    EXPECT_EQ(MorvaneQRAPP::guid(), id);
    // The identifier lives in preferences and survives a restart of the home.
    home.restart();
    EXPECT_EQ(MorvaneQRAPP::guid(), id);
    // A fresh UUID is made on each call.
    EXPECT_NE(GUIDCreat::stringWithUUID(), GUIDCreat::stringWithUUID());
}

TEST_F(Stats, ActionEvents) {
    // Action 0 sends nothing.
    Statistics::shared().PostActionStat(0);
    EXPECT_TRUE(http->requests().empty());
    Statistics::shared().PostActionStat(50);
    auto sent = http->requestsTo("/loganal/statistic/doings/save.action");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // The same device id fills both imsi and imei, and doing is sent empty.
    EXPECT_EQ(sent[0].body, "platform=iphone&imsi=" + id + "&imei=" + id + "&enews=50&doing=");
    EXPECT_GT(sent[0].timeoutMs, 0);
}

TEST_F(Stats, PerScanReportAfterAFailureAndAfterAFix) {
    struct Case {
        std::string location;
        bool typed;
        std::string lat, lon, autoFlag;
    } cases[] = {{"", false, "0", "0", "0"}, {"39.9,116.4", true, "39.900000", "116.400000", "1"}};
    for (const auto& c : cases) {
        home.env().preferences().set("settings.location", c.location);
        Statistics s;
        s.type = Statistics::PerScan;
        s.isNoAuto = c.typed;
        s.codeType = "%E7%BD%91%E5%9D%80";
        s.content = "http%3A%2F%2Fa.b";
        size_t before = perScan().size();
        // openLocation stays true until the loop delivers the location answer, then falls back to
        // false.
        s.setOpenLocation(true);
        EXPECT_TRUE(s.openLocation);
        home.env().loop().runUntilIdle();
        EXPECT_FALSE(s.openLocation);
        ASSERT_EQ(perScan().size(), before + 1);
        const std::string url = perScan().back().url;
        // The surrounding & make sure whole fields are matched, not parts of other values.
        EXPECT_NE(url.find("&latitude=" + c.lat + "&longitude=" + c.lon + "&"), std::string::npos) << url;
        EXPECT_NE(url.find("&auto=" + c.autoFlag + "&barcodeType=%E7%BD%91%E5%9D%80&barcodeContent=http%3A%2F%2Fa.b&"),
                  std::string::npos)
            << url;
        EXPECT_NE(url.find("?mobileOs=iPhone&ver=2&vername=2.16.2&imei=" + id + "&imsi=" + id + "&mcc=&mnc="),
                  std::string::npos)
            << url;
    }
}

TEST_F(Stats, OnlyTheFirstAnswerReportsAndTheDelegateHearsOfFixesOnly) {
    auto delegate = std::make_shared<RecordingDelegate>();
    Statistics s;
    s.type = Statistics::PerScan;
    s.delegate = delegate;
    // Only the first answer reports. The later position and the failure send nothing more.
    s.didUpdateLocation(39.9, 116.4);
    s.didUpdateLocation(10, 20);
    s.didFailLocation();
    EXPECT_EQ(perScan().size(), 1u);
    EXPECT_TRUE(delegate->calls.empty()); // told on the next turn of the loop
    home.env().loop().runUntilIdle();
    ASSERT_EQ(delegate->calls.size(), 1u);
    // 39.9 and 116.4 are formatted as "39.900000" and "116.400000" and passed longitude first.
    EXPECT_EQ(delegate->calls[0], std::make_pair(std::string("116.400000"), std::string("39.900000")));

    Statistics failed;
    failed.type = Statistics::PerScan;
    failed.delegate = delegate;
    // A failure still sends its report but never calls the delegate.
    failed.didFailLocation();
    home.env().loop().runUntilIdle();
    EXPECT_EQ(perScan().size(), 2u);
    EXPECT_EQ(delegate->calls.size(), 1u);
}

TEST_F(Stats, ActiveUserReportCarriesTheClientInformation) {
    // A location that cannot be read is treated like none, so lon and lat go out as "0".
    home.env().preferences().set("settings.location", "not a position");
    {
        // A Statistics left at its default type sends the active-user report as a JSON body.
        Statistics s; // type 0
        s.setOpenLocation(true);
        home.env().loop().runUntilIdle();
    }
    auto sent = http->requestsTo("/loganal/statistic/doings/act-iphone.action");
    ASSERT_EQ(sent.size(), 1u);
    auto body = nlohmann::json::parse(sent[0].body);
    EXPECT_EQ(body["imei"], id);
    EXPECT_EQ(body["imsi"], id);
    EXPECT_EQ(body["softwareversion"], "2.16.2");
    EXPECT_EQ(body["channelId"], "appstore_2.0");
    EXPECT_EQ(body["revelotion"], "0x0");
    EXPECT_EQ(body["lon"], "0");
    EXPECT_EQ(body["lat"], "0");
    EXPECT_TRUE(body.contains("device") && body.contains("os") && body.contains("osv"));
}

TEST_F(Stats, AReportObjectGoneBeforeItsAnswerSendsNothing) {
    home.env().preferences().set("settings.location", "1,2");
    {
        Statistics s;
        s.type = Statistics::PerScan;
        // The object is destroyed before the loop delivers the answer, so no report is sent.
        s.setOpenLocation(true);
    }
    home.env().loop().runUntilIdle();
    EXPECT_TRUE(perScan().empty());
}

TEST_F(Stats, FavouriteReport) {
    Statistics::shared().postFavCodeType("%E7%BD%91", "a%3Ab");
    auto sent = http->requestsTo("/loganal/base/favorite/save.action");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(
        sent[0].url.find("?imei=" + id + "&imsi=" + id + "&barcodeType=%E7%BD%91&barcodeContent=a%3Ab&platform=iphone"),
        std::string::npos);
}

TEST_F(Stats, CounterFileIsCopiedOnce) {
    const fs::path file = home.env().paths().documents / "BI.plist";
    ASSERT_TRUE(BIPlistManager::copyItemToDocument());
    ASSERT_TRUE(fs::exists(file));
    std::ofstream(file) << "changed";
    // A file already in documents is not overwritten by a second copy.
    BIPlistManager::copyItemToDocument();
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "changed");
    EXPECT_TRUE(BIPlistManager::deletePListWithPath(file));
    // Deleting a file that is already gone still returns true.
    EXPECT_TRUE(BIPlistManager::deletePListWithPath(file));
}

TEST_F(Stats, NetworkStatusSetting) {
    for (std::string v : {"0", "1", "2"}) {
        home.env().preferences().set("settings.network", v);
        // "0", "1" and "2" force the reported status, and v[0] - '0' turns the digit into the
        // expected number.
        EXPECT_EQ(Reachability::currentReachabilityStatus(), v[0] - '0');
    }
    home.env().preferences().set("settings.network", "");
    // With the preference empty the real status is probed. The test only requires a value from 0
    // to 2.
    int probed = Reachability::currentReachabilityStatus();
    EXPECT_TRUE(probed >= 0 && probed <= 2);
}
