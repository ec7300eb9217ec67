#include "app/Launch.h"
#include "bridge/HandleAct.h"
#include "bridge/HandleAddContact.h"
#include "bridge/HandleSaveImage.h"
#include "bridge/ScanResultViewController.h"
#include "bridge/WebViewAction.h"
#include "create/HandleQrcode.h"
#include "create/QRCodeCreat.h"
#include "platform/FileUtil.h"
#include "platform/Imaging.h"
#include "platform/linux/LinuxAddressBook.h"
#include "store/CollectionDB.h"
#include "support/BridgeFixture.h"
#include "support/FakeHttp.h"
#include "support/RuleFixture.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;

namespace {

class DataHandlersTest : public BridgeTest {
protected:
    DataHandlersTest() {
        // The fake is built on the environment's loop, and run drains that loop. It is installed
        // in the fixture's constructor so no handler can reach the network before it is in place.
        http = std::make_shared<FakeHttp>(home.env().loop());
        home.env().facilities().http = http;
    }
    // Dispatches the URL for the given host and then drains the loop, so replies, callbacks and
    // alerts the handler queued have all happened before the test asserts.
    void run(HostController* on, const std::string& url) {
        WebViewAction(on).doAction(url);
        home.env().loop().runUntilIdle();
    }
    std::shared_ptr<FakeHttp> http;
    // A plain host, not a result page. FavoriteTest shows that favorite does nothing for it.
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
};

class FavoriteTest : public DataHandlersTest {
protected:
    FavoriteTest() {
        // The first rule matches text starting with "http" and the second text starting with "T".
        // Their summaries and Chinese type names are what stored favourites carry: "$title$ABC"
        // with "网址" is expected as "网址:ABC".
        rules.rule("url", "^http", "$wap$/url.html", "$title$ABC", 50, "qrcode", "http", "网址");
        rules.rule("txt", "^T", "$wap$/t.html", "$title$X", 40, "qrcode", "text", "文本");
        // The rules must be reloaded before any page opens, or the pages would be classified
        // without them.
        rules.reload();
    }
    std::shared_ptr<ScanResultViewController> open(const std::string& text) {
        // Builds the page as if the camera had scanned the text as a QR code. viewDidLoad and the
        // drained loop let the page finish loading before commands are sent to it.
        auto page = ScanResultViewController::fromCameraScan(text, "qrcode");
        page->viewDidLoad();
        home.env().loop().runUntilIdle();
        return page;
    }
    // Reads the collection with no time filter and the range {0, 100}, then flattens its per-time
    // groups into one list in the order returned.
    static std::vector<ScanData> favourites() {
        std::vector<ScanData> all;
        for (const auto& group : CollectionDB::getDataArrayWithTime(std::nullopt, {0, 100}))
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }
    RuleFixture rules;
};

} // namespace

TEST_F(FavoriteTest, ThePagesOwnTextIsStoredOnceAndReported) {
    auto page = open("http://a.cn/?x=1&y=2");
    // The page writes "&" as "&amp;"; the unescaped text is the page's own.
    run(page.get(), "http://client[favorite:http://a.cn/?x=1&amp;y=2]");
    auto stored = favourites();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].scanCode, "http://a.cn/?x=1&y=2");
    EXPECT_EQ(stored[0].summary, "网址:ABC");
    EXPECT_EQ(stored[0].scanType, "http");
    EXPECT_EQ(ui->lastAlert()->message, "收藏成功");
    // The page keeps its own "$title$" for the page's title.
    EXPECT_EQ(page->scanData.summary, "$title$ABC");
    auto reports = http->requestsTo("/loganal/base/favorite/save.action");
    ASSERT_EQ(reports.size(), 1u);
    // barcodeType and barcodeContent are the stored type name and text, percent-encoded, so the
    // "&" inside the content arrives as %26 and cannot split the query.
    EXPECT_NE(reports[0].url.find("barcodeType=%E7%BD%91%E5%9D%80&barcodeContent=http%3A%2F%2Fa.cn%2F%3Fx%3D1%26y%3D2"),
              std::string::npos)
        << reports[0].url;

    // The same favorite a second time is refused with "不能重复收藏信息": the stored count stays 1 and no
    // second report is sent.
    run(page.get(), "http://client[favorite:http://a.cn/?x=1&amp;y=2]");
    EXPECT_EQ(favourites().size(), 1u);
    EXPECT_EQ(ui->lastAlert()->message, "不能重复收藏信息");
    EXPECT_EQ(http->requestsTo("/loganal/base/favorite/save.action").size(), 1u); // a refused one is not reported
}

TEST_F(FavoriteTest, AnotherTextIsInterpretedUnderThePagesCode) {
    auto page = open("http://b.cn/");
    run(page.get(), "http://client[favorite:Tzz]");
    auto stored = favourites();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].scanCode, "http://b.cn/");
    EXPECT_EQ(stored[0].scanType, "text");
    EXPECT_EQ(stored[0].scanType_ch, "文本");
    EXPECT_EQ(stored[0].summary, "文本:X");
    EXPECT_EQ(stored[0].codeType, "qrcode");
}

TEST_F(FavoriteTest, OnlyAResultPageHostsIt) {
    // A host that is not a result page leaves the collection empty and shows no dialog.
    run(host.get(), "http://client[favorite:http://a.cn/]");
    EXPECT_TRUE(favourites().empty());
    EXPECT_TRUE(ui->events.empty());
}

TEST_F(FavoriteTest, ResultPageButtonReachesTheHandler) {
    auto page = open("http://c.cn/");
    // The page's right button favourites its own scanned text, with no URL command involved.
    page->rightButtonClick();
    home.env().loop().runUntilIdle();
    ASSERT_EQ(favourites().size(), 1u);
    EXPECT_EQ(favourites()[0].scanCode, "http://c.cn/");
}

TEST_F(DataHandlersTest, AddContactFillsTheNewContactScreenFromJsonOrCardText) {
    struct Case {
        std::string content;
        std::string lastName, main, mobile, organization, email;
    };
    // Where the phone lands depends on the source: card_tel in JSON fills "mobile", a MECARD TEL
    // fills "main", and in a vCard the CELL number fills "main" while the WORK number fills
    // "mobile". Text that is neither JSON nor a card still presents an empty screen.
    const std::vector<Case> cases = {
        {R"({"card_name":"张三","card_tel":"010","card_company":"M","card_email":"z@m.cn"})", "张三", "", "010", "M",
         "z@m.cn"},
        {"MECARD:N:Li;ORG:Morvane;TEL:13800000000;EMAIL:li@x.cn;;", "Li", "13800000000", "", "Morvane", "li@x.cn"},
        {"BEGIN:VCARD\nFN:Wang\nTEL;TYPE=CELL:13900000000\nTEL;TYPE=WORK:021\nEND:VCARD", "Wang", "13900000000", "021",
         "", ""},
        {"neither json nor a card", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        ui->events.clear();
        // The answer is queued before the command runs, so the fake Ui can reply when the
        // new-contact screen asks.
        ui->answer("取消");
        run(host.get(), "http://client[addcontact:" + c.content + "]");
        auto presented = ui->of("present");
        ASSERT_EQ(presented.size(), 1u) << c.content;
        auto screen = std::dynamic_pointer_cast<NewPersonViewController>(presented[0].screen);
        ASSERT_TRUE(screen);
        const auto& p = screen->displayedPerson;
        EXPECT_EQ(p.lastName, c.lastName) << c.content;
        ASSERT_EQ(p.phones.size(), 3u); // always three entries, empty ones included
        EXPECT_EQ(p.phones[0], (AddressBook::Labelled{"main", c.main})) << c.content;
        EXPECT_EQ(p.phones[1], (AddressBook::Labelled{"mobile", c.mobile})) << c.content;
        EXPECT_EQ(p.phones[2].label, "work fax");
        EXPECT_EQ(p.organization, c.organization) << c.content;
        EXPECT_EQ(p.emails, (std::vector<AddressBook::Labelled>{{"home", c.email}})) << c.content;
        EXPECT_EQ(ui->of("dismiss").size(), 1u); // cancelled: the screen goes, nothing is stored
    }
    // No contacts folder after all four cases shows that cancelling never wrote a card.
    EXPECT_FALSE(std::filesystem::exists(home.dir() / "contacts"));
}

TEST_F(DataHandlersTest, AddContactSavesAVCardOnlyWhenTheUserSaves) {
    ui->answer("存储");
    run(host.get(), R"(http://client[addcontact:{"card_name":"Li; Wang","card_tel":"010","card_weibo":"@li",)"
                    R"("card_adr":"Road 1, Shanghai"}])");
    EXPECT_EQ(ui->lastAlert()->title, "提示");
    EXPECT_EQ(ui->lastAlert()->message, "联系人添加成功");
    auto card = readFile(home.dir() / "contacts" / "contact-0001.vcf");
    ASSERT_TRUE(card);
    // The card has CRLF line ends, escapes ";" and "," with a backslash, turns card_tel into
    // TEL;TYPE=CELL and puts card_weibo into NOTE after an escaped newline. The first saved card
    // is numbered 0001.
    EXPECT_EQ(*card, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Li\\; Wang;;;;\r\nFN:Li\\; Wang\r\nTEL;TYPE=CELL:010\r\n"
                     "ADR;TYPE=HOME:;;Road 1\\, Shanghai;;;;\r\nNOTE:\\n@li\r\nEND:VCARD\r\n");

    // A contacts folder that cannot be made: the failure and its reason, never success.
    std::filesystem::remove_all(home.dir() / "contacts");
    // A plain file at the folder's path makes creating the contacts folder fail.
    writeFileAtomic(home.dir() / "contacts", "a file in the way");
    ui->answer("存储");
    run(host.get(), R"(http://client[addcontact:{"card_name":"X"}])");
    EXPECT_EQ(ui->lastAlert()->message.rfind("联系人添加失败: ", 0), 0u) << ui->lastAlert()->message;
}

TEST(VCardTest, LongLinesFoldWithoutSplittingCharacters) {
    AddressBook::Person p;
    p.lastName = "N";
    p.note = std::string(70, 'a') + "二维码二维码";
    // Each of these Chinese characters is three UTF-8 octets. The fold falls before the first of
    // them, and the continuation line starts with a single space.
    const std::string card = LinuxAddressBook::vCard(p);
    // "NOTE:" + 70 letters is 75 octets: the first Chinese character starts the next line.
    EXPECT_NE(card.find("NOTE:" + std::string(70, 'a') + "\r\n 二维码二维码\r\n"), std::string::npos) << card;
}

TEST_F(DataHandlersTest, RequestCallsBackWithTheEncodedTextOrAnEmptyString) {
    // One address answers 200 and one 404, while "down.cn" has no route, so it stands for an
    // unreachable server.
    http->route("http://a.cn/ok", HttpResponse{200, "a&b 'c'", {}, ""});
    http->route("http://a.cn/missing", HttpResponse{404, "not found", {}, ""});
    struct Case {
        std::string address, script;
    };
    // The 200 body is percent-encoded into a single-quoted argument ("&" as %26, space as %20, "'"
    // as %27), so its quotes cannot end the script string. Both the 404 and the unreachable host
    // call back with an empty string.
    for (const auto& c : std::vector<Case>{{"http://a.cn/ok", "got('a%26b%20%27c%27');"},
                                           {"http://a.cn/missing", "got('');"},
                                           {"http://down.cn/", "got('');"}}) {
        host->scripts.clear();
        run(host.get(), "http://client[request:" + c.address + "]jscallback[got]");
        EXPECT_EQ(host->scripts, std::vector<std::string>{c.script}) << c.address;
    }
    // Not an address: nothing is fetched and nobody is called.
    const auto before = http->requests().size();
    host->scripts.clear();
    run(host.get(), "http://client[request:not an address]jscallback[got]");
    EXPECT_EQ(http->requests().size(), before);
    EXPECT_TRUE(host->scripts.empty());
}

TEST_F(DataHandlersTest, SaveImageSavesPicturesAndReportsWhatIsNone) {
    // Points the pictures folder into the test home, so saved images can be read back from there.
    home.env().preferences().set("settings.picturesDir", (home.dir() / "Pictures").string());
    // A 4x4 grey PNG, every pixel 200, is served as the image to save.
    const std::string png = imaging::encodePng(Image::make(4, 4, PixelFormat::Grey8, 200));
    http->route("http://a.cn/p.png", HttpResponse{200, png, {}, ""});
    http->route("http://a.cn/page.html", HttpResponse{200, "<html></html>", {}, ""});

    run(host.get(), "http://client[saveimage:http://a.cn/p.png]");
    EXPECT_EQ(ui->lastAlert()->message, "保存成功!");
    // The first saved picture is IMG_0001.png inside the kAlbum folder.
    auto saved = imaging::readFile(home.dir() / "Pictures" / HandleSaveImage::kAlbum / "IMG_0001.png");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.image->width, 4);

    // An HTML page cannot be decoded as an image: the alert starts with "保存失败", and no
    // IMG_0002.png appears.
    run(host.get(), "http://client[saveimage:http://a.cn/page.html]");
    EXPECT_EQ(ui->lastAlert()->message.rfind("保存失败", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(home.dir() / "Pictures" / HandleSaveImage::kAlbum / "IMG_0002.png"));

    const auto alerts = ui->of("alert").size();
    run(host.get(), "http://client[saveimage:http://down.cn/x.png]"); // a failed download is silent
    // Empty content, like the failed download, adds no alert.
    run(host.get(), "http://client[saveimage:]");
    EXPECT_EQ(ui->of("alert").size(), alerts);
}

TEST_F(DataHandlersTest, LoginLogsInFromTheReplyAndAlwaysLeavesForMyArea) {
    // The account number is stored as given, the imei is stored upper-cased as "ABC-DEF", and the
    // host is sent to "my".
    run(host.get(),
        R"(http://client[login:{"id":"42","imei":"abc-def","accountNumber":"13800000000","nickname":"Li"}])");
    EXPECT_EQ(home.env().preferences().getString("AccountNumber"), "13800000000");
    EXPECT_EQ(home.env().preferences().getString("UserIMEI"), "ABC-DEF");
    EXPECT_EQ(host->calls, std::vector<std::string>{"my"});

    // A reply that is not JSON logs nobody in, but still sends the host to "my".
    run(host.get(), "http://client[login:not json]");
    EXPECT_EQ(host->calls, (std::vector<std::string>{"my", "my"}));
}

TEST_F(DataHandlersTest, StatisticCountsTheLeadingNumber) {
    struct Case {
        std::string content;
        std::string enews; // "" when nothing is sent
    };
    // Only the leading digits are sent as enews, so "12abc" sends 12. No leading digits, or a
    // value of 0, sends nothing at all.
    for (const auto& c : std::vector<Case>{{"50", "50"}, {"12abc", "12"}, {"abc", ""}, {"0", ""}}) {
        const auto before = http->requestsTo("doings/save.action").size();
        run(host.get(), "http://client[statistic:" + c.content + "]");
        auto sent = http->requestsTo("doings/save.action");
        if (c.enews.empty()) {
            EXPECT_EQ(sent.size(), before) << c.content;
            continue;
        }
        ASSERT_EQ(sent.size(), before + 1) << c.content;
        EXPECT_NE(sent.back().body.find("&enews=" + c.enews + "&doing="), std::string::npos) << sent.back().body;
    }
}

TEST_F(DataHandlersTest, QrcodeRendersInTheBackgroundOrShowsTheCodeScreen) {
    // The client is launched first, and any old share image is removed, so the file's existence
    // afterwards comes from this render.
    launch(LaunchDepth::Client);
    std::filesystem::remove(QRCodeCreat::sharePath());
    // The content is percent-escaped twice. act=background renders to the share path and calls
    // "ready();" without presenting a screen, which is why only one screen is presented below.
    run(host.get(), "http://client[qrcode:?act=background&content=a%2526b]jscallback[ready]");
    EXPECT_EQ(host->scripts, std::vector<std::string>{"ready();"});
    ASSERT_TRUE(std::filesystem::exists(QRCodeCreat::sharePath()));

    // "x%26amp%3By" decodes to "x&amp;y", and the HTML entity is then unescaped to "x&y". type
    // becomes the screen's shareSortString.
    run(host.get(), "http://client[qrcode:?type=http&content=x%26amp%3By]");
    auto shown = ui->of("present");
    ASSERT_EQ(shown.size(), 1u);
    auto screen = std::dynamic_pointer_cast<QRViewController>(shown[0].screen);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->qrString, "x&y");
    EXPECT_EQ(screen->shareSortString, "http");
    EXPECT_TRUE(screen->isFromHandle);
}
