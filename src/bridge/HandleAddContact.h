#pragma once
#include "bridge/HandleAct.h"
#include "platform/AddressBook.h"

namespace morvane {

// "addcontact": opens the new-contact screen filled from the content, a JSON object of
// "card_..." keys or a scanned card text; a saved contact goes into the address book and
// "联系人添加成功" is shown only once it is stored.
class HandleAddContact : public HandleAct {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;

    // The card fields of the last command.
    std::string card_name, company, title, card_phone, card_mobile, card_fax, email, weibo, url, card_address, card_zip,
        nickname, note;

    // The person record the fields make.
    AddressBook::Person person() const;

private:
    void readFields();
};

} // namespace morvane
