/*
 * Reads the shop resource list from the bundle's res.plist, turns it into an ordered list of
 * entries, and builds the one recognition rule and the one replacement that send shop codes to the
 * pm page. The install stores both records beside the seed rules.
 */
#include "update/ShopResources.h"

#include "platform/Environment.h"
#include "platform/PropertyList.h"

namespace morvane {

nlohmann::json ShopResources::loadResPlist() {
    auto list = readPropertyList(env().paths().resource(std::string(kBundle) + "/res.plist"));
    // An unreadable or non-object list becomes an empty object, so entries then returns nothing.
    if (!list || !list->is_object())
        return nlohmann::json::object();
    return *list;
}

std::vector<nlohmann::json> ShopResources::entries(const nlohmann::json& resList) {
    std::vector<nlohmann::json> out;
    if (!resList.is_object())
        return out;
    // Keys are read as "Item 0", "Item 1" and so on, stopping at the first missing or non-object
    // item; with "Item 0", "Item 1" and "Item 3" only two entries are returned.
    for (int i = 0;; ++i) {
        auto it = resList.find("Item " + std::to_string(i));
        if (it == resList.end() || !it->is_object())
            break;
        out.push_back(*it);
    }
    return out;
}

RegularContent ShopResources::createRegularContent() {
    RegularContent r;
    r._idStr = "f2f1bd04-ddcd-4ffd-af1c-2d2a509388a7";
    // In "ZQ_PM_123_x", group 2 captures "123".
    r._regex = "(ZQ_PM_)(\\d+)_\\S+";
    r._ifHasChildRegex = 0;
    // "$wap$" stands for the cache's page root, and $goodid$ is filled by the replacement below.
    r._htmlContent = "$wap$/pm.html#!~pmgoods/:id=$goodid$/:imei=$imei$/:imsi=$imsi$/:result=$content$/"
                     ":login_imei=$login_imei$/:mobile_number=$mobile_number$";
    r._ifHasChildHtml = 0;
    r._type_en = "shopping";
    r._type_ch = "购物";
    r._codetype = "qrcode";
    r._version = 0;
    r._summary = "$title$";
    r._htmlURL = "";
    r._order = 1;
    r._sortNumber = "1";
    r._sharetext = "";
    return r;
}

InsteadRegular ShopResources::createInsteadRegular() {
    InsteadRegular i;
    i._idStr = "f2cc04c7-b2d5-4552-b39e-92e5f4f58c4c";
    // Group 2 of the rule's regex becomes "$goodid$"; _regexPid equals the rule's _idStr, which
    // ties the replacement to that rule.
    i._regexGroupID = 2;
    i._regexReplaceName = "$goodid$";
    i._regexPid = "f2f1bd04-ddcd-4ffd-af1c-2d2a509388a7";
    return i;
}

} // namespace morvane
