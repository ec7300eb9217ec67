/*
 * Turns Message rows into MessageData and splits date lines at their first blank. fromRow reads
 * text columns as optional, so NULL stays absent, and reads integer columns through the integer
 * conversion, so NULL becomes 0.
 */
#include "store/MessageData.h"

namespace morvane {

MessageData MessageData::fromRow(const Row& row) {
    MessageData m;
    m._id = row.integer("_id");
    m._authorid = row.integer("_authorid");
    m._author = row.optionalText("_author");
    m._receiverid = row.integer("_receiverid");
    m._title = row.optionalText("_title");
    m._content = row.optionalText("_content");
    m._htmlurl = row.optionalText("_htmlURL");
    m._dateline = row.optionalText("_dateline");
    m._type = row.optionalText("_type");
    m._isreaded = int(row.integer("_isreaded"));
    m._date = row.optionalText("_date");
    m._time = row.optionalText("_time");
    m.msgUUID = row.optionalText("msgUUID");
    // A NULL isdel reads as 0, which counts as unread, not as the default 1 of a new MessageData.
    m.isdel = int(row.integer("isdel"));
    return m;
}

std::string MessageData::datePart(const std::string& dateline) {
    // Without a blank, find returns npos and substr(0, npos) keeps the whole line; "ab cd ef"
    // gives "ab".
    return dateline.substr(0, dateline.find(' '));
}

std::string MessageData::timePart(const std::string& dateline) {
    const auto blank = dateline.find(' ');
    // "ab cd ef" gives "cd ef"; "ab" gives "".
    return blank == std::string::npos ? "" : dateline.substr(blank + 1);
}

} // namespace morvane
