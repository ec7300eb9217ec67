#include "store/CardMessage.h"

namespace morvane {

CardMessage CardMessage::fromRow(const Row& row) {
    CardMessage c;
    c.m_id = row.integer("id");
    c.nameCard = row.textOrEmpty("name");
    c.jobCard = row.textOrEmpty("job");
    c.phoneNumCard = row.textOrEmpty("phoneNum");
    c.companyCard = row.textOrEmpty("company");
    c.addressCard = row.textOrEmpty("address");
    c.emailCard = row.textOrEmpty("email");
    c.weiboCard = row.textOrEmpty("weibo");
    c.qqCard = row.textOrEmpty("qq");
    c.URLCard = row.textOrEmpty("url");
    c.imageNum = int(row.integer("imageNum"));
    c.isDefault = int(row.integer("isDefault"));
    // The guid is read as it is: it names files, and "null" is a name like any other.
    c.guid = row.optionalText("guid");
    return c;
}

} // namespace morvane
