/*
 * Fills the add-contact handler's card fields from the command content, builds an address-book
 * person from them and hands it to the new-contact screen. A person that comes back is stored, and
 * the outcome is shown in an alert. Content that parses as a JSON object is read by key; any other
 * content goes through the name-card parser.
 */
#include "bridge/HandleAddContact.h"
#include "platform/Environment.h"

#include "scanresult/NameCard.h"

#include <nlohmann/json.hpp>

namespace morvane {

void HandleAddContact::readFields() {
    auto json = nlohmann::json::parse(content, nullptr, false);
    if (!json.is_discarded() && json.is_object()) {
        auto field = [&json](const char* key) {
            auto it = json.find(key);
            if (it == json.end() || it->is_null())
                return std::string();
            // A missing or null key gives ""; numbers, arrays and other non-strings keep their
            // JSON text.
            return it->is_string() ? it->get<std::string>() : it->dump();
        };
        card_name = field("card_name");
        company = field("card_company");
        title = field("card_position");
        card_phone = field("card_tel");
        email = field("card_email");
        weibo = field("card_weibo");
        url = field("card_url");
        card_address = field("card_adr");
        // The JSON form has no keys for these fields, and the handler object outlives each
        // command, so they are cleared instead of keeping the last card's values.
        card_fax = card_zip = card_mobile = note = nickname = "";
        return;
    }
    // Content the card parser rejects gives an empty card, so every field becomes "".
    const CardMessage card = NameCard::nameCard(content).value_or(CardMessage{});
    auto value = [](const std::optional<std::string>& v) { return v.value_or(""); };
    card_name = value(card.nameCard);
    title = value(card.jobCard);
    card_mobile = value(card.phoneNumCard);
    company = value(card.companyCard);
    card_address = value(card.addressCard);
    email = value(card.emailCard);
    weibo = value(card.weiboCard);
    url = value(card.URLCard);
    nickname = value(card.nickName);
    card_phone = value(card.phone);
    card_fax = value(card.fax);
    card_zip = value(card.zip);
    note = value(card.note);
}

AddressBook::Person HandleAddContact::person() const {
    AddressBook::Person p;
    p.lastName = card_name; // the whole name goes into the last-name field
    p.nickname = nickname;
    p.jobTitle = title;
    p.organization = company;
    AddressBook::Address home;
    home.street = card_address;
    home.zip = card_zip;
    p.addresses = {home};
    // card_mobile is stored as "main" and card_phone as "mobile".
    p.phones = {{"main", card_mobile}, {"mobile", card_phone}, {"work fax", card_fax}};
    p.emails = {{"home", email}};
    p.urls = {{"home page", url}};
    // The note and weibo are joined by a line break even when either is empty.
    p.note = note + "\n" + weibo;
    return p;
}

void HandleAddContact::performActionWithController(HostController* host, bool) {
    setHost(host);
    readFields();
    env().addressBook().newPerson(person(), [](std::optional<AddressBook::Person> saved) {
        // When no person comes back, nothing is stored and no alert is shown.
        if (!saved)
            return;
        const std::string error = env().addressBook().addRecord(*saved);
        // An empty error string from addRecord means the record was stored.
        if (error.empty())
            showAlert("提示", "联系人添加成功", std::nullopt, {"确定"});
        else
            showAlert("提示", "联系人添加失败: " + error, std::nullopt, {"确定"});
    });
}

} // namespace morvane
