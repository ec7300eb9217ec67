// Command URLs as the seed pages hand them over (recorded from the pages; the browser
// test checks the pages' side), run through the client's dispatcher: each reaches its
// handler with the content, query values and callback the page meant, whatever the
// scanned text held (brackets, "jscallback[", "&", quotes, broken percent escapes).
#include "bridge/HandleAct.h"
#include "bridge/WebViewAction.h"
#include "platform/Text.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

namespace morvane {
namespace {

struct Seen {
    std::string key, content;
    std::optional<std::string> query;
    std::optional<EventDic> eventdic;
};

class Recorder : public HandleAct {
public:
    Recorder(std::string key, std::vector<Seen>& log) : key_(std::move(key)), log_(log) {}
    void performActionWithController(HostController*, bool) override {
        log_.push_back({key_, content, query, eventdic});
    }

private:
    std::string key_;
    std::vector<Seen>& log_;
};

// A page's host that offers nothing: the recorders never call it.
class PlainHost : public HostController {
public:
    std::string screenName() const override { return "page"; }
};

class PageCommandsTest : public test::HomeTest {
protected:
    void SetUp() override {
        for (const char* key : {"share", "copy", "qrcode", "favorite", "mailto", "dovi", "request", "addcontact"})
            HandleAct::registerWebViewAction(std::make_shared<Recorder>(key, seen), key);
    }
    Seen run(const std::string& url) {
        seen.clear();
        WebViewAction(host.get()).doAction(url);
        EXPECT_EQ(seen.size(), 1u) << url;
        return seen.empty() ? Seen{} : seen.front();
    }
    std::string q(const Seen& s, const std::string& key) {
        return s.query ? queryStringForKey(*s.query, key).value_or("<absent>") : "<no query>";
    }
    std::vector<Seen> seen;
    std::shared_ptr<PlainHost> host = std::make_shared<PlainHost>();
};

// The text page for the scanned text: a]b jscallback[x] & <q> "z" %ZZ, a line break, line2.
const std::string kRaw = "a]b jscallback[x] & <q> \"z\" %ZZ\nline2";
const std::string kShown = "a］b jscallback［x］ & <q> \"z\" %ZZ\nline2"; // as far as a content can carry it

TEST_F(PageCommandsTest, TextPageCommandsCarryTheTextWhole) {
    Seen copy = run(
        "http://client[copy:a%EF%BC%BDb%20jscallback%EF%BC%BBx%EF%BC%BD%20%26%20%3Cq%3E%20%22z%22%20%25ZZ%0Aline2]");
    EXPECT_EQ(copy.key, "copy");
    EXPECT_EQ(copy.content, kShown);
    EXPECT_FALSE(copy.eventdic) << "a text must not name a function for the page to run";

    // The QR code gets the exact text, closing bracket included: it travels encoded twice.
    Seen qr =
        run("http://client[qrcode:%3Ftype%3Dtext%26content%3Da%255Db%2520jscallback%255Bx%255D%2520%2526amp%253B%2520"
            "%2526lt%253Bq%2526gt%253B%2520%2526quot%253Bz%2526quot%253B%2520%2525ZZ%250Aline2]");
    EXPECT_EQ(q(qr, "type"), "text");
    EXPECT_EQ(text::htmlUnescapedString(text::percentDecode(q(qr, "content")).value_or("<undecodable>")), kRaw);
    EXPECT_FALSE(qr.eventdic);

    // The favourite handler unescapes the content and compares it with the scanned text.
    Seen fav =
        run("http://client[favorite:a%EF%BC%BDb%20jscallback%EF%BC%BBx%EF%BC%BD%20%26amp%3B%20%26lt%3Bq%26gt%3B%20"
            "%26quot%3Bz%26quot%3B%20%25ZZ%0Aline2]");
    EXPECT_EQ(text::htmlUnescapedString(fav.content), kShown);

    // Share data: an "&" inside a value survives the query reader, a line break is a space.
    Seen share =
        run("http://"
            "client[share:%3Fact%3Drecv%26title%3D%E6%96%87%E6%9C%AC%20a%EF%BC%BDb%20jscallback%EF%BC%BBx%EF%BC%BD%20"
            "%26amp%3B%20%E2%80%A6%26body%3D%E6%88%91%E7%94%A8Morvane%E4%BA%8C%E7%BB%B4%E7%A0%81%E6%89%AB%E5%88%B0"
            "%E4%B8%80%E6%AE%B5%E6%96%87%E6%9C%AC%EF%BC%9Aa%EF%BC%BDb%20jscallback%EF%BC%BBx%EF%BC%BD%20%26amp%3B%20"
            "%3Cq%3E%20%22z%22%20%25ZZ%20line2]");
    EXPECT_EQ(q(share, "act"), "recv");
    EXPECT_EQ(q(share, "title"), "文本 a］b jscallback［x］ & …");
    EXPECT_EQ(q(share, "body"), "我用Morvane二维码扫到一段文本：a］b jscallback［x］ & <q> \"z\" %ZZ line2");
    EXPECT_EQ(q(share, "url"), "<absent>");
}

TEST_F(PageCommandsTest, MailCommandKeepsSubjectAndBodyApart) {
    Seen mail = run("http://client[mailto:a%40b.cn%3Fsubject%3DHi%20%26amp%3B%20bye%26body%3DL1%3Cbr%3EL2]");
    EXPECT_EQ(mail.content.substr(0, mail.content.find('?')), "a@b.cn");
    EXPECT_EQ(q(mail, "subject"), "Hi & bye");
    EXPECT_EQ(q(mail, "body"), "L1<br>L2");
}

TEST_F(PageCommandsTest, EditableCodePageFetchesWithACallbackAndEditsJson) {
    Seen fetch =
        run("http://client[request:http%3A%2F%2F127.0.0.1%3A8418%2Floganal%2Fdovi%2Fcontent.action%3Fuuid%3DZQ_DV_Ab12]"
            "jscallback[morvaneDoviLoaded]");
    EXPECT_EQ(fetch.content, "http://127.0.0.1:8418/loganal/dovi/content.action?uuid=ZQ_DV_Ab12");
    ASSERT_TRUE(fetch.eventdic);
    EXPECT_EQ(fetch.eventdic->at("functionname"), "morvaneDoviLoaded");
    EXPECT_TRUE(text::isUrlValid(fetch.content)) << "the request handler ignores addresses that fail this test";

    // A closing bracket inside a JSON string is written \u005d and parses back.
    Seen edit = run("http://client[dovi:%7B%22type%22%3A3%2C%22content%22%3A%22x%5Cu005dy%22%7D]");
    auto json = nlohmann::json::parse(edit.content, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << edit.content;
    EXPECT_EQ(json["type"], 3);
    EXPECT_EQ(json["content"], "x]y");

    Seen contact = run("http://client[addcontact:%7B%22card_email%22%3A%22a%40b.cn%22%7D]");
    EXPECT_EQ(nlohmann::json::parse(contact.content)["card_email"], "a@b.cn");
}

} // namespace
} // namespace morvane
