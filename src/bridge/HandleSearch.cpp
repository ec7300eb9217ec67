/*
 * Splits the "search" content into name, code and two type fields, builds search addresses from
 * hosts kept in the settings, and offers them as a menu. The chosen entry opens in a
 * CommonWebViewController titled with the entry. The fields are stored on the handler before
 * entries() reads them, so the two steps must run in that order.
 */
#include "bridge/HandleSearch.h"

#include "bridge/CommonWebViewController.h"
#include "bridge/Url.h"
#include "platform/Environment.h"
#include "platform/Text.h"
#include "services/MorvaneQRAPP.h"

namespace morvane {

std::string HandleSearch::baiduBase() {
    // Besides the host, the address carries the client's resolution, version and identifier as
    // query values; entries() appends the search word after "&word=".
    std::string page = env().settings().get("baiduSearchHost") + "/s?from=1733b";
    std::string ua = "morvane_" + MorvaneQRAPP::resolution() + "_iPhone_" + MorvaneQRAPP::appVersion();
    return page + "&ua=" + ua + "&uid=" + MorvaneQRAPP::guid() + "&word=";
}

std::string HandleSearch::googleBase() {
    return env().settings().get("googleSearchHost") + "/search?q=";
}

std::string HandleSearch::taobaoBase() {
    return env().settings().get("taobaoSearchHost") +
           "/search.htm?top_search=1&sst=1&sid=" + env().settings().get("taobaoSid") + "&iwRet=true&q=";
}

std::vector<HandleSearch::Entry> HandleSearch::entries() const {
    // Only the name is escaped; the code is appended as it stands.
    const std::string word = url::escape(name);
    // With no name, or for a book, a magazine or a missing type, only the two code searches are
    // offered.
    if (text::isEmpty(name) || type_en == "book" || type_en == "magazine" || type_en.empty())
        return {{"百度搜索条码", baiduBase() + code}, {"谷歌搜索条码", googleBase() + code}};
    return {{"百度搜索" + type_ch, baiduBase() + word},
            {"百度搜索条码", baiduBase() + code},
            {"谷歌搜索" + type_ch, googleBase() + word},
            {"谷歌搜索条码", googleBase() + code},
            {"淘宝搜索" + type_ch, taobaoBase() + word}};
}

void HandleSearch::performActionWithController(HostController* host, bool) {
    setHost(host);
    std::vector<std::string> fields;
    size_t start = 0;
    // Splits on every "|" and keeps empty fields: "a||b" gives "a", "" and "b". Text without "|"
    // gives one field, so fields[0] always exists.
    while (true) {
        size_t bar = content.find('|', start);
        fields.push_back(content.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    // Fewer than two fields: the missing ones are empty.
    name = fields[0];
    code = fields.size() > 1 ? fields[1] : "";
    // With three fields type_en is cleared, which leads to the code-only menu; type_ch keeps its
    // earlier value.
    if (fields.size() >= 4) {
        type_en = fields[2];
        type_ch = fields[3];
    } else {
        type_en = "";
    }
    auto list = entries();
    std::vector<std::string> titles;
    for (const auto& e : list)
        titles.push_back(e.title);
    // The menu's last entry is "取消", which is the cancel button (index 0) here.
    env().ui().actionSheet("", "取消", titles, [list](int index) {
        // Menu index i maps to list[i-1], and 0 or an index past the end does nothing.
        if (index <= 0 || index > int(list.size()))
            return;
        auto screen = std::make_shared<CommonWebViewController>(list[size_t(index - 1)].address);
        screen->titleLabel = list[size_t(index - 1)].title;
        env().ui().present(screen);
    });
}

} // namespace morvane
