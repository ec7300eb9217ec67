/*
 * Builds the fixed catalogue of scan kinds, each a pair of an ASCII key and a Chinese display
 * name, made fresh on every call. allTypes lists all 22 in a set order. removeShopType depends on
 * that order: it takes the element at index 2, which is the shopping kind only in an unchanged
 * catalogue.
 */
#include "scanresult/ScanType.h"

namespace morvane {

ScanType ScanType::productType() {
    return {"product", "商品"};
}
ScanType ScanType::httpType() {
    return {"http", "网址"};
}
ScanType ScanType::shopType() {
    return {"shopping", "购物"};
}
ScanType ScanType::kmsType() {
    return {"kms", "抽奖"};
}
ScanType ScanType::ticketType() {
    return {"ticket", "凭证"};
}
ScanType ScanType::namecardType() {
    return {"namecard", "名片"};
}
ScanType ScanType::textType() {
    return {"text", "文本"};
}
ScanType ScanType::bookType() {
    return {"book", "书籍"};
}
ScanType ScanType::magazineType() {
    return {"magazine", "杂志"};
}
ScanType ScanType::alipayType() {
    return {"alipay", "支付宝"};
}
ScanType ScanType::activityType() {
    return {"activity", "活动"};
}
ScanType ScanType::cooperationType() {
    return {"cooperation", "合作"};
}
ScanType ScanType::doviType() {
    return {"dovi", "Dovi"};
}
ScanType ScanType::trainType() {
    return {"train", "火车票"};
}
ScanType ScanType::invoiceType() {
    return {"invoice", "发票"};
}
ScanType ScanType::telType() {
    return {"tel", "电话"};
}
ScanType ScanType::emailType() {
    return {"email", "邮箱"};
}
ScanType ScanType::smsType() {
    return {"sms", "短信"};
}
ScanType ScanType::wifiType() {
    return {"wifi", "WIFI"};
}
ScanType ScanType::scheduleType() {
    return {"schedule", "日程"};
}
ScanType ScanType::securityType() {
    return {"security", "溯源"};
}
ScanType ScanType::mapType() {
    return {"map", "地图"};
}

std::vector<ScanType> ScanType::allTypes() {
    // This order fixes the indexes, with product at 0, http at 1 and shopping at 2.
    return {productType(), httpType(),     shopType(),     kmsType(),    ticketType(),   namecardType(),
            textType(),    bookType(),     magazineType(), alipayType(), activityType(), cooperationType(),
            doviType(),    trainType(),    invoiceType(),  telType(),    emailType(),    smsType(),
            wifiType(),    scheduleType(), securityType(), mapType()};
}

void ScanType::removeShopType(std::vector<ScanType>& types) {
    // A list of two or fewer elements is left as it is; on a list already shortened, index 2 holds
    // another kind, and that kind is removed.
    if (types.size() > 2)
        types.erase(types.begin() + 2);
}

} // namespace morvane
