#include "create/GenerateQRBookmarkURL.h"

#include "platform/Regex.h"
#include "platform/Text.h"

namespace morvane {

std::string GenerateQRBookmarkURL::normalizedWebAddress(const std::string& address) {
    std::string s = text::stripBlankCharacter(address);
    while (s.rfind("http://", 0) == 0)
        s.erase(0, 7);
    // A scheme is a name and a colon in front; a host followed by a port number
    // ("www.a.cn:8080/x") is not one.
    if (!Regex::search(R"(^[a-z][a-z0-9+.\-]*:(?!\d))", s))
        s = "http://" + s;
    return s;
}

bool GenerateQRBookmarkURL::validate() {
    if (url.empty() || text::isEmpty(url)) {
        warn("网址不能为空,请输入网址!");
        return false;
    }
    url = normalizedWebAddress(url);
    if (!text::isUrlValid(url)) {
        warn("网址输入格式不正确");
        return false;
    }
    return true;
}

void GenerateQRBookmarkURL::storeInto(nlohmann::json& dictionary) const {
    putIfNotEmpty(dictionary, "content", url);
}

void GenerateQRBookmarkURL::fillFrom(const nlohmann::json& dictionary) {
    url = jsonTextOf(dictionary, "content");
}

} // namespace morvane
