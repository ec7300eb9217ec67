#include "store/MessageData.h"

namespace morvane {

static std::optional<std::string> column(const Row& row, const char* name) {
    if (row.isNull(name))
        return std::nullopt;
    return row.text(name);
}

MessageData MessageData::fromRow(const Row& row) {
    MessageData m;
    m._id = row.integer("_id");
    m._authorid = row.integer("_authorid");
    m._author = column(row, "_author");
    m._receiverid = row.integer("_receiverid");
    m._title = column(row, "_title");
    m._content = column(row, "_content");
    m._htmlurl = column(row, "_htmlURL");
    m._dateline = column(row, "_dateline");
    m._type = column(row, "_type");
    m._isreaded = int(row.integer("_isreaded"));
    m._date = column(row, "_date");
    m._time = column(row, "_time");
    m.msgUUID = column(row, "msgUUID");
    m.isdel = int(row.integer("isdel"));
    return m;
}

std::string MessageData::datePart(const std::string& dateline) {
    return dateline.substr(0, dateline.find(' '));
}

std::string MessageData::timePart(const std::string& dateline) {
    const auto blank = dateline.find(' ');
    return blank == std::string::npos ? "" : dateline.substr(blank + 1);
}

} // namespace morvane
